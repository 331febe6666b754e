// A weapon released by a burst cylinder ("SilindirWeapon"): collecting it gives the soldier
// _levelUpCount upgrade steps in skin _skinCount. Its flight to the soldier arrives with the
// cylinder gates.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class SilindirWeaponController : public eng::Component {
    COMPONENT(SilindirWeaponController)
public:
    int _levelUpCount = 0;
    int _skinCount = 0;
    bool _turnable = true;
};

}  // namespace Tolvane::Barrier
