#include "app/App.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "platform/content.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/machine_output.h"
#include "platform/store.h"
#include "platform/time.h"

using namespace eng;

namespace Tolvane::App {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

constexpr double kHeadlessSafetySeconds = 900.0;  // a headless run without limits ends here

int CheckContent(const Options& o) {
    UseAssets(o);
    std::vector<ContentError> errors = Content::CheckAll();
    for (const auto& e : errors) std::printf("%s\n", e.ToString().c_str());
    std::fprintf(stderr, "content check: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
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
        if (!session.ok()) return 2;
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
    if (o.headless && !o.screenshot.empty() && !gfx.OpenOffscreen(o.width, o.height))
        Log::Write("no offscreen rendering context; the screenshot cannot be taken");
    if (gfx.width() > 0) {
        o.width = gfx.width();
        o.height = gfx.height();
    }

    const bool unlimited = o.headless && o.levels == 0 && o.seconds == 0 && o.frames == 0 && o.screenshot.empty();
    if (unlimited) o.levels = 1;

    GameSession session(o);
    if (!session.ok()) return 2;
    World& world = session.world();
    session.loop().render = [&] {
        if (!o.headless) gfx.Render(world);
    };

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!session.Boot()) return 1;

    bool screenshotDone = o.screenshot.empty();
    const char* reason = "limit";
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

        if (!screenshotDone && Time::time + 1e-9 >= o.screenshotAt) {
            screenshotDone = true;
            if (gfx.SaveScreenshot(world, o.screenshot, o.headless)) {
                JsonValue line = JsonValue::Object();
                line.Set("event", JsonValue::String("screenshot"));
                line.Set("file", JsonValue::String(o.screenshot));
                line.Set("width", JsonValue::Int(gfx.width()));
                line.Set("height", JsonValue::Int(gfx.height()));
                line.Set("game_seconds", JsonValue::Number(std::round(Time::time * 1000.0) / 1000.0));
                MachineOutput::Emit(line);
            } else {
                Log::Write("screenshot '" + o.screenshot + "' could not be written");
            }
            if (o.levels == 0 && o.seconds == 0 && o.frames == 0 && o.headless) break;
        }
        if (o.frames > 0 && session.frames() >= o.frames) break;
        if (o.seconds > 0 && Time::time + 1e-9 >= o.seconds) break;
        if (o.levels > 0 && session.levelEnds() >= o.levels) {
            reason = "levels";
            break;
        }
        if (o.headless && unlimited && Time::time >= kHeadlessSafetySeconds) {
            reason = "time cap";
            break;
        }
        if (!o.headless) gfx.Present();
    }
    session.Stop(reason);
    return 0;
}

}  // namespace Tolvane::App
