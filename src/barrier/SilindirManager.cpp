/*
 * Fills in missing progress values, then gives a row of cylinders its health and its weapons.
 * Awake seeds the store, and Start reads it to decide between a bonus row, hand-set health and
 * dealt health. Health must be dealt before AdjustSilindirWeapon runs, because that method ranks
 * the cylinders by it. The bonus flag is set first, since both getHealth and AdjustSilindirWeapon
 * branch on it.
 */
#include "barrier/SilindirManager.h"

#include <algorithm>
#include <string>

#include "barrier/SilindirController.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/material.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "shop/SkinButton.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(SilindirManager, "SilindirManager") {
    REFLECT_FIELDS(_varilArray, elleVaril, healths, elle, midVarilHealth, otherVarilHealthMultipliers, mainVaril,
        bonus, Line, paralar);
}

namespace {

int Trunc(float v) { return Enemy::EnemyHpManager::Truncate(v); }

// Sets the cylinder's bonus flag in every case. The gold look is applied only if the material
// loads and a mesh is found under _normalSilindir.
void Gold(SilindirController* c) {
    c->bonus = true;
    if (auto gold = Material::Load(SilindirManager::kGoldMaterial))
        if (auto* mesh = c->_normalSilindir ? c->_normalSilindir->gameObject()->GetComponentInChildren<MeshRenderer>(true)
                                            : nullptr)
            mesh->sharedMaterial = gold;
}

}  // namespace

// Zero counts as "not stored yet", so saved values are kept and only gaps are filled. Both rates
// start from the same remote value, with 4 as the fallback.
void SilindirManager::Awake() {
    ProgressStore& store = Prefs();
    if (store.GetFloat(Keys::RateForLevel) == 0.0f)
        store.SetFloat(Keys::RateForLevel, Remote().GetFloat(Tuning::StartFireRate, 4.0f));
    if (store.GetInt(Keys::DamageCount) == 0) store.SetInt(Keys::DamageCount, 1);
    if (store.GetInt(Keys::Level) == 0) store.SetInt(Keys::Level, 1);
    if (store.GetFloat(Keys::FireRate) == 0.0f) store.SetFloat(Keys::FireRate, Remote().GetFloat(Tuning::StartFireRate, 4.0f));
}

void SilindirManager::Start() {
    if (auto* ui = Manager::UIManager::Instance.get()) _skinButtonArray = ui->_skinButtonArray;
    for (const auto& c : _varilArray)
        if (c) c->_silindirManager = this;

    const int level = Prefs().GetInt(Keys::Level);
    // Levels 4, 8, 12 and so on are bonus levels. Zero needs its own test because 0 % 4 is also 0.
    if (level % 4 == 0 && level != 0) {
        bonus = true;
        for (const auto& p : paralar)
            if (p) p->SetActive(true);
        for (const auto& c : _varilArray)
            if (c) c->bonus = true;
    } else {
        for (const auto& p : paralar)
            if (p) p->SetActive(false);
    }

    if (elle && Prefs().GetInt(Keys::Level, 1) == 1) {
        const float F = Prefs().GetFloat(Keys::FireRate, 4.0f);
        const int DC = Prefs().GetInt(Keys::DamageCount, 1);
        const float m = Enemy::EnemyHpManager::Instance ? Enemy::EnemyHpManager::Instance->levelMultiplierRemote : 1.0f;
        // Stops at the shorter of the two lists, so a cylinder without a factor keeps the health
        // it had.
        for (size_t i = 0; i < elleVaril.size() && i < healths.size(); ++i) {
            SilindirController* c = elleVaril[i].get();
            if (!c) continue;
            // Each cylinder draws its own random spread. With rate 4, damage count 1, a draw of
            // 1.0 and multiplier 1, the base is 4 * 2 = 8, and a factor of 3 gives health 24.
            c->_health = healths[i] * Trunc(F * static_cast<float>(DC + 1) * Random::Range(0.8f, 1.2f) * m);
            c->ShowHealth();
        }
    } else {
        midVarilHealth = MiddleHealth();
        getHealth();
    }
    AdjustSilindirWeapon();
}

int SilindirManager::MiddleHealth() const {
    auto* hp = Enemy::EnemyHpManager::Instance.get();
    const int base = hp ? hp->GetVarilHealth(false, Prefs().GetInt(Keys::Level)) : 0;
    return Trunc((Line * kLineGrowth + 1.0f) * static_cast<float>(base));
}

// Draws cylinders at random and removes each from _varilArray once served, so none is dealt twice.
// The copies taken here are what restores both lists at the end.
void SilindirManager::getHealth() {
    otherVarilHealthMultipliersStart = otherVarilHealthMultipliers;
    varilArrayStart = _varilArray;
    const int DC = Prefs().GetInt(Keys::DamageCount, 1);
    // This figure is only logged; the health dealt below comes from MiddleHealth.
    Log::Write("midvarilhealth_" +
               std::to_string(Trunc(Prefs().GetFloat(Keys::RateForLevel) * static_cast<float>(DC + 1) *
                                    Remote().GetFloat(Tuning::StartHealthVaril, 3.0f) * 0.5f)));
    midVarilHealth = MiddleHealth();
    if (midVarilHealth == 0) midVarilHealth = 5;

    if (!_varilArray.empty()) {
        const int pick = Random::Range(0, static_cast<int>(_varilArray.size()));
        SilindirController* main = _varilArray[static_cast<size_t>(pick)].get();
        if (main) {
            if (bonus) {
                // A bonus row's main cylinder gets a tenth of the middle value: 84 gives 8. Below
                // 10 the integer division gives 0, so a random value around 5 takes its place.
                main->_health = midVarilHealth / 10;
                if (main->_health == 0) main->_health = Trunc(Random::Range(0.8f, 1.2f) * 5.0f);
                Gold(main);
            } else {
                main->_health = midVarilHealth;
            }
            mainVaril = main->gameObject();
            main->ShowHealth();
        }
        // The main cylinder leaves the row even when its reference is null, so the loop below sees
        // only the others and their count matches one multiplier each.
        _varilArray.erase(_varilArray.begin() + pick);
    }

    const size_t n = _varilArray.size();
    // The count is fixed beforehand because the row shrinks by one each round, and the loop ends
    // with _varilArray empty.
    for (size_t k = 0; k < n && !_varilArray.empty(); ++k) {
        const int h = Random::Range(0, static_cast<int>(_varilArray.size()));
        SilindirController* c = _varilArray[static_cast<size_t>(h)].get();
        // Rows are built with a multiplier for every cylinder but the main one.
        const float factor = h < static_cast<int>(otherVarilHealthMultipliers.size())
                                 ? otherVarilHealthMultipliers[static_cast<size_t>(h)]
                                 : 1.0f;
        if (c) {
            if (bonus) {
                // Bonus health ignores the multiplier and the middle value: with damage count 1 it
                // lies between about 3 and 6.
                c->_health = Trunc(Random::Range(1.5f, 3.0f) * static_cast<float>(DC + 1));
                Gold(c);
            } else {
                // With factor 1.5 and middle value 40 the result lies between about 54 and 66. A
                // negative result is replaced by a value around 5.
                c->_health = Trunc(factor * Random::Range(0.9f, 1.1f) * static_cast<float>(midVarilHealth));
                if (c->_health < 0) c->_health = Trunc(Random::Range(0.8f, 1.2f) * 5.0f);
            }
            c->ShowHealth();
        }
        _varilArray.erase(_varilArray.begin() + h);
        // The used multiplier goes out together with its cylinder, which keeps the two lists in
        // step for the next draw. It is found by value, so among equal multipliers the first one
        // goes.
        auto it = std::find(otherVarilHealthMultipliers.begin(), otherVarilHealthMultipliers.end(), factor);
        if (it != otherVarilHealthMultipliers.end()) otherVarilHealthMultipliers.erase(it);
    }

    otherVarilHealthMultipliers.insert(otherVarilHealthMultipliers.end(), otherVarilHealthMultipliersStart.begin(),
                                       otherVarilHealthMultipliersStart.end());
    // The loop has emptied the row, so appending the copy brings back the scene order that
    // AdjustSilindirWeapon then sorts.
    _varilArray.insert(_varilArray.end(), varilArrayStart.begin(), varilArrayStart.end());
    otherVarilHealthMultipliersStart.clear();
    varilArrayStart.clear();
}

void SilindirManager::AdjustSilindirWeapon() {
    // A null entry counts as health 0, so the sort can run over gaps in the row.
    auto health = [](const Ref<SilindirController>& c) { return c ? c->_health : 0; };
    // Lowest first, by swapping each later entry that is strictly lower into place.
    for (size_t i = 0; i + 1 < _varilArray.size(); ++i)
        for (size_t j = i; j < _varilArray.size(); ++j)
            if (health(_varilArray[j]) < health(_varilArray[i])) std::swap(_varilArray[i], _varilArray[j]);
    // A bonus row stops here and stays sorted weakest first; the reversal below applies only to
    // rows with weapons.
    if (bonus) return;

    const int level = Prefs().GetInt(Keys::Level, 1);
    std::reverse(_varilArray.begin(), _varilArray.end());  // strongest first
    // Places are indices into the strongest-first order. With healths 50, 40, 30, 20, 10 and the
    // fallback places 0, 2, 3, the weapons go to 50, 30 and 20.
    int places[3] = {Remote().GetInt(Tuning::SilindirFirstWeapon, 0), Remote().GetInt(Tuning::SilindirSecondWeapon, 2),
                     Remote().GetInt(Tuning::SilindirLastWeapon, 3)};
    if (level == 1 || level == 2) {
        const bool easier = Remote().GetBool(level == 1 ? Tuning::Level1Kolaylastir : Tuning::Level2Kolaylastir, true);
        if (easier) {
            // The two strongest cylinders are switched off, so the places move to 2, 3 and 4. In a
            // row of 50, 40, 30, 20, 10 the weapons then go to 30, 20 and 10.
            for (size_t i = 0; i < 2 && i < _varilArray.size(); ++i)
                if (_varilArray[i]) _varilArray[i]->gameObject()->SetActive(false);
            places[0] = 2;
            places[1] = 3;
            places[2] = 4;
        }
    }
    struct Placement {
        int steps;
        bool effect, skin;
    };
    // Entry k belongs to places[k], so the order of both arrays has to match.
    constexpr Placement kPlacements[3] = {{7, true, true}, {5, false, true}, {3, false, false}};
    for (int k = 0; k < 3; ++k) {
        const int at = places[k];
        // Places can come from remote settings and the row may be short, so a place that has no
        // cylinder loses its weapon while the others are still served.
        if (at < 0 || at >= static_cast<int>(_varilArray.size()) || !_varilArray[static_cast<size_t>(at)]) {
            Log::Write("cylinder row: no cylinder at weapon place " + std::to_string(at));
            continue;
        }
        _varilArray[static_cast<size_t>(at)]->OpenWeapon(kPlacements[k].steps, kPlacements[k].effect, kPlacements[k].skin);
    }
}

}  // namespace Tolvane::Barrier
