#include "enemy/ShieldEnemyController.h"

namespace Tolvane::Enemy {

REFLECT(ShieldEnemyController, "ShieldEnemyController") {
    r.base<AbstractEnemy>();
    r.field("_finalEnemy", &ShieldEnemyController::_finalEnemy);
}

}  // namespace Tolvane::Enemy
