#include "barrier/SilindirWeaponController.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(SilindirWeaponController, "SilindirWeaponController") {
    r.field("_levelUpCount", &SilindirWeaponController::_levelUpCount);
    r.field("_skinCount", &SilindirWeaponController::_skinCount);
    r.field("_turnable", &SilindirWeaponController::_turnable);
}

void SilindirWeaponController::Update() {
    if (!_turnable) return;
    Transform* t = transform();
    t->SetRotation(Quaternion::AngleAxis(kTurnDegreesPerSecond * Time::deltaTime, Vector3::up()) * t->rotation());
}

}  // namespace Tolvane::Barrier
