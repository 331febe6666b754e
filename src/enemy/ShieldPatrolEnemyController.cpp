#include "enemy/ShieldPatrolEnemyController.h"

namespace Tolvane::Enemy {

REFLECT(ShieldPatrolEnemyController, "ShieldPatrolEnemyController") {
    r.base<AbstractEnemy>();
    r.field("_finalEnemy", &ShieldPatrolEnemyController::_finalEnemy);
}

}  // namespace Tolvane::Enemy
