/*
 * Parses the command line and runs the application with the result; a refused or help-only command
 * line ends with the parser's exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = Tolvane::App::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return Tolvane::App::Run(*options);
}
