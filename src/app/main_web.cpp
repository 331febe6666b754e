// The page's entry: the same game session as the native binary, driven by the browser.
//
// - Options come from the page's query string (tools/web/page.js turns "?bot&levels=2" into
//   "--bot --levels 2"). Only the flags that change how a run plays are taken from a link; the
//   others (the data folder, store writes, files) could let a link alter a player's progress,
//   so they are refused with a message on the console.
// - Saved progress lives in /data, a folder on the browser's persistent storage (IndexedDB)
//   that page.js mounts and loads before main runs. After every frame in which the store
//   committed, the folder is written back (FS.syncfs); a write asked for while one is in flight
//   follows when it ends. Closing the tab therefore loses at most the frame in flight. Each
//   write prints {"event":"store_writing","store":{...}} with the store it writes when it
//   starts and {"event":"store_saved"} once the browser has it.
// - remote_settings.json beside the page, when the server has one, is the remote settings file.
// - Analytics lines go to the console; so does every JSON line of the native binary (level_end,
//   exit), plus "store_loaded" at boot, "first_frame" (milliseconds since navigation) and "fps"
//   every five seconds (with the soldier's sideways position, "player_x", during a run).
// - Frames run on the browser's animation frames (emscripten_set_main_loop with the display's
//   rate); a hidden page gets none, and pauses the game, commits and writes the store.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/time.h"
#include "player/PlayerController.h"

using namespace eng;

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kRemoteFile = "/remote_settings.json";
constexpr double kFpsPeriod = 5.0;

// Flags a link may carry.
constexpr std::string_view kLinkFlags[] = {"--bot", "--bot-shop", "--levels", "--seconds", "--frames",
                                           "--seed", "--ads", "--quiet"};

bool LinkFlag(std::string_view arg) {
    for (std::string_view f : kLinkFlags)
        if (arg == f) return true;
    return false;
}

// Writes the data folder back to the browser's storage; calls tolvane_web_saved(ok) when done.
EM_JS(void, StartStoreWrite, (), {
    FS.syncfs(false, function(err) {
        if (err) console.error("progress store: the browser's storage refused the write: " + err);
        Module["_tolvane_web_saved"](err ? 0 : 1);
    });
});

EM_JS(int, StorageLoaded, (), { return Module["tolvaneStorageLoaded"] ? 1 : 0; });

struct WebApp {
    Tolvane::App::Options options;
    Graphics gfx;
    std::unique_ptr<Tolvane::App::GameSession> session;
    Tolvane::App::Bot bot;
    RawInput raw;
    double last = 0;
    uint64_t commitsSeen = 0;
    bool writing = false, writeAgain = false, stopped = false, firstFrame = true;
    long fpsFrames = 0;
    double fpsStart = 0;
    std::string dump;  // the store as JSON for store_writing, reused so a write allocates nothing

    uint64_t Commits() {
        const ProgressStore::Stats& s = session->store().stats();
        return s.transactions + s.checkpoints;
    }
    void WriteStore() {
        if (writing) {
            writeAgain = true;
            return;
        }
        writing = true;
        session->store().DumpJson(dump);
        std::printf("{\"event\":\"store_writing\",\"store\":%s}\n", dump.c_str());
        StartStoreWrite();
    }
    void Saved(bool ok) {
        writing = false;
        if (ok) std::printf("{\"event\":\"store_saved\"}\n");
        if (writeAgain) {
            writeAgain = false;
            WriteStore();
        }
    }
    void Stop(const char* reason) {
        if (stopped) return;
        stopped = true;
        emscripten_cancel_main_loop();
        session->Stop(reason);
        WriteStore();
    }
    void Frame();
};

WebApp* g_app = nullptr;

void WebApp::Frame() {
    const double now = gfx.Now();
    const float dt = static_cast<float>(now - last);
    last = now;
    if (options.bot) {
        // The autopilot owns the pointer; the page still gives keys.
        RawInput page;
        gfx.PollInput(page);
        raw.keys = page.keys;
        raw.keysPressed = page.keysPressed;
        bot.Think(session->world(), raw);
    } else {
        gfx.PollInput(raw);
    }
    session->Frame(dt, raw);

    if (Commits() != commitsSeen) {
        commitsSeen = Commits();
        WriteStore();
    }
    if (firstFrame) {
        firstFrame = false;
        fpsStart = now;
        std::printf("{\"event\":\"first_frame\",\"ms\":%.0f,\"width\":%d,\"height\":%d}\n", now * 1000.0, gfx.width(),
                    gfx.height());
    } else if (++fpsFrames, now - fpsStart >= kFpsPeriod) {
        const Tolvane::Player::PlayerController* player = session->player();
        const float x = player ? player->transform()->position().x : 0.0f;
        std::printf("{\"event\":\"fps\",\"fps\":%.1f,\"frames\":%ld,\"seconds\":%.2f,\"game_seconds\":%.2f,"
                    "\"running\":%s,\"player_x\":%.3f}\n",
                    fpsFrames / (now - fpsStart), fpsFrames, now - fpsStart, Time::time,
                    player && player->gameOn ? "true" : "false", x);
        fpsFrames = 0;
        fpsStart = now;
    }

    const Tolvane::App::Options& o = options;
    if (o.frames > 0 && session->frames() >= o.frames) Stop("frames");
    else if (o.seconds > 0 && Time::time + 1e-9 >= o.seconds) Stop("seconds");
    else if (o.levels > 0 && session->levelEnds() >= o.levels) Stop("levels");
}

void FrameCallback() { g_app->Frame(); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tolvane_web_saved(int ok) {
    if (g_app) g_app->Saved(ok != 0);
}

// The page was hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void tolvane_web_pause(int hidden) {
    if (!g_app || !g_app->session || g_app->stopped) return;
    g_app->session->loop().Pause(hidden != 0);
    if (hidden) {
        g_app->session->store().Flush();
        g_app->WriteStore();
    } else {
        g_app->last = g_app->gfx.Now();  // the hidden time is no frame time
    }
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.rfind("--", 0) == 0 && !LinkFlag(a)) {
            std::fprintf(stderr, "the page does not take '%s' from its address; it is ignored\n", argv[i]);
            if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) ++i;
            continue;
        }
        args.emplace_back(a);
    }
    args.insert(args.end(), {"--data-dir", kDataDir});
    FILE* remote = std::fopen(kRemoteFile, "rb");
    if (remote) {
        std::fclose(remote);
        args.insert(args.end(), {"--remote", kRemoteFile});
    }
    std::vector<char*> argvOut;
    for (std::string& a : args) argvOut.push_back(a.data());
    int exitCode = 0;
    auto parsed = Tolvane::App::ParseOptions(static_cast<int>(argvOut.size()), argvOut.data(), exitCode);
    if (!parsed) return exitCode;

    static WebApp app;
    g_app = &app;
    app.options = *parsed;
    app.options.headless = false;
    app.options.eventsToStdout = true;
    app.bot.shopping = app.options.botShop;
    Log::SetQuiet(app.options.quiet);
    if (!StorageLoaded())
        Log::Write("progress store: the browser's storage could not be read; progress is kept for this visit only");

    if (!app.gfx.OpenWindow(app.options.width, app.options.height)) {
        std::fprintf(stderr, "this browser has no WebGL2; the game cannot start\n");
        return 1;
    }
    app.options.width = app.gfx.width();
    app.options.height = app.gfx.height();
    app.session = std::make_unique<Tolvane::App::GameSession>(app.options);
    if (!app.session->ok()) return 2;
    Tolvane::App::GameSession& session = *app.session;
    session.loop().render = [] { g_app->gfx.Render(g_app->session->world()); };
    std::printf("{\"event\":\"store_loaded\",\"store\":%s}\n", session.store().DumpJson().c_str());
    if (!session.Boot()) return 1;
    app.commitsSeen = app.Commits();
    app.last = app.gfx.Now();
    emscripten_set_main_loop(FrameCallback, 0, 0);
    return 0;
}
