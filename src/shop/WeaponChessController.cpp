/*
 * Leaves at most one chest of the level active, decided once in Start from a remote switch that
 * counts as off when unset.
 */
#include "shop/WeaponChessController.h"

#include "boot/tuning_keys.h"
#include "platform/remote.h"
#include "platform/services.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(WeaponChessController, "WeaponChessController") { REFLECT_FIELDS(_chess); }

void WeaponChessController::Start() {
    chestOn = Remote().GetBool(Tuning::ChestOn, false);
    for (const auto& c : _chess)
        if (c) c->SetActive(false);
    if (!chestOn || _chess.empty()) return;
    // The pick is used directly as an index, so the range has to end below the size.
    const int pick = Random::Range(0, static_cast<int>(_chess.size()));
    if (GameObject* c = _chess[static_cast<size_t>(pick)].get()) c->SetActive(true);
}

}  // namespace Tolvane::Weapon
