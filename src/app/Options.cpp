#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>

namespace Tolvane::App {

std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"Tolvane: run, steer, shoot. A one-finger level game."};
    std::string size;
    cli.add_flag("--headless", o.headless, "No window: fixed 60 Hz steps, as fast as the CPU allows");
    cli.add_flag("--bot", o.bot, "An autopilot plays like a person");
    cli.add_flag("--bot-shop", o.botShop, "The autopilot also buys upgrades and weapons before each run (implies --bot)");
    cli.add_option("--input", o.inputFile, "Scripted input timeline file")->check(CLI::ExistingFile);
    cli.add_option("--levels", o.levels, "Stop after N result screens")->check(CLI::NonNegativeNumber);
    auto* secs = cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")->check(CLI::NonNegativeNumber);
    auto* frames = cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    secs->excludes(frames);
    cli.add_option("--data-dir", o.dataDir, "Directory of saved progress, logs and analytics");
    cli.add_option("--remote", o.remoteFile, "Remote settings JSON file");
    cli.add_option("--ads", o.ads, "Test ad answers: finish, skip, fail or unavailable")
        ->check(CLI::IsMember({"finish", "skip", "fail", "unavailable"}));
    cli.add_option("--seed", o.seed, "Random seed");
    cli.add_option("--size", size, "Window or screenshot size WxH (default 540x960)");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds");
    cli.add_option("--at", o.screenshotAt, "Game time of the screenshot in seconds")->check(CLI::NonNegativeNumber);
    cli.add_flag("--dump-store", o.dumpStore, "Print the progress store as one JSON object");
    cli.add_option("--store-set", o.storeSet, "Write KEY=VALUE into the store before boot (repeatable)");
    cli.add_flag("--check-content", o.checkContent, "Load every scene and prefab and report every content error");
    cli.add_option("--log", o.logFile, "Write the human log to FILE");
    cli.add_flag("--quiet", o.quiet, "No human log on standard error");
    cli.add_option("--assets", o.assetDir, "Content folder (default: the build's assets)");
    try {
        cli.parse(argc, argv);
        if (o.botShop) o.bot = true;
    } catch (const CLI::ParseError& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
            w > 8192 || h > 8192) {
            std::fprintf(stderr, "--size: expected WxH between 64x64 and 8192x8192, got '%s'\n", size.c_str());
            exitCode = 2;
            return std::nullopt;
        }
        o.width = w;
        o.height = h;
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    for (const auto& s : o.storeSet) {
        StoreAssignment a;
        std::string error;
        if (!ParseStoreAssignment(s, a, error)) {
            std::fprintf(stderr, "--store-set: %s\n", error.c_str());
            exitCode = 2;
            return std::nullopt;
        }
    }
    return o;
}

bool ParseStoreAssignment(const std::string& text, StoreAssignment& out, std::string& error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected KEY=VALUE, got '" + text + "'";
        return false;
    }
    out.key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    const char* b = value.data();
    const char* e = b + value.size();
    if (value.find('.') != std::string::npos) {
        auto r = std::from_chars(b, e, out.f);
        out.isFloat = true;
        if (r.ec != std::errc() || r.ptr != e) {
            error = "'" + value + "' is not a number (key '" + out.key + "')";
            return false;
        }
        return true;
    }
    auto r = std::from_chars(b, e, out.i);
    if (r.ec != std::errc() || r.ptr != e) {
        error = "'" + value + "' is not an integer (key '" + out.key + "'); floats need a decimal point";
        return false;
    }
    return true;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tolvane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tolvane";
    return "./tolvane-data";
}

}  // namespace Tolvane::App
