#include "enemy/ShieldControl.h"

#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"

namespace Tolvane::Enemy {

REFLECT(ShieldControl, "ShieldControl") {
    REFLECT_FIELDS(BreakShield, _parentEnemy, _parentPatrolEnemy);
}

}  // namespace Tolvane::Enemy
