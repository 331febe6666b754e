/*
 * Scene events drive one gun part through handlers exposed by name: two toggle the objects it
 * replaces, one hides the part and one fires its burst.
 */
#include "player/WeaponItemController.h"

#include "platform/particles.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(WeaponItemController, "WeaponItemController") {
    REFLECT_FIELDS(CloseItemArray, _particles, _effectPoss);
    REFLECT_METHODS(OnLevelUp, OnLevelDown, CloseItem, ParticleOpen);
}

void WeaponItemController::OnLevelUp() {
    for (const auto& o : CloseItemArray)
        if (o) o->SetActive(false);
}

void WeaponItemController::OnLevelDown() {
    for (const auto& o : CloseItemArray)
        if (o) o->SetActive(true);
}

void WeaponItemController::CloseItem() { gameObject()->SetActive(false); }

void WeaponItemController::ParticleOpen() {
    if (!_particles) return;
    // Placed before Play so the burst starts at the marker; without one it plays where it stands.
    if (_effectPoss) _particles->transform()->SetPosition(_effectPoss->position());
    _particles->Play();
}

}  // namespace Tolvane::Weapon
