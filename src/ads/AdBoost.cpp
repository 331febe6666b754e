/*
 * Checks once at start whether the weapon offer fits this level and hides its own object if not,
 * so the click handler matters only while the panel stays active. A click logs an event and hands
 * over to AdManager, which pays the reward.
 */
#include "ads/AdBoost.h"

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/analytics.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(AdBoost, "AdBoost") {
    REFLECT_FIELDS(_weaponSpriteArray, _weaponImage);
    REFLECT_METHODS(OnClickWeapon);
}

void AdBoost::Start() {
    ProgressStore& store = Prefs();
    const int weapon = store.GetInt(Keys::PlayerWeapon, 0);
    // The bounds on weapon protect the sprite lookup below. The level test passes for 1, 4, 7 and
    // so on.
    const bool offered = Remote().GetInt(Tuning::ShopBooster, 0) == 2 && weapon < store.GetInt(Keys::NextWeapon, 0) &&
                         weapon >= 0 && weapon < static_cast<int>(_weaponSpriteArray.size()) &&
                         store.GetInt(Keys::Level, 0) % 3 == 1;
    if (!offered) {
        gameObject()->SetActive(false);
        return;
    }
    if (_weaponImage) _weaponImage->sprite = _weaponSpriteArray[static_cast<size_t>(weapon)];
}

void AdBoost::OnClickWeapon() {
    AnalyticsService().Event("next_weapon_in_game_rw", Prefs().GetInt(Keys::Level, 0));
    if (AdManager::Instance) AdManager::Instance->CallRewarded(RewardedPlacement::NextWeaponInGame);
}

}  // namespace Tolvane::UI
