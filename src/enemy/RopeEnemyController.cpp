#include "enemy/RopeEnemyController.h"

namespace Tolvane::Enemy {

REFLECT(RopeEnemyController, "RopeEnemyController") {
    r.base<AbstractEnemy>();
    r.field("_finalEnemy", &RopeEnemyController::_finalEnemy);
    r.field("finishGame", &RopeEnemyController::finishGame);
}

}  // namespace Tolvane::Enemy
