// The weapon holder inside a cylinder ("SilindirWeapon"). It turns slowly while it waits in its
// cylinder; released by a burst it flies to the soldier, and collecting it gives him
// _levelUpCount upgrade steps in skin _skinCount.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class SilindirWeaponController : public eng::Component {
    COMPONENT(SilindirWeaponController)
public:
    int _levelUpCount = 0;
    int _skinCount = 0;
    bool _turnable = true;

    void Update() override;

    static constexpr float kTurnDegreesPerSecond = -25.0f;
};

}  // namespace Tolvane::Barrier
