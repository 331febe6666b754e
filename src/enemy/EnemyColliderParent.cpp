#include "enemy/EnemyColliderParent.h"

#include "enemy/AbstractEnemy.h"

namespace Tolvane::Enemy {

REFLECT(EnemyColliderParent, "EnemyColliderParent") {
    r.field("_boneAbstractParent", &EnemyColliderParent::_boneAbstractParent);
}

}  // namespace Tolvane::Enemy
