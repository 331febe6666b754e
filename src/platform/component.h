// Everything a game component needs: the object model, lookups, routines and reflection.
// Game code includes this instead of the individual engine headers.
#pragma once

#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"
