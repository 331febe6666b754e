/*
 * Turns the command line into an Options value, or into an exit code when the run should not
 * start. CLI11 fills flags and texts first; numeric options stay as typed until Check converts
 * them, so range errors are worded here. Check also refuses combinations that contradict each
 * other, and only then is an absent data directory given its default. ParseStoreAssignment serves
 * both this validation and the session that later writes the values.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "boot/progress_keys.h"

namespace fs = std::filesystem;

namespace Tolvane::App {

namespace {

// The whole text as a whole number in [lo, hi].
bool ParseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    // from_chars takes no leading space or plus sign, and the r.ptr test refuses trailing text
    // such as "12x". A number outside [lo, hi] is still written to out, so callers must use out
    // only on true.
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && !text.empty() && out >= lo && out <= hi;
}

// An unsigned from_chars accepts no minus sign, so "-1" is refused rather than wrapping to a huge
// seed. Values beyond 64 bits are refused as out of range.
bool ParseUnsigned(const std::string& text, uint64_t& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && !text.empty();
}

// The whole text as a finite number (no "nan", "inf" or trailing text).
bool ParseFinite(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, out);
    // from_chars itself accepts "inf" and "nan", hence the isfinite test. Exponents are fine:
    // "1e3" gives 1000.
    return r.ec == std::errc() && r.ptr == e && !text.empty() && std::isfinite(out);
}

// Prints "FLAG expects WHAT, got 'TEXT'" and returns false, so checks read as one line each.
bool Refuse(const char* flag, const char* what, const std::string& text) {
    std::fprintf(stderr, "%s expects %s, got '%s'\n", flag, what, text.c_str());
    return false;
}

bool Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
}

// Shortens to six significant digits without trailing zeros, so 3.0 reads "3" in a message and
// 12.5 reads "12.5".
std::string Number(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// The text of each numeric option as typed; turned into numbers by Check below.
struct NumberTexts {
    std::string levels, seconds, frames, seed, at, size;
};

// The file named by --screenshot can be written: its folder exists and it is not a folder
// itself. (Whether the write succeeds is only known at the end, and reported then.)
bool ScreenshotWritable(const std::string& path) {
    const fs::path p(path);
    // A bare "shot.png" has no parent path, so the current folder is tested instead. With the
    // error_code overloads a failed lookup counts as "not a directory" rather than throwing.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::is_directory(p, ec)) return Refuse("--screenshot: '" + path + "' is a folder, not a PNG file name");
    if (!fs::is_directory(folder, ec))
        return Refuse("--screenshot: cannot write '" + path + "': the folder '" + folder.string() + "' does not exist");
    return true;
}

// Stops at the first problem, after printing it. By then o may be partly filled, which does no
// harm because ParseOptions drops it on false.
bool Check(CLI::App& cli, const NumberTexts& t, Options& o) {
    // Counts appearances on the command line, so an absent option keeps its default in Options,
    // while one given with empty text is still checked and refused.
    auto given = [&](const char* name) { return cli.count(name) > 0; };
    long long n = 0;
    if (given("--levels")) {
        if (!ParseWhole(t.levels, 1, INT_MAX, n)) return Refuse("--levels", "a whole number from 1", t.levels);
        o.levels = static_cast<int>(n);
    }
    if (given("--frames")) {
        if (!ParseWhole(t.frames, 1, LONG_MAX, n)) return Refuse("--frames", "a whole number from 1", t.frames);
        o.frames = static_cast<long>(n);
    }
    if (given("--seconds")) {
        // The value lands in o.seconds directly; the comparison after || runs only when parsing
        // succeeded.
        if (!ParseFinite(t.seconds, o.seconds) || o.seconds <= 0)
            return Refuse("--seconds", "a number of game seconds above 0", t.seconds);
    }
    if (given("--seed") && !ParseUnsigned(t.seed, o.seed)) return Refuse("--seed", "a whole number from 0", t.seed);
    if (given("--at")) {
        if (!ParseFinite(t.at, o.screenshotAt) || o.screenshotAt < 0)
            return Refuse("--at", "a number of game seconds from 0", t.at);
    }
    if (given("--size")) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // Exactly three conversions must succeed: "540x960" gives 3, "540" gives 1, and "540x960p"
        // gives 4 because the extra character is caught.
        if (std::sscanf(t.size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 8192 || h > 8192)
            return Refuse("--size", "WxH between 64x64 and 8192x8192", t.size);
        o.width = w;
        o.height = h;
    }

    // Paths: an empty one would silently mean the default (for --data-dir, the real save folder).
    for (const char* flag : {"--data-dir", "--remote", "--log", "--assets", "--screenshot", "--input"})
        if (given(flag) && cli.get_option(flag)->as<std::string>().empty())
            return Refuse(std::string(flag) + " expects a path, got an empty one");

    // Combinations that would do nothing, or something other than asked.
    if (o.bot && !o.inputFile.empty())
        return Refuse("--bot and --input both steer the soldier; give one of them");
    if (given("--at") && o.screenshot.empty()) return Refuse("--at needs --screenshot FILE.png");
    if (!o.screenshot.empty()) {
        // A time equal to the end is allowed: with --seconds 5, --at 5 passes and --at 6 is
        // refused.
        if (o.seconds > 0 && o.screenshotAt > o.seconds)
            return Refuse("--at " + Number(o.screenshotAt) + " is after the end of the run (--seconds " +
                          Number(o.seconds) + "); no screenshot would be taken");
        // Only headless frames have a fixed length, so only there can a frame count be turned into
        // an end time. The 1e-9 absorbs rounding when --at names exactly that end.
        if (o.headless && o.frames > 0 && o.screenshotAt > o.headlessEndSeconds() + 1e-9)
            return Refuse("--at " + Number(o.screenshotAt) + " is after the end of the run (--frames " +
                          std::to_string(o.frames) + " is " + Number(o.headlessEndSeconds()) +
                          " game seconds); no screenshot would be taken");
        if (o.headless && !o.timeLimited() && o.screenshotAt > o.safetyCapSeconds())
            return Refuse("--at " + Number(o.screenshotAt) + " is after the safety cap of a headless run (" +
                          Number(o.safetyCapSeconds()) + " game seconds); give --seconds to run longer");
        if (!ScreenshotWritable(o.screenshot)) return false;
    }
    // The parsed result is discarded; this pass only makes a malformed assignment fail before a
    // session opens the store. The session parses the same texts again when it writes them.
    for (const auto& s : o.storeSet) {
        StoreAssignment a;
        std::string error;
        if (!ParseStoreAssignment(s, a, error)) return Refuse("--store-set: " + error);
    }
    return true;
}

bool IsFloatKey(std::string_view key) {
    // key is a string_view, so this compares characters, not pointers. A key outside the list is
    // treated as a whole number.
    for (const char* k : Keys::kFloatKeys)
        if (key == k) return true;
    return false;
}

}  // namespace

// An empty result means the process should end with exitCode, which is set only in that case.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    NumberTexts t;
    CLI::App cli{"Tolvane: run, steer, shoot. A one-finger level game."};
    cli.add_flag("--headless", o.headless, "No window: fixed 60 Hz steps, as fast as the CPU allows");
    cli.add_flag("--bot", o.bot, "An autopilot plays like a person");
    cli.add_flag("--bot-shop", o.botShop, "The autopilot also buys upgrades and weapons before each run (implies --bot)");
    cli.add_option("--input", o.inputFile, "Scripted input timeline file")->check(CLI::ExistingFile);
    cli.add_option("--levels", t.levels, "Stop once N levels have paid their result (whole number from 1)");
    auto* secs = cli.add_option("--seconds", t.seconds, "Stop after S seconds of game time (above 0)");
    auto* frames = cli.add_option("--frames", t.frames, "Stop after N frames (whole number from 1)");
    // Giving both limits is a parse error, so it is reported by CLI11 before Check runs.
    secs->excludes(frames);
    cli.add_option("--data-dir", o.dataDir, "Directory of saved progress, logs and analytics");
    cli.add_option("--remote", o.remoteFile, "Remote settings JSON file");
    cli.add_option("--ads", o.ads, "Test ad answers: finish, skip, fail or unavailable")
        ->check(CLI::IsMember({"finish", "skip", "fail", "unavailable"}));
    cli.add_option("--seed", t.seed, "Random seed (whole number from 0)");
    cli.add_option("--size", t.size, "Window or screenshot size WxH (default 540x960)");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds");
    cli.add_option("--at", t.at, "Game time of the screenshot in seconds (default 3)");
    cli.add_flag("--dump-store", o.dumpStore, "Print the progress store as one JSON object");
    cli.add_option("--store-set", o.storeSet, "Write KEY=VALUE into the store before boot (repeatable)");
    cli.add_flag("--check-content", o.checkContent, "Load every scene and prefab and report every content error");
    cli.add_option("--log", o.logFile, "Write the human log to FILE");
    cli.add_flag("--quiet", o.quiet, "No human log on standard error");
    cli.add_flag("--stats", o.stats,
                 "Add the run's cost to the exit line: frame times of logic, physics and rendering, draw calls, "
                 "triangles, allocations per frame, peak memory");
    cli.add_flag("--mute", o.mute, "No sound or music this run (the saved sound setting is kept)");
    cli.add_option("--assets", o.assetDir, "Content folder (default: the build's assets)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError, but its exit code is 0 and stays so. Real
        // errors become 2, the same code as a refusal by Check.
        exitCode = cli.exit(e) == 0 ? 0 : 2;
        return std::nullopt;
    }
    // Must come before Check, so that --bot-shop together with --input is refused just as --bot
    // is.
    if (o.botShop) o.bot = true;
    if (!Check(cli, t, o)) {
        exitCode = 2;
        return std::nullopt;
    }
    // Check has already refused an explicitly empty --data-dir, so empty here means the option was
    // not given.
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    return o;
}

bool ParseStoreAssignment(const std::string& text, StoreAssignment& out, std::string& error) {
    // Splits at the first '=', so "a=b=1" has the key "a" and the value "b=1". An empty key is
    // refused here, an empty value by the number parsers below.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected KEY=VALUE, got '" + text + "'";
        return false;
    }
    out.key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    // The key decides the type, not the look of the value: "1" for a float key is stored as a
    // float, and "1.5" for any other key is refused.
    out.isFloat = IsFloatKey(out.key);
    if (out.isFloat) {
        double d = 0;
        // The bound lies just under the largest float, so the narrowing cast below cannot
        // overflow.
        if (!ParseFinite(value, d) || std::fabs(d) > 3.4e38) {
            error = "'" + out.key + "' holds a float; '" + value + "' is not a finite number";
            return false;
        }
        out.f = static_cast<float>(d);
        return true;
    }
    long long n = 0;
    if (!ParseWhole(value, INT_MIN, INT_MAX, n)) {
        error = "'" + out.key + "' holds a whole number; '" + value + "' is not one (from " + std::to_string(INT_MIN) +
                " to " + std::to_string(INT_MAX) + ")";
        return false;
    }
    out.i = static_cast<int>(n);
    return true;
}

// The first variable that is set and not empty wins; with neither, the path is relative to the
// working directory. Only the name is built here; the session creates the folder.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tolvane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tolvane";
    return "./tolvane-data";
}

}  // namespace Tolvane::App
