// Sits on an enemy's limb hit colliders (tagged "EnemyAir"), which lie deeper in the body than
// the "Enemy" colliders whose direct parent carries the enemy. A bullet that hits such a limb
// delivers the hit to _boneAbstractParent.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {

class AbstractEnemy;

class EnemyColliderParent : public eng::Component {
    COMPONENT(EnemyColliderParent)
public:
    eng::Ref<AbstractEnemy> _boneAbstractParent;
};

}  // namespace Tolvane::Enemy
