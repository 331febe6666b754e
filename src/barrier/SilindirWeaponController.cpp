/*
 * Turns its object around the up axis each frame for as long as _turnable is true.
 */
#include "barrier/SilindirWeaponController.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(SilindirWeaponController, "SilindirWeaponController") {
    REFLECT_FIELDS(_levelUpCount, _skinCount, _turnable);
}

void SilindirWeaponController::Update() {
    if (!_turnable) return;
    Transform* t = transform();
    // Scaling by deltaTime keeps the speed independent of the frame rate: a 0.02 s frame turns it
    // by -0.5 degrees.
    t->SetRotation(Quaternion::AngleAxis(kTurnDegreesPerSecond * Time::deltaTime, Vector3::up()) * t->rotation());
}

}  // namespace Tolvane::Barrier
