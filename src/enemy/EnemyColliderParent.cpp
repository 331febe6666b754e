/*
 * Exposes the limb's enemy reference to reflection and adds no behaviour.
 */
#include "enemy/EnemyColliderParent.h"

#include "enemy/AbstractEnemy.h"

namespace Tolvane::Enemy {

REFLECT(EnemyColliderParent, "EnemyColliderParent") {
    REFLECT_FIELDS(_boneAbstractParent);
}

}  // namespace Tolvane::Enemy
