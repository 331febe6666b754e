// The application: sets up the services and the world from the options, runs the frame loop
// in a window or headless, and reports what happened as JSON lines on standard output.
#pragma once

#include "app/Options.h"

namespace Tolvane::App {

// Runs the game and returns the process exit code.
int Run(const Options& options);

}  // namespace Tolvane::App
