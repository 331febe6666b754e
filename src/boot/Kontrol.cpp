#include "boot/Kontrol.h"

#include "boot/JsonHelper.h"
#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/analytics.h"
#include "platform/remote.h"
#include "platform/safe_name.h"
#include "platform/service_settings.h"
#include "platform/services.h"
#include "platform/store.h"

using namespace eng;
namespace Keys = Tolvane::Keys;
namespace Tuning = Tolvane::Tuning;

REFLECT(Kontrol, "Kontrol") {
    REFLECT_FIELDS(_levelName, _defaultJsonString, _adManagerPrefab);
}

bool Kontrol::Items::FromJson(const JsonValue& v, Items& out) {
    if (!v.isObject()) return false;
    JsonValue level = v["Level"];
    if (!level.isArray()) return false;
    for (size_t i = 0; i < level.size(); ++i) {
        if (!level[i].isString()) return false;
        out.Level.push_back(level[i].asString());
    }
    return true;
}

JsonValue Kontrol::Items::ToJson() const {
    JsonValue arr = JsonValue::Array();
    for (const auto& l : Level) arr.Push(JsonValue::String(l));
    JsonValue obj = JsonValue::Object();
    obj.Set("Level", arr);
    return obj;
}

// Creation step: progress migrations, initial values, the ads manager.
void Kontrol::Awake() {
    ProgressStore& store = Prefs();
    // A store without this key is new or from another build: start clean.
    if (store.GetInt(Keys::FirstOpened22) == 0) {
        store.DeleteAll();
        store.SetInt(Keys::FirstOpened22, 1);
    }
    // Migration 1: weapons below "playerWeapon" count as unlocked.
    if (store.GetInt(Keys::FirstClientv1) == 0) {
        const int owned = store.GetInt(Keys::PlayerWeapon);
        for (int i = 0; i < owned; ++i) store.SetInt(Keys::WeaponOpen(i), 1);
        store.SetInt(Keys::SelectedWeaponLevel, owned);
        store.SetInt(Keys::FirstClientv1, 1);
    }
    // Migration 2: the unlock screen's upgrade count starts at the weapons owned.
    if (store.GetInt(Keys::FirstClientv2) == 0) {
        store.SetInt(Keys::WeaponUpgradeCount, store.GetInt(Keys::PlayerWeapon));
        store.SetInt(Keys::FirstClientv2, 1);
    }
    if (store.GetFloat(Keys::RateForLevel) == 0.0f)
        store.SetFloat(Keys::RateForLevel, Remote().GetFloat(Tuning::StartFireRate, Tuning::kStartFireRate));
    if (store.GetInt(Keys::DamageCount) == 0) store.SetInt(Keys::DamageCount, 1);

    AdManager::EnsureExists(*world(), _adManagerPrefab.get());
}

// First frame: wrap the scene index, start attribution, cache the ad flags, load the level.
void Kontrol::Start() {
    ProgressStore& store = Prefs();
    if (store.GetInt(Keys::SceneIndex) >= static_cast<int>(_levelName.size())) store.SetInt(Keys::SceneIndex, 0);

    AttributionConfig config;
    config.appToken = CurrentServiceSettings().attributionAppToken;
    config.environment = "production";
    config.logLevel = AttributionLogLevel::Suppress;
    AttributionService().Start(config);

    RemoteSettings& remote = Remote();
    store.SetInt(Keys::BannerRemote, remote.GetBool(Tuning::BannerGelsin, false) ? 1 : 0);
    store.SetInt(Keys::WeaponCollectAds, remote.GetBool(Tuning::SilahAlReklamla, false) ? 1 : 0);
    store.SetInt(Keys::WinFirstRemote, remote.GetBool(Tuning::ReklamWinUiOnce, true) ? 1 : 0);
    store.SetInt(Keys::RateUsRemote, remote.GetInt(Tuning::RateUs, Tuning::kRateUs));
    store.SetInt(Keys::InterStartLevel, remote.GetInt(Tuning::InterBaslamaLevel, Tuning::kInterBaslamaLevel));

    const std::vector<std::string> levels = LevelList();
    if (levels.empty()) {
        Log::Write("Kontrol: no level scene can be loaded; staying in the boot scene");
        return;
    }
    int index = store.GetInt(Keys::SceneIndex);
    if (index < 0 || index >= static_cast<int>(levels.size())) {
        Log::Write("Kontrol: scene index " + std::to_string(index) + " is outside the level list; starting over");
        index = 0;
        store.SetInt(Keys::SceneIndex, 0);
    }
    // Every attempt at a level plays its own random stream, from the run's seed, the level and
    // the fails of this level so far: a retry after a fail is not a replay of the lost run, while
    // the same seed and the same saved progress play the same.
    Random::StartStream(static_cast<uint64_t>(store.GetInt(Keys::Level, 1)),
                        static_cast<uint64_t>(store.GetInt(Keys::FailCount)));
    SceneManager::LoadScene(levels[static_cast<size_t>(index)]);
}

std::vector<std::string> Kontrol::LevelList() const {
    std::vector<std::string> list;
    const std::string remote = Remote().GetString(Tuning::LevelIndex, _defaultJsonString);
    if (UsableList(remote, "the remote level list \"LevelIndex\"", list)) return list;
    if (remote != _defaultJsonString && UsableList(_defaultJsonString, "the built-in level list", list)) return list;
    if (UsableList(JsonHelper::ToJson(std::vector<Items>{Items{_levelName}}), "the boot scene's level names", list))
        return list;
    return {};
}

bool Kontrol::UsableList(const std::string& json, const char* source, std::vector<std::string>& out) const {
    std::string error;
    std::vector<Items> items = JsonHelper::FromJson<Items>(json, &error);
    auto refuse = [&](const std::string& why) {
        Log::Write(std::string("Kontrol: ") + source + " is not usable (" + why + "); falling back");
        return false;
    };
    if (items.empty()) return refuse(error.empty() ? "no records" : error);
    const std::vector<std::string>& names = items.front().Level;
    if (names.empty() || names.size() < _levelName.size())
        return refuse("it names " + std::to_string(names.size()) + " scenes, " + std::to_string(_levelName.size()) +
                      " are needed");
    for (const std::string& n : names) {
        if (!IsSafeContentName(n)) return refuse("'" + n + "' is not a valid scene name");
        if (!world()->SceneExists(n)) return refuse("there is no scene '" + n + "'");
    }
    out = names;
    return true;
}
