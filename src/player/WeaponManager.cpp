#include "player/WeaponManager.h"

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(WeaponManager, "WeaponManager") {
    REFLECT_FIELDS(_playerController, fireDelay);
}

namespace {
// Delay by item 0..4 for the first seven tiers; a negative entry keeps the previous value.
// From tier 7 on every item of every gun fires at 0.03 s.
constexpr float kKeep = -1.0f;
constexpr float kDelays[7][5] = {
    {0.25f, 0.25f, 0.25f, 0.2f, kKeep},         // glock
    {0.15f, 0.12f, 0.11f, 0.1f, 0.1f},          // mp5
    {0.09f, 0.09f, 0.07f, 0.06f, kKeep},        // smg1
    {0.05f, 0.045f, 0.045f, 0.045f, 0.042f},    // p90
    {0.042f, 0.041f, 0.04f, 0.04f, 0.04f},      // m7
    {0.039f, 0.039f, 0.039f, 0.039f, 0.035f},   // ak47
    {0.034f, 0.033f, 0.032f, 0.031f, 0.03f},    // aug
};
constexpr float kLateTierDelay = 0.03f;
}  // namespace

bool WeaponManager::TableDelay(int tier, int item, float& delay) {
    if (item < 0 || item > 4 || tier < 0 || tier > Player::PlayerController::kTopTier) return false;
    const float d = tier < 7 ? kDelays[tier][item] : kLateTierDelay;
    if (d < 0.0f) return false;
    delay = d;
    return true;
}

void WeaponManager::AdjustFireDelay() {
    if (!_playerController) _playerController = GetComponent<Player::PlayerController>();
    if (!_playerController) _playerController = GetComponentInParent<Player::PlayerController>();
    if (_playerController) TableDelay(_playerController->WeaponLevel, _playerController->WeaponItemLevel, fireDelay);
    fireDelay -= 0.0004f * static_cast<float>(Prefs().GetInt(Keys::RateCount, 0)) +
                 0.001f * Remote().GetFloat(Tuning::FireRate, 1.0f);
}

}  // namespace Tolvane::Weapon
