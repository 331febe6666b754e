#include "app/App.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/Bot.h"
#include "app/Graphics.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/content.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/service_settings.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/time.h"
#include "player/PlayerController.h"

using namespace eng;
namespace fs = std::filesystem;

namespace Tolvane::App {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

constexpr const char* kBootScene = "Kontrol";
constexpr double kHeadlessSafetySeconds = 900.0;  // a headless run without limits ends here

std::string AssetDir(const Options& o) { return o.assetDir.empty() ? std::string(TOLVANE_ASSET_DIR) : o.assetDir; }

// The data directory, created when missing. Empty when it cannot be used.
std::string PrepareDataDir(const Options& o) {
    std::string dir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        Log::Write("data directory '" + dir + "' cannot be created (" + ec.message() +
                   "); progress is kept in memory for this run only");
        return "";
    }
    return dir;
}

int CheckContent() {
    std::vector<ContentError> errors = Content::CheckAll();
    for (const auto& e : errors) std::printf("%s\n", e.ToString().c_str());
    std::fprintf(stderr, "content check: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
    return errors.empty() ? 0 : 1;
}

bool ApplyStoreSets(const Options& o, ProgressStore& store) {
    for (const auto& s : o.storeSet) {
        StoreAssignment a;
        std::string error;
        if (!ParseStoreAssignment(s, a, error)) {
            std::fprintf(stderr, "--store-set: %s\n", error.c_str());
            return false;
        }
        if (a.isFloat) store.SetFloat(a.key, a.f);
        else store.SetInt(a.key, a.i);
    }
    store.Commit();
    return true;
}

std::string SessionId(uint64_t seed) {
    char buf[32];
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::snprintf(buf, sizeof buf, "%llx-%llx", static_cast<unsigned long long>(
                                                    std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
                  static_cast<unsigned long long>(seed));
    return buf;
}

size_t CountLevelEnds() {
    size_t n = 0;
    for (const auto& l : MachineOutput::Lines())
        if (l.find("\"event\":\"level_end\"") != std::string::npos) ++n;
    return n;
}

JsonValue Vec(const Vector3& v) {
    JsonValue a = JsonValue::Array();
    a.Push(JsonValue::Number(std::round(v.x * 1000.0) / 1000.0));
    a.Push(JsonValue::Number(std::round(v.y * 1000.0) / 1000.0));
    a.Push(JsonValue::Number(std::round(v.z * 1000.0) / 1000.0));
    return a;
}

void EmitExit(World& world, long frames, double wallMs, const char* reason) {
    JsonValue o = JsonValue::Object();
    o.Set("event", JsonValue::String("exit"));
    o.Set("reason", JsonValue::String(reason));
    o.Set("frames", JsonValue::Int(frames));
    o.Set("game_seconds", JsonValue::Number(std::round(Time::time * 1000.0) / 1000.0));
    o.Set("wall_ms", JsonValue::Int(static_cast<long long>(wallMs)));
    o.Set("scene", JsonValue::String(world.sceneName()));
    o.Set("level", JsonValue::Int(Prefs().GetInt(Keys::Level, 1)));
    o.Set("coins", JsonValue::Int(Prefs().GetInt(Keys::Coin)));
    o.Set("objects", JsonValue::Int(static_cast<long long>(world.objectCount())));
    o.Set("bodies", JsonValue::Int(world.Get<PhysicsWorld>().bodyCount()));
    o.Set("colliders", JsonValue::Int(world.Get<PhysicsWorld>().colliderCount()));
    if (auto* p = world.FindObjectOfType<Player::PlayerController>()) {
        o.Set("position", Vec(p->transform()->position()));
        o.Set("running", JsonValue::Bool(p->gameOn));
        o.Set("speed", JsonValue::Number(std::round(p->_forwardSpeed * 1000.0) / 1000.0));
        o.Set("weapon_tier", JsonValue::Int(p->WeaponLevel));
        o.Set("weapon_item", JsonValue::Int(p->WeaponItemLevel));
        o.Set("shots", JsonValue::Int(p->shotsFired));
        o.Set("levelUpCount", JsonValue::Int(p->levelUpCount));
        o.Set("levelDownCount", JsonValue::Int(p->levelDownCount));
    }
    MachineOutput::Emit(o);
}

}  // namespace

int Run(const Options& optIn) {
    Options o = optIn;
    Log::SetQuiet(o.quiet);
    if (!o.logFile.empty() && !Log::SetFile(o.logFile))
        std::fprintf(stderr, "cannot open log file '%s'; logging to standard error\n", o.logFile.c_str());
    if (!o.assetDir.empty()) Resources::SetAssetDir(o.assetDir);
    const std::string assets = AssetDir(o);
    Layers::Load(assets + "/settings/layers.json");
    Tags::InstallContentCheck();

    if (o.checkContent) return CheckContent();

    // Saved progress.
    const std::string dataDir = PrepareDataDir(o);
    if (!dataDir.empty()) CrashReporter::Install(dataDir);
    std::unique_ptr<ProgressStore> store =
        dataDir.empty() ? ProgressStore::InMemory() : ProgressStore::OpenFile(dataDir + "/progress.db");
    SetCurrentStore(store.get());
    if (!ApplyStoreSets(o, *store)) return 2;
    if (o.dumpStore && !o.playsFrames()) {
        std::printf("%s\n", store->DumpJson().c_str());
        SetCurrentStore(nullptr);
        return 0;
    }

    // Services.
    const std::string remotePath = !o.remoteFile.empty() ? o.remoteFile
                                   : dataDir.empty()     ? std::string()
                                                         : dataDir + "/remote_settings.json";
    if (!o.remoteFile.empty() && !fs::exists(o.remoteFile))
        Log::Write("remote settings file '" + o.remoteFile + "' does not exist; using the defaults");
    if (!remotePath.empty()) Remote().LoadFile(remotePath);
    SetServiceSettings(LoadServiceSettings(assets + "/settings/services.json"));
    // The ads manager of the game initialises the service with the unit ids of the settings.
    SetAds(std::make_unique<TestAdsProvider>(ParseAdPolicy(o.ads).value_or(AdPolicy::Finish)));
    if (!dataDir.empty()) {
        AnalyticsService().Open(dataDir + "/analytics.jsonl", SessionId(o.seed));
        AttributionService().Open(dataDir + "/attribution.jsonl");
    }
    Random::Seed(o.seed);

    // Screen and graphics.
    Graphics gfx;
    if (!o.headless && !gfx.OpenWindow(o.width, o.height)) {
        Log::Write("no window could be opened; running headless");
        o.headless = true;
    }
    if (o.headless && !o.screenshot.empty() && !gfx.OpenOffscreen(o.width, o.height))
        Log::Write("no offscreen rendering context; the screenshot cannot be taken");
    // A person at a window watches the test ads and closes them; machines get timed answers.
    if (!o.headless && !o.bot && o.inputFile.empty())
        static_cast<TestAdsProvider&>(Ads()).SetInteractive(true);
    Screen::width = gfx.width() > 0 ? gfx.width() : o.width;
    Screen::height = gfx.height() > 0 ? gfx.height() : o.height;
    DeviceInfo::Get().SetScreenSize(Screen::width, Screen::height);

    const bool unlimited = o.headless && o.levels == 0 && o.seconds == 0 && o.frames == 0 && o.screenshot.empty();
    if (unlimited) o.levels = 1;

    InputScript script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.LoadFile(o.inputFile, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Time::Reset();
    Input::Reset();
    World world;
    World::SetCurrent(&world);
    Content::Install(world);
    // Each scene starts from the default sky, light and fog; its own content sets them.
    world.SetSceneBuilder([](World& w, const std::string& name) {
        RenderSettings::Reset();
        return Content::BuildScene(w, name);
    });
    Loop loop(world);
    Bot bot;
    bot.shopping = o.botShop;
    RawInput raw;

    bool screenshotDone = o.screenshot.empty();
    loop.render = [&] {
        if (!o.headless) gfx.Render(world);
    };
    loop.afterInput = [&] {
        Ads().Update(Time::unscaledDeltaTime);
        Social::Get().Update();
    };

    const auto wallStart = std::chrono::steady_clock::now();
    if (!world.LoadSceneNow(kBootScene)) {
        std::fprintf(stderr, "the boot scene '%s' could not be loaded\n", kBootScene);
        return 1;
    }

    long frames = 0;
    const char* reason = "limit";
    double last = gfx.Now();
    const size_t levelEndsAtStart = CountLevelEnds();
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
        loop.Frame(dt, raw);
        ++frames;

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
        if (o.frames > 0 && frames >= o.frames) break;
        if (o.seconds > 0 && Time::time + 1e-9 >= o.seconds) break;
        if (o.levels > 0 && CountLevelEnds() - levelEndsAtStart >= static_cast<size_t>(o.levels)) {
            reason = "levels";
            break;
        }
        if (o.headless && unlimited && Time::time >= kHeadlessSafetySeconds) {
            reason = "time cap";
            break;
        }
        if (!o.headless) gfx.Present();
    }

    loop.Quit();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    EmitExit(world, frames, wallMs, reason);
    if (o.dumpStore) std::printf("%s\n", store->DumpJson().c_str());
    store->Flush();
    SetCurrentStore(nullptr);
    return 0;
}

}  // namespace Tolvane::App
