// The soldier's fire delay: a value per gun tier and attachment step, shortened by the fire-rate
// upgrades ("RateCount") and a remote correction ("FireRate"). The soldier starts his first
// shot timer at it, so better guns and upgrades shoot sooner at the start of a run.
#pragma once

#include "platform/component.h"

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Weapon {

class WeaponManager : public eng::Component {
    COMPONENT(WeaponManager)
public:
    eng::Ref<Player::PlayerController> _playerController;  // scene (the soldier on this object when unset)
    float fireDelay = 0.0f;                                // seconds

    // The delay of the soldier's current (tier, item), then the upgrade and remote corrections.
    void AdjustFireDelay();

    // The table value of (tier, item); false for the combinations that keep the previous delay.
    static bool TableDelay(int tier, int item, float& delay);
};

}  // namespace Tolvane::Weapon
