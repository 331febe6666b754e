// What the command line asks the application to do.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tolvane::App {

struct Options {
    bool headless = false;
    bool bot = false;
    bool botShop = false;  // the bot's shopping habit
    std::string inputFile;
    int levels = 0;          // stop after this many result screens (0: no limit)
    double seconds = 0;      // stop after this much game time (0: no limit)
    long frames = 0;         // stop after this many frames (0: no limit)
    std::string dataDir;     // empty: nothing on disk (ParseOptions fills in the platform default)
    std::string remoteFile;  // empty: remote_settings.json in the data directory
    std::string ads = "finish";
    uint64_t seed = 1;
    int width = 540, height = 960;
    std::string screenshot;
    double screenshotAt = 3.0;
    bool dumpStore = false;
    std::vector<std::string> storeSet;  // KEY=VALUE
    bool checkContent = false;
    std::string logFile;
    bool quiet = false;
    std::string assetDir;  // empty: the build's assets folder

    // A run that plays frames (as opposed to a pure store or content command).
    bool playsFrames() const { return bot || levels > 0 || seconds > 0 || frames > 0 || !screenshot.empty() || !inputFile.empty(); }
};

// Parses argv. Returns nullopt and fills `exitCode` (0 for --help, 2 for errors) when the
// program should exit right away; the parser prints its own message.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// "KEY=VALUE": integer, or float when the value has a decimal point. Returns false for text
// that is neither.
struct StoreAssignment {
    std::string key;
    bool isFloat = false;
    int i = 0;
    float f = 0.0f;
};
bool ParseStoreAssignment(const std::string& text, StoreAssignment& out, std::string& error);

// The default data directory: $XDG_DATA_HOME/tolvane, else ~/.local/share/tolvane.
std::string DefaultDataDir();

}  // namespace Tolvane::App
