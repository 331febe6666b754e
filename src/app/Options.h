// What the command line asks the application to do, checked before anything runs: every value
// a person can mistype is refused here with a message that names the flag and what it expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tolvane::App {

struct Options {
    bool headless = false;
    bool bot = false;
    bool botShop = false;  // the bot's shopping habit
    std::string inputFile;
    // Stop once this many levels have printed their level_end line, which a level does when
    // its earnings are first paid (0: no limit). A result screen whose claim is never pressed
    // does not count; such a run ends at its time limit.
    int levels = 0;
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
    bool mute = false;     // no sound this run (the saved setting stays as it is)
    std::string assetDir;  // empty: the build's assets folder
    // Cost figures of the run in the exit line (frame times by phase, draw calls, triangles,
    // allocations per frame, peak memory); a window always has them for its overlay.
    bool stats = false;
    // Analytics and attribution lines go to standard output (the page's console in the browser)
    // instead of their files in the data directory.
    bool eventsToStdout = false;

    // A headless run without --seconds or --frames stops at its safety cap, whatever else it
    // waits for (a level that is never finished, a claim that is never pressed): this many game
    // seconds for each level asked for with --levels (one level when none is given). A window
    // run has a person to close it and no cap.
    static constexpr double kSafetyCapSeconds = 900.0;
    static constexpr double kHeadlessStep = 1.0 / 60.0;

    bool timeLimited() const { return seconds > 0 || frames > 0; }
    // The game time at which a headless run without a time limit stops at the latest.
    double safetyCapSeconds() const { return kSafetyCapSeconds * (levels > 1 ? levels : 1); }
    // The game time at which a headless run ends at the latest.
    double headlessEndSeconds() const {
        return seconds > 0 ? seconds : frames > 0 ? static_cast<double>(frames) * kHeadlessStep : safetyCapSeconds();
    }
    // A run that plays frames (as opposed to a pure store or content command).
    bool playsFrames() const { return bot || levels > 0 || timeLimited() || !screenshot.empty() || !inputFile.empty(); }
};

// Parses argv. Returns nullopt and fills `exitCode` (0 for --help, 2 for errors) when the
// program should exit right away; the parser prints its own message on standard error.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// "KEY=VALUE" for the progress store. Saved keys hold integers except the few float keys of
// progress_keys.h: a float key takes any finite number ("FireRate=7" is 7.0), every other key
// only a whole number in int range ("Coin=1.5" is refused, naming the key). Returns false with
// a message for anything else.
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
