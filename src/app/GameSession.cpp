#include "app/GameSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Bot.h"
#include "boot/Kontrol.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/ads.h"
#include "platform/alloc_counter.h"
#include "platform/animator.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/content.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/machine_output.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/quality.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/service_settings.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "shop/UpgradeSystem.h"
#include "ui/LoadingPanel.h"
#include "ui/UIManager.h"

using namespace eng;
namespace fs = std::filesystem;

namespace Tolvane::App {

namespace {

// The data directory, created when missing. Empty when it cannot be used.
std::string PrepareDataDir(const std::string& dir) {
    if (dir.empty()) return "";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        Log::Write("data directory '" + dir + "' cannot be created (" + ec.message() +
                   "); progress will not be saved this session");
        return "";
    }
    return dir;
}

// The keys of --store-set describe the store as it stands before boot. Where there is no store
// yet they describe one of the current version: the first-open and migration markers are set
// as well (unless given), so the boot does not wipe the keys just written as a first start would.
bool ApplyStoreSets(const Options& o, ProgressStore& store) {
    if (o.storeSet.empty()) return true;
    const bool fresh = store.Keys().empty();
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
    if (fresh)
        for (const char* marker : {Keys::FirstOpened22, Keys::FirstClientv1, Keys::FirstClientv2})
            if (!store.HasKey(marker)) store.SetInt(marker, 1);
    store.Commit();
    return true;
}

std::string SessionId(uint64_t seed) {
    char buf[48];
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::snprintf(buf, sizeof buf, "%llx-%llx",
                  static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
                  static_cast<unsigned long long>(seed));
    return buf;
}

JsonValue Rounded(double v) { return JsonValue::Number(std::round(v * 1000.0) / 1000.0); }

JsonValue Vec(const Vector3& v) {
    JsonValue a = JsonValue::Array();
    a.Push(Rounded(v.x));
    a.Push(Rounded(v.y));
    a.Push(Rounded(v.z));
    return a;
}

}  // namespace

bool UseAssets(const Options& o) {
    if (!o.assetDir.empty()) Resources::SetAssetDir(o.assetDir);
    const bool layers = Layers::Load(Resources::assetDir() + "/settings/layers.json");
    Tags::InstallContentCheck();
    return layers;
}

Options HeadlessOptions() {
    Options o;
    o.headless = true;
    return o;
}

GameSession::GameSession(Options options) : options_(std::move(options)) {
    loop_.measure = options_.stats;
    UseAssets(options_);
    dataDir_ = PrepareDataDir(options_.dataDir);
    // One process per data directory: a second one would write the same store.
    std::string why;
    if (!dataDir_.empty() && DirectoryLock::Acquire(dataDir_, dataDirLock_, why) == DirectoryLock::Result::Busy) {
        std::fprintf(stderr, "the data directory '%s' is in use by another instance of the game; close it first, or give another --data-dir\n",
                     dataDir_.c_str());
        ok_ = false;
        dataDirBusy_ = true;
        store_ = ProgressStore::InMemory();
        SetCurrentStore(store_.get());
        return;
    }
    if (!dataDir_.empty()) CrashReporter::Install(dataDir_);
    store_ = dataDir_.empty() ? ProgressStore::InMemory() : ProgressStore::OpenFile(dataDir_ + "/progress.db");
    SetCurrentStore(store_.get());
    ok_ = ApplyStoreSets(options_, *store_);
}

GameSession::~GameSession() {
    if (booted_ && !stopped_) {
        loop_.Quit();
        store_->Flush();
    }
    Audio::Get().Close();
    SetCurrentStore(nullptr);
}

bool GameSession::Boot(int framesToLevel) {
    const Options& o = options_;
    // Services.
    const std::string remotePath = !o.remoteFile.empty() ? o.remoteFile
                                   : dataDir_.empty()    ? std::string()
                                                         : dataDir_ + "/remote_settings.json";
    if (!o.remoteFile.empty() && !fs::exists(o.remoteFile))
        Log::Write("remote settings file '" + o.remoteFile + "' does not exist; using the defaults");
    // Keys that no code reads are named in the log when the file is loaded.
    Remote().SetKnownKeys({std::begin(Tuning::kAll), std::end(Tuning::kAll)});
    if (!remotePath.empty()) Remote().LoadFile(remotePath);
    SetServiceSettings(LoadServiceSettings(Resources::assetDir() + "/settings/services.json"));
    // The ads manager of the game initialises the service with the unit ids of the settings. A
    // person at a window watches the test ads and closes them; machines get timed answers.
    auto ads = std::make_unique<TestAdsProvider>(ParseAdPolicy(o.ads).value_or(AdPolicy::Finish));
    ads->SetInteractive(!o.headless && !o.bot && o.inputFile.empty());
    SetAds(std::move(ads));
    if (o.eventsToStdout) {
        AnalyticsService().Open("/dev/stdout", SessionId(o.seed));
        AttributionService().Open("/dev/stdout");
    } else if (!dataDir_.empty()) {
        AnalyticsService().Open(dataDir_ + "/analytics.jsonl", SessionId(o.seed));
        AttributionService().Open(dataDir_ + "/attribution.jsonl");
    }
    Random::Seed(o.seed);
    // The quality table is read once, now, rather than when the loading panel first picks a
    // level in the middle of the first scene.
    QualitySettings::levelCount();
    Screen::width = o.width;
    Screen::height = o.height;
    DeviceInfo::Get().SetScreenSize(o.width, o.height);
    // Sound: the real device in a window, the silent one headless or when there is none; the
    // command line's --mute and the player's saved switch both keep it quiet.
    std::unique_ptr<AudioDevice> device = o.headless ? nullptr : OpenOpenAlDevice(Audio::kVoices);
    if (!device) device = std::make_unique<SilentDevice>(Audio::kVoices);
    Audio::Get().Open(std::move(device), Resources::assetDir() + "/sounds");
    Audio::Get().SetForceMuted(o.mute);
    Audio::Get().SetMuted(Prefs().GetInt(Keys::Mute, 0) != 0);

    // The world.
    Time::Reset();
    Input::Reset();
    World::SetCurrent(&world_);
    Content::Install(world_);
    // Each scene starts from the default sky, light and fog; its own content sets them.
    world_.SetSceneBuilder([](World& w, const std::string& name) {
        RenderSettings::Reset();
        Audio::Get().StopLoops();
        return Content::BuildScene(w, name);
    });
    loop_.afterInput = [] {
        Ads().Update(Time::unscaledDeltaTime);
        Social::Get().Update();
    };

    bootedAt_ = std::chrono::steady_clock::now();
    levelEndsAtBoot_ = Manager::UIManager::LevelEndCount();
    booted_ = true;
    if (!world_.LoadSceneNow(kBootScene)) {
        std::fprintf(stderr, "the boot scene '%s' could not be loaded\n", kBootScene);
        return false;
    }
    for (int i = 0; i < framesToLevel && !player(); ++i) Step();
    return framesToLevel == 0 || player() != nullptr;
}

void GameSession::Frame(float dt, const RawInput& raw) {
    // The first frame of a scene starts its objects; right after it the scene makes ready what
    // it would otherwise make the first time it is used (PrepareScene).
    const bool sceneStarts = world_.sceneLoadCount() != sceneLoadsSeen_;
    if (sceneStarts) {
        sceneLoadsSeen_ = world_.sceneLoadCount();
        sceneStartedAt_ = Time::unscaledTime;
    }
    if (!loop_.measure) {
        loop_.Frame(dt, raw);
        if (sceneStarts) PrepareScene();
        ++frames_;
        HearFromCamera();
        return;
    }
    static const bool trace = std::getenv("TOLVANE_ALLOC_TRACE") != nullptr;
    const bool settled = Time::unscaledTime - sceneStartedAt_ >= FrameStats::kSettleSeconds;
    if (trace && settled) AllocCounter::SetTracing(true);
    const uint64_t allocsBefore = AllocCounter::Count();
    loop_.Frame(dt, raw);
    if (sceneStarts) PrepareScene();
    AllocCounter::SetTracing(false);
    ++frames_;
    HearFromCamera();
    const uint64_t allocs = AllocCounter::Count() - allocsBefore;
    const RenderStats& r = LastRenderStats();
    const bool drawn = r.frames != renderedFrames_;
    renderedFrames_ = r.frames;
    stats_.Add(loop_.lastTimes(), allocs, Time::unscaledTime - sceneStartedAt_, drawn, r.drawCalls, r.triangles);
}

// Every animator binds its clips and every skinned renderer makes room for its weights, so the
// ones first used later in the level allocate nothing then.
void GameSession::PrepareScene() {
    Animators::PrepareAll(world_);
    SkinnedMeshRenderer::PrepareAll(world_);
}

// The sound's clock advances by the frame; the listener is the main camera, where it stands
// after this frame's camera follow.
void GameSession::HearFromCamera() {
    if (Camera* cam = Camera::MainIn(world_)) {
        const Transform* t = cam->transform();
        Audio::Get().Update(Time::unscaledDeltaTime, t->position(), t->forward(), t->up());
    } else {
        Audio::Get().Update(Time::unscaledDeltaTime, Vector3(), Vector3::forward(), Vector3::up());
    }
}

void GameSession::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        Frame(1.0f / 60.0f, input_);
        input_.pressed = input_.released = false;
        input_.keysPressed.reset();
    }
}

bool GameSession::TapToPlay() {
    // The first level scene of a launch shows the loading panel for about four seconds; it
    // takes every tap meanwhile, so wait for it as a player would.
    for (int frame = 0; frame < 600; ++frame) {
        UI::LoadingPanel* loading = world_.FindObjectOfType<UI::LoadingPanel>();
        if (!loading || !loading->enabled() || !loading->loadingPanel || !loading->loadingPanel->activeInHierarchy())
            break;
        Step();
    }
    // The screen-transition cover takes the first taps of a level; tap again as a player would.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A first-time finger hint holds every other button until its upgrade card is pressed.
        if (UI::UpgradeSystem* upgrades = UI::UpgradeSystem::instance.get();
            upgrades && (upgrades->openRateParmak || upgrades->openPowerParmak)) {
            GameObject* card = world_.Find(upgrades->openRateParmak ? "FireRateButton" : "FirePowerButton");
            if (Button* b = card ? card->GetComponentInChildren<Button>() : nullptr) {
                TapOn(b, input_);
                Step(10);
                continue;
            }
        }
        input_.pointer = {Screen::width * 0.5f, Screen::height * 0.4f};
        input_.pressed = input_.released = true;
        Step();
        if (player() && player()->gameOn) return true;
        Step(10);
    }
    return false;
}

Player::PlayerController* GameSession::player() { return world_.FindObjectOfType<Player::PlayerController>(); }

long GameSession::levelEnds() const { return Manager::UIManager::LevelEndCount() - levelEndsAtBoot_; }

void GameSession::Stop(const char* reason) {
    if (stopped_ || !booted_) return;
    stopped_ = true;
    loop_.Quit();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bootedAt_).count();

    JsonValue o = JsonValue::Object();
    o.Set("event", JsonValue::String("exit"));
    o.Set("reason", JsonValue::String(reason));
    o.Set("frames", JsonValue::Int(frames_));
    o.Set("game_seconds", Rounded(Time::time));
    o.Set("wall_ms", JsonValue::Int(static_cast<long long>(wallMs)));
    o.Set("scene", JsonValue::String(world_.sceneName()));
    o.Set("level", JsonValue::Int(Prefs().GetInt(Keys::Level, 1)));
    o.Set("coins", JsonValue::Int(Prefs().GetInt(Keys::Coin)));
    o.Set("objects", JsonValue::Int(static_cast<long long>(world_.objectCount())));
    o.Set("bodies", JsonValue::Int(world_.Get<PhysicsWorld>().bodyCount()));
    o.Set("colliders", JsonValue::Int(world_.Get<PhysicsWorld>().colliderCount()));
    if (auto* p = player()) {
        o.Set("position", Vec(p->transform()->position()));
        o.Set("running", JsonValue::Bool(p->gameOn));
        o.Set("speed", Rounded(p->_forwardSpeed));
        o.Set("weapon_tier", JsonValue::Int(p->WeaponLevel));
        o.Set("weapon_item", JsonValue::Int(p->WeaponItemLevel));
        o.Set("shots", JsonValue::Int(p->shotsFired));
        o.Set("levelUpCount", JsonValue::Int(p->levelUpCount));
        o.Set("levelDownCount", JsonValue::Int(p->levelDownCount));
    }
    JsonValue sounds = JsonValue::Object();
    Audio::Get().ForEachPlayed([&](const std::string& name, int count) { sounds.Set(name, JsonValue::Int(count)); });
    o.Set("sounds", sounds);
    if (options_.stats) {
        JsonValue stats = stats_.ToJson();
        // The voice pool's side of the run: plays, cut copies, dropped requests, the busiest moment.
        JsonValue voices = JsonValue::Object();
        voices.Set("played", JsonValue::Int(Audio::Get().TotalPlayed()));
        voices.Set("stolen", JsonValue::Int(Audio::Get().stolen()));
        voices.Set("dropped", JsonValue::Int(Audio::Get().dropped()));
        voices.Set("peak", JsonValue::Int(Audio::Get().peakVoices()));
        voices.Set("of", JsonValue::Int(Audio::kEffectVoices));
        stats.Set("sound_voices", voices);
        o.Set("stats", stats);
    }
    MachineOutput::Emit(o);
    if (options_.dumpStore) std::printf("%s\n", store_->DumpJson().c_str());
    store_->Flush();
}

}  // namespace Tolvane::App
