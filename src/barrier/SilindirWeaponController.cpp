#include "barrier/SilindirWeaponController.h"

namespace Tolvane::Barrier {

REFLECT(SilindirWeaponController, "SilindirWeaponController") {
    r.field("_levelUpCount", &SilindirWeaponController::_levelUpCount);
    r.field("_skinCount", &SilindirWeaponController::_skinCount);
    r.field("_turnable", &SilindirWeaponController::_turnable);
}

}  // namespace Tolvane::Barrier
