// The enemy that slides in on a rope. The soldier's knife volume in front of him checks his
// health; arriving, firing and dying arrive with the rope enemies.
#pragma once

#include "enemy/AbstractEnemy.h"

namespace Tolvane::Enemy {

class RopeEnemyController : public AbstractEnemy {
    COMPONENT(RopeEnemyController)
public:
    bool _finalEnemy = false;
    bool finishGame = false;  // the level is won when this enemy dies
    bool died = false;

    void Fire() override {}
    void Die() override {}
    void OnHit(int damage, eng::Vector3 bulletForward) override {}
    void ToggleRagdoll(bool state) override {}
};

}  // namespace Tolvane::Enemy
