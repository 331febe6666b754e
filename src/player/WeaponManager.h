// The soldier's weapons: the fire delay of the current tier. The tier table and its models
// arrive with the weapon levels; until then the delay is the soldier's base interval.
#pragma once

#include "platform/component.h"

namespace Tolvane::Player {

class WeaponManager : public eng::Component {
    COMPONENT(WeaponManager)
public:
    float fireDelay = 0.0f;
    void AdjustFireDelay() {}
};

}  // namespace Tolvane::Player
