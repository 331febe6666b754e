// The standing shield enemy. Bullets on his body or his shield reach OnHit; firing, the shield
// drop and dying arrive with the shield enemies.
#pragma once

#include "enemy/AbstractEnemy.h"

namespace Tolvane::Enemy {

class ShieldEnemyController : public AbstractEnemy {
    COMPONENT(ShieldEnemyController)
public:
    bool _finalEnemy = false;
    bool died = false;
    bool shieldForce = false;

    void Fire() override {}
    void Die() override {}
    void OnHit(int damage, eng::Vector3 bulletForward) override {}
    void ToggleRagdoll(bool state) override {}
};

}  // namespace Tolvane::Enemy
