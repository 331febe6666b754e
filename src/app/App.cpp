#include "app/App.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/StatsOverlay.h"
#include "boot/Kontrol.h"
#include "boot/sound_names.h"
#include "platform/audio.h"
#include "platform/content.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/machine_output.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "platform/time.h"

using namespace eng;
namespace fs = std::filesystem;

namespace Tolvane::App {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Every content error on standard error, then one JSON summary line on standard output. The
// files the game cannot start without count as errors when they cannot be read.
int CheckContent(const Options& o) {
    const bool layersLoaded = UseAssets(o);
    const std::string assets = Resources::assetDir();
    std::vector<ContentError> errors;
    if (fs::is_directory(assets)) {
        auto expect = [&](const std::string& file, const char* what) {
            std::ifstream in(assets + "/" + file, std::ios::binary);
            if (!fs::is_regular_file(assets + "/" + file) || !in)
                errors.push_back({file, "", std::string("cannot be read; the game needs it (") + what + ")"});
        };
        expect(std::string("scenes/") + kBootScene + ".json", "the boot scene");
        expect("settings/services.json", "ad units and attribution tokens");
        if (!layersLoaded) errors.push_back({"settings/layers.json", "", "is not a usable layer list (see the log)"});
    }
    for (ContentError& e : Content::CheckAll()) errors.push_back(std::move(e));
    // Every sound the game plays is in the sound table, and every file of the table is usable.
    for (std::string& problem : Audio::CheckAssets(assets + "/sounds", {std::begin(Sounds::kAll), std::end(Sounds::kAll)}))
        errors.push_back({"sounds/sounds.json", "", std::move(problem)});
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    Log::Write("content check of '" + assets + "': " + std::to_string(errors.size()) +
               (errors.size() == 1 ? " error" : " errors"));
    JsonValue summary = JsonValue::Object();
    summary.Set("event", JsonValue::String("content_check"));
    summary.Set("assets", JsonValue::String(assets));
    summary.Set("errors", JsonValue::Int(static_cast<long long>(errors.size())));
    summary.Set("result", JsonValue::String(errors.empty() ? "ok" : "failed"));
    MachineOutput::Emit(summary);
    return errors.empty() ? 0 : 1;
}

}  // namespace

int Run(const Options& optIn) {
    Options o = optIn;
    Log::SetQuiet(o.quiet);
    if (!o.logFile.empty() && !Log::SetFile(o.logFile))
        std::fprintf(stderr, "cannot open log file '%s'; logging to standard error\n", o.logFile.c_str());
    if (o.checkContent) return CheckContent(o);

    if (o.dumpStore && !o.playsFrames()) {
        GameSession session(o);
        if (!session.ok()) return session.dataDirBusy() ? 1 : 2;
        std::printf("%s\n", session.store().DumpJson().c_str());
        return 0;
    }

    // The input source: a script, the autopilot, or the window's pointer and keys.
    InputScript script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.LoadFile(o.inputFile, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    Bot bot;
    bot.shopping = o.botShop;
    RawInput raw;

    // The window, or an offscreen surface for a headless screenshot.
    Graphics gfx;
    if (!o.headless && !gfx.OpenWindow(o.width, o.height)) {
        Log::Write("no window could be opened; running headless");
        o.headless = true;
    }
    // A headless screenshot's surface is made while the game boots and plays up to it.
    const bool offscreen = o.headless && !o.screenshot.empty();
    if (offscreen) gfx.StartOffscreen(o.width, o.height);
    if (gfx.width() > 0) {
        o.width = gfx.width();
        o.height = gfx.height();
    }

    // A headless run without any limit plays one level. Every headless run without a time
    // limit stops at the safety cap, whatever it waits for.
    const int levelsAsked = o.levels;
    if (o.headless && o.levels == 0 && !o.timeLimited() && o.screenshot.empty()) o.levels = 1;
    const bool capped = o.headless && !o.timeLimited();
    const double cap = o.safetyCapSeconds();

    GameSession session(o);
    if (!session.ok()) return session.dataDirBusy() ? 1 : 2;
    World& world = session.world();
    session.loop().render = [&] {
        if (!o.headless) gfx.Render(world);
    };

    // A window keeps the cost figures for its overlay (StatsOverlay::kToggleKey shows them).
    StatsOverlay overlay;
    if (!o.headless) session.EnableStats();

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!session.Boot()) return 1;

    bool screenshotDone = o.screenshot.empty();
    const char* reason = "window closed";
    int exitCode = 0;
    double last = gfx.Now();
    for (;;) {
        if (g_stop) {
            reason = "signal";
            break;
        }
        if (!o.headless && gfx.ShouldClose()) {
            reason = "window closed";
            break;
        }
        float dt = 1.0f / 60.0f;
        if (!o.headless) {
            double now = gfx.Now();
            dt = static_cast<float>(now - last);
            last = now;
            if (o.bot || !script.events().empty()) {
                // The autopilot or the script owns the pointer; the window still gives keys.
                RawInput window;
                gfx.PollInput(window);
                raw.keys = window.keys;
                raw.keysPressed = window.keysPressed;
            } else {
                gfx.PollInput(raw);
            }
        }
        if (!script.events().empty()) script.Apply(Time::time + dt, raw);
        if (o.bot) bot.Think(world, raw);
        session.Frame(dt, raw);
        if (!o.headless) overlay.Update(world, session.stats());

        if (!screenshotDone && Time::time + 1e-9 >= o.screenshotAt) {
            screenshotDone = true;
            if (offscreen && !gfx.FinishOffscreen()) {
                std::fprintf(stderr, "no offscreen rendering context on this machine; the screenshot '%s' cannot be taken\n",
                             o.screenshot.c_str());
                return 1;
            }
            if (gfx.SaveScreenshot(world, o.screenshot, o.headless)) {
                JsonValue line = JsonValue::Object();
                line.Set("event", JsonValue::String("screenshot"));
                line.Set("file", JsonValue::String(o.screenshot));
                line.Set("width", JsonValue::Int(gfx.width()));
                line.Set("height", JsonValue::Int(gfx.height()));
                line.Set("game_seconds", JsonValue::Number(std::round(Time::time * 1000.0) / 1000.0));
                MachineOutput::Emit(line);
            } else {
                std::fprintf(stderr, "the screenshot '%s' could not be written\n", o.screenshot.c_str());
                exitCode = 1;
                reason = "screenshot failed";
                break;
            }
            // A screenshot alone ends the run once it is written, in a window as headless.
            if (o.levels == 0 && !o.timeLimited()) {
                reason = "screenshot";
                break;
            }
        }
        if (o.frames > 0 && session.frames() >= o.frames) {
            reason = "frames";
            break;
        }
        if (o.seconds > 0 && Time::time + 1e-9 >= o.seconds) {
            reason = "seconds";
            break;
        }
        if (o.levels > 0 && session.levelEnds() >= o.levels) {
            reason = "levels";
            break;
        }
        if (capped && Time::time + 1e-9 >= cap) {
            reason = "time cap";
            if (levelsAsked > 0) {
                // The levels asked for were not played: say so, and fail the run.
                std::fprintf(stderr, "the run reached the safety cap of %g game seconds with %ld of %d levels played\n",
                             cap, session.levelEnds(), levelsAsked);
                exitCode = 1;
            } else {
                Log::Write("the run reached the safety cap of " + std::to_string(static_cast<int>(cap)) +
                           " game seconds; give --bot to play, or --seconds or --frames for another length");
            }
            break;
        }
        if (!o.headless) gfx.Present();
    }
    if (!screenshotDone && reason != std::string("signal")) {
        std::fprintf(stderr, "the run ended (%s) at %.3f game seconds, before the screenshot time --at %g; '%s' was not written\n",
                     reason, Time::time, o.screenshotAt, o.screenshot.c_str());
        exitCode = 1;
    }
    session.Stop(reason);
    return exitCode;
}

}  // namespace Tolvane::App
