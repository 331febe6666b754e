// The browser build's GL header: the engine's renderer includes <epoxy/gl.h> for the desktop
// loader; in the browser the same calls are WebGL2's, declared by the GLES 3.0 header.
#pragma once
#include <GLES3/gl3.h>
