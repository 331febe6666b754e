// The patrolling shield enemy. Bullets on his body reach OnHit, bullets on his closed shield
// ShieldHit; the approach cycle, the shield's own health and dying arrive with the shield
// enemies.
#pragma once

#include "enemy/AbstractEnemy.h"

namespace Tolvane::Enemy {

class ShieldPatrolEnemyController : public AbstractEnemy {
    COMPONENT(ShieldPatrolEnemyController)
public:
    bool _finalEnemy = false;
    int _shieldHealth = 0;
    bool shieldOpen = false;
    bool died = false;
    bool shieldForce = false;

    void Fire() override {}
    void Die() override {}
    void OnHit(int damage, eng::Vector3 bulletForward) override {}
    void ToggleRagdoll(bool state) override {}
    virtual void ShieldHit(int damage, eng::Vector3 bulletForward) {}
};

}  // namespace Tolvane::Enemy
