/*
 * Turns saved progress, remote settings and two "level:multiplier" lists into starting health for
 * enemies, cylinders and paper flags. Awake fills in missing saved values, parses both lists and
 * stores the factors that match the current level. The health methods then read the store afresh
 * on each call, test their special cases from top to bottom and return at the first match, so the
 * order of the rows is part of the rules. GetVarilHealth depends on the factor that Awake stored
 * and uses 1 until then.
 */
#include "enemy/EnemyHpManager.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "boot/JsonHelper.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "player/PlayerController.h"

namespace Tolvane::Enemy {

REFLECT(EnemyHpManager, "EnemyHpManager") {
    REFLECT_FIELDS(afterCall, _defaultSilindirHpMultiplier, _defaultFinalHpMultiplier, levelMultiplierRemote,
        finalMultiplierRemote, _playerController);
    REFLECT_METHODS(AdjustLevelMultiplier, AdjustFinalMultiplier);
}

// ---- the list records ----

bool EnemyHpManager::Items::FromJson(const eng::JsonValue& v, Items& out) {
    out = Items{};
    eng::JsonValue level = v["Level"];
    if (!v.isObject() || !level.isArray()) {
        out.wellFormed = false;
        return true;  // keeps its place; the reader reports it
    }
    out.Level.reserve(level.size());
    for (size_t i = 0; i < level.size(); ++i) {
        eng::JsonValue e = level[i];
        // Counting instead of failing lets ParseMultiplierList report the bad value and still use
        // the strings around it.
        if (e.isString()) out.Level.push_back(e.asString());
        else ++out.nonStringEntries;
    }
    return true;
}

eng::JsonValue EnemyHpManager::Items::ToJson() const {
    eng::JsonValue arr = eng::JsonValue::Array();
    for (const std::string& s : Level) arr.Push(eng::JsonValue::String(s));
    eng::JsonValue obj = eng::JsonValue::Object();
    obj.Set("Level", arr);
    return obj;
}

namespace {

// A decimal integer, optionally signed, and nothing else.
bool ReadLevel(std::string_view s, int& out) {
    // std::from_chars accepts a leading '-' but not a '+', so the plus is taken off by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Checking the end pointer rejects "12a", where parsing stops after 12. A number too large for
    // int sets ec and fails as well. Blanks are not skipped here, so " 3" is refused.
    return ec == std::errc() && p == end;
}

// A float with a decimal point, after removing blanks at both ends.
bool ReadMultiplier(std::string_view s, float& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as valid floats; isfinite keeps them out of the health
    // products.
    return ec == std::errc() && p == end && std::isfinite(out);
}

void Note(std::string* problem, const std::string& what) {
    // The first problem is kept and later ones are dropped; a null pointer means the caller wants
    // no report.
    if (problem && problem->empty()) *problem = what;
}

}  // namespace

std::vector<EnemyHpManager::Entry> EnemyHpManager::ParseMultiplierList(const std::string& json,
                                                                       std::string* problem) {
    std::vector<Entry> out;
    if (json.find_first_not_of(" \t\r\n") == std::string::npos) return out;  // no list: all levels 1
    std::string error;
    std::vector<Items> items = JsonHelper::FromJson<Items>(json, &error);
    // A reader error is noted but does not end the parse: elements that were still delivered are
    // used.
    if (!error.empty()) Note(problem, error);
    if (items.empty()) {
        Note(problem, "no element in \"Items\"");
        return out;
    }
    // The list comes from the first element alone; further elements of "Items" are not looked at.
    const Items& first = items.front();
    if (!first.wellFormed) {
        Note(problem, "\"Items\"[0] has no \"Level\" array");
        return out;
    }
    if (first.nonStringEntries > 0) Note(problem, "\"Level\" holds a value that is not a string");
    out.reserve(first.Level.size());
    for (const std::string& s : first.Level) {
        const std::string_view text(s);
        const size_t colon = text.find(':');
        int level = 0;
        // Without a colon, substr takes the whole text, so "7" still reads as level 7 and goes on
        // to get multiplier 1.
        if (!ReadLevel(text.substr(0, colon), level)) {
            Note(problem, "entry \"" + s + "\" has no level number");
            continue;
        }
        float mult = 1.0f;
        if (colon == std::string_view::npos) {
            Note(problem, "entry \"" + s + "\" has no ':'");
        } else {
            std::string_view piece = text.substr(colon + 1);
            // For "3:1.5:9" the piece is first "1.5:9" and is then cut to "1.5".
            piece = piece.substr(0, piece.find(':'));  // further pieces are ignored
            if (!ReadMultiplier(piece, mult)) {
                Note(problem, "entry \"" + s + "\" has no multiplier");
                // ReadMultiplier may have written to mult before it failed: "1.5x" stores 1.5 and
                // is then refused for the trailing x. The neutral value must therefore be put
                // back.
                mult = 1.0f;
            }
        }
        out.push_back({level, mult});
    }
    return out;
}

int EnemyHpManager::Truncate(float value) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(value)) return 0;
    // As a float this limit rounds up to 2147483648, so >= catches everything the cast could not
    // hold at the upper end.
    if (value >= 2147483647.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    // The cast drops the fraction toward zero: 7.9 gives 7, and 0.6 gives 0, so a small product
    // can mean no health at all.
    return static_cast<int>(value);
}

// ---- lifecycle ----

void EnemyHpManager::Awake() {
    Instance = this;
    _remoteConfig = &eng::Remote();
    eng::ProgressStore& prefs = eng::Prefs();

    // Zero stands for "not set", so a stored 0 is replaced just like a missing value. Without this
    // the cylinder rows that multiply by RateForLevel would come out as 0.
    if (prefs.GetFloat(Keys::RateForLevel, 0.0f) == 0.0f)
        prefs.SetFloat(Keys::RateForLevel, _remoteConfig->GetFloat(Tuning::StartFireRate, 4.0f));
    if (prefs.GetInt(Keys::DamageCount, 0) == 0) prefs.SetInt(Keys::DamageCount, 1);

    const int level = prefs.GetInt(Keys::Level, 1);

    // AdjustLevelMultiplier appends, so the list is emptied first; otherwise old entries would
    // stay in front and win the search below.
    multipliers.clear();
    AdjustLevelMultiplier();
    levelMultiplierRemote = 1.0f;
    // The first entry for the level wins: with "3:1.2" before "3:2.0", level 3 gets 1.2. A level
    // that is not listed keeps 1.
    for (const LevelMultiplier& m : multipliers)
        if (m.Level == level) {
            levelMultiplierRemote = m.Multiplier;
            break;
        }

    enemyMultiplier.clear();
    AdjustFinalMultiplier();
    finalMultiplierRemote = 1.0f;
    for (const EnemyMultiplier& m : enemyMultiplier)
        if (m.Level == level) {
            finalMultiplierRemote = m.Multiplier;
            break;
        }

    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
}

void EnemyHpManager::OnDestroy() {
    // If another manager has already put itself into Instance, the old one must not clear it on
    // its way out.
    if (Instance.get() == this) Instance = nullptr;
}

void EnemyHpManager::AdjustLevelMultiplier() {
    // The fallback lets this method work before Awake has set _remoteConfig.
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();
    std::string problem;
    for (const Entry& e : ParseMultiplierList(
             cfg.GetString(Tuning::LevelHpMultiplierJson, _defaultSilindirHpMultiplier), &problem))
        multipliers.push_back({e.level, e.multiplier});
    if (!problem.empty()) eng::Log::Write("LevelHpMultiplierJson: " + problem + "; neutral multiplier 1 used");
}

void EnemyHpManager::AdjustFinalMultiplier() {
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();
    std::string problem;
    for (const Entry& e : ParseMultiplierList(
             cfg.GetString(Tuning::EnemyHpMultiplierJson, _defaultFinalHpMultiplier), &problem))
        enemyMultiplier.push_back({e.level, e.multiplier});
    if (!problem.empty()) eng::Log::Write("EnemyHpMultiplierJson: " + problem + "; neutral multiplier 1 used");
}

// ---- health formulas ----

float EnemyHpManager::PlayerShotsPerSecond() const {
    // The player keeps the interval between shots; before his first frame it is not set yet,
    // and the stored fire rate is what he is about to use.
    const Player::PlayerController* p = _playerController.get();
    // The field holds seconds between shots despite its name: 0.25 gives 4 shots per second. The
    // test above zero also prevents a division by zero.
    if (p && p->_fireRatePerSecond > 0.0f) return 1.0f / p->_fireRatePerSecond;
    const float stored = eng::Prefs().GetFloat(Keys::FireRate, 0.0f);
    if (stored > 0.0f) return stored;
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();
    return cfg.GetFloat(Tuning::StartFireRate, 4.0f);
}

int EnemyHpManager::GetHpEnemy(EnemyType /*enemyType*/, bool _finalEnemy) {
    eng::ProgressStore& prefs = eng::Prefs();
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();

    if (prefs.GetFloat(Keys::Multi, 0.0f) == 0.0f) prefs.SetFloat(Keys::Multi, 1.0f);
    // This must come before D is read below: a damage of 0 would make the final-enemy products 0.
    if (prefs.GetInt(Keys::DamageForLevel, 0) == 0) prefs.SetInt(Keys::DamageForLevel, 1);

    const int DC = prefs.GetInt(Keys::DamageCount, 0);
    if (!_finalEnemy) return DC + 1;

    const int L = prefs.GetInt(Keys::Level, 0);
    const float D = static_cast<float>(prefs.GetInt(Keys::DamageForLevel, 0));
    const float F = prefs.GetFloat(Keys::FireRate, 0.0f);
    const int FC = prefs.GetInt(Keys::FailCount, 0);
    const bool bought = prefs.GetInt(Keys::Damage, 0) != 0 || prefs.GetInt(Keys::WeaponRewardWatched, 0) != 0;

    // The two hard levels are tested before the fourth-level row, so they keep their own formula
    // even when the number is a multiple of four. With 4 shots per second, D = 10 and a setting of
    // 1, this row gives 4 * 10 * 0.5 = 20.
    if (L == cfg.GetInt(Tuning::HardLevel2, 3))
        return Truncate(PlayerShotsPerSecond() * D * 0.5f * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
    if (L == cfg.GetInt(Tuning::HardLevel, 2))
        return Truncate(F * D * 0.4f * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
    // True for levels 4, 8, 12 and so on. Fire rate plays no part here: DC = 9 gives roughly 8 to
    // 12.
    if ((L & 3) == 0) return Truncate(eng::Random::Range(0.8f, 1.2f) * static_cast<float>(DC + 1));

    if (afterCall) {
        const float R = PlayerShotsPerSecond();
        // Within both groups of rows a purchase or reward is tested before the failures, so it
        // decides the factor even after many failed tries.
        if (bought) return Truncate(R * D * 0.2f * cfg.GetFloat(Tuning::StartHealthEndMan, 0.1f));
        if (FC > 1) {
            // Two to four failures use 0.2, five or more use 0.05: with R = 4, D = 10 and a
            // setting of 1, health falls from 8 to 2.
            const float b = FC >= 5 ? 0.05f : 0.2f;
            return Truncate(R * D * b * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
        }
        const float b = L < 5 ? 0.7f : 1.3f;
        return Truncate(R * D * b * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
    }
    if (bought) return Truncate(F * D * 0.5f * cfg.GetFloat(Tuning::StartHealthEndMan, 0.1f));
    if (FC > 1) {
        const float b = FC < 5 ? 0.5f : 0.05f;
        return Truncate(F * D * b * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
    }
    const float b = L > cfg.GetInt(Tuning::HardLevel, 1) ? 1.3f : 0.7f;
    return Truncate(F * D * b * cfg.GetFloat(Tuning::StartHealthEndMan, 1.0f));
}

int EnemyHpManager::GetVarilHealth(bool single, int /*level*/) {
    eng::ProgressStore& prefs = eng::Prefs();
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();
    const float m = levelMultiplierRemote;
    const float F = prefs.GetFloat(Keys::FireRate, 0.0f);
    const float dc1 = static_cast<float>(prefs.GetInt(Keys::DamageCount, 0) + 1);

    // A stand-alone cylinder returns before the level rows, so neither the level number nor the
    // failures change it directly, only the factor m.
    if (single) return Truncate(m * (F * dc1 * eng::Random::Range(0.8f, 1.2f)));

    const int L = prefs.GetInt(Keys::Level, 0);
    const float RL = prefs.GetFloat(Keys::RateForLevel, 0.0f);
    if (L == cfg.GetInt(Tuning::HardLevel, 2)) {
        const int FC = prefs.GetInt(Keys::FailCount, 0);
        // Up to three failures the hardness setting applies; from the fourth on it is 0.3. With RL
        // = 4, dc1 = 2, m = 1 and the defaults, 24 * 1.6 gives 38 and 24 * 0.3 gives 7.
        const float h = FC <= 3 ? cfg.GetFloat(Tuning::SecondLevelHardness, 1.6f) : 0.3f;
        return Truncate(m * (RL * dc1 * cfg.GetFloat(Tuning::StartHealthVaril, 3.0f) * h));
    }
    if ((L & 3) == 0) return Truncate(m * (eng::Random::Range(0.8f, 1.2f) * dc1));
    // Failures are tested before Rate, so a level failed twice uses 0.5 even when Rate is set.
    if (prefs.GetInt(Keys::FailCount, 0) > 1)
        return Truncate(m * (RL * dc1 * cfg.GetFloat(Tuning::StartHealthVaril, 3.0f) * 0.5f));
    if (prefs.GetInt(Keys::Rate, 0) != 0)
        return Truncate(m * (RL * dc1 * cfg.GetFloat(Tuning::StartHealthVaril, 3.0f) * 0.6f));
    if (L > cfg.GetInt(Tuning::HardLevel, 2)) {
        // Odd levels are harder than the even ones left here, since multiples of four returned
        // above. With RL * dc1 * 3 = 24 and m = 1, they give 31 and 22.
        const float b = (L & 1) != 0 ? 1.3f : 0.95f;
        return Truncate(m * (RL * dc1 * cfg.GetFloat(Tuning::StartHealthVaril, 3.0f) * b));
    }
    return Truncate(m * (RL * dc1 * cfg.GetFloat(Tuning::StartHealthVaril, 3.0f) * 0.5f));
}

int EnemyHpManager::GetHpPaper(int enemyType) {
    eng::ProgressStore& prefs = eng::Prefs();
    const eng::RemoteSettings& cfg = _remoteConfig ? *_remoteConfig : eng::Remote();
    // The same seeding as in GetHpEnemy, needed here because a flag may ask first; a Multi of 0
    // would give it no health.
    if (prefs.GetFloat(Keys::Multi, 0.0f) == 0.0f) prefs.SetFloat(Keys::Multi, 1.0f);
    const float base = enemyType == 0 ? 10.0f : enemyType == 1 ? 16.0f : 22.0f;
    // With a setting of 1 and Multi at 1.5, kind 1 gives 16 * 1.5 = 24.
    return Truncate(cfg.GetFloat(Tuning::DoorHpCarpani, 1.0f) * base * prefs.GetFloat(Keys::Multi, 0.0f));
}

}  // namespace Tolvane::Enemy
