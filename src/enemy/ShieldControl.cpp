#include "enemy/ShieldControl.h"

#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"

namespace Tolvane::Enemy {

REFLECT(ShieldControl, "ShieldControl") {
    r.field("BreakShield", &ShieldControl::BreakShield);
    r.field("_parentEnemy", &ShieldControl::_parentEnemy);
    r.field("_parentPatrolEnemy", &ShieldControl::_parentPatrolEnemy);
}

}  // namespace Tolvane::Enemy
