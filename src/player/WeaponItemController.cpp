#include "player/WeaponItemController.h"

#include "platform/particles.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(WeaponItemController, "WeaponItemController") {
    r.field("CloseItemArray", &WeaponItemController::CloseItemArray);
    r.field("_particles", &WeaponItemController::_particles);
    r.field("_effectPoss", &WeaponItemController::_effectPoss);
    r.method("OnLevelUp", &WeaponItemController::OnLevelUp);
    r.method("OnLevelDown", &WeaponItemController::OnLevelDown);
    r.method("CloseItem", &WeaponItemController::CloseItem);
    r.method("ParticleOpen", &WeaponItemController::ParticleOpen);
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
    if (_effectPoss) _particles->transform()->SetPosition(_effectPoss->position());
    _particles->Play();
}

}  // namespace Tolvane::Weapon
