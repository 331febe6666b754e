#include "enemy/ScoutTowerController.h"

namespace Tolvane::Enemy {

REFLECT(ScoutTowerController, "ScoutTowerController") {
    r.method("OnHit", &ScoutTowerController::OnHit);
    r.method("ExploidTower", &ScoutTowerController::ExploidTower);
}

}  // namespace Tolvane::Enemy
