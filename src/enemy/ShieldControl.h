// Sits on a riot shield (collider tagged "Kalkan"). A bullet that hits a shield still held
// hurts its owner through _parentEnemy or _parentPatrolEnemy; once BreakShield is set the
// shield has been thrown off and bullets pass it.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {

class ShieldEnemyController;
class ShieldPatrolEnemyController;

class ShieldControl : public eng::Component {
    COMPONENT(ShieldControl)
public:
    bool BreakShield = false;
    eng::Ref<ShieldEnemyController> _parentEnemy;
    eng::Ref<ShieldPatrolEnemyController> _parentPatrolEnemy;
};

}  // namespace Tolvane::Enemy
