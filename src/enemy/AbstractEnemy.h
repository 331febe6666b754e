// The base of every enemy kind: its kind, health, weapon, fire cadence and muzzle flash, and
// the operations bullets, barrels and the final stage call on any enemy.
//
// Fire, Die, OnHit and ToggleRagdoll belong to each kind. FireTimeControl (the per-frame fire
// cadence step) and ThrowWeapon (drop the weapon as a physics body) have common bodies that a
// kind may replace.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Enemy {

enum class EnemyType : int32_t { Boss = 0, Mafia = 1, Kalkanli = 2, Kaskli = 3, Zirhli = 4, Haraketli = 5 };

class AbstractEnemy : public eng::Component {
    COMPONENT(AbstractEnemy)
public:
    EnemyType _enemyType = EnemyType::Mafia;
    int _health = 0;                          // current health
    eng::Ref<eng::GameObject> _enemyWeapon;   // the weapon in the hands, thrown away at death
    float _fireTime = 0.0f;                   // fire cadence accumulator, see FireTimeControl
    eng::Ref<eng::ParticleSystem> _enemyFireParticle;  // muzzle flash; bullets leave from here

    // Full cadence value: the enemy may fire once the accumulator reaches it.
    static constexpr float kFireReady = 0.2f;
    // Added per frame (not per second): from 0 the enemy is ready again after 20 frames.
    static constexpr float kFireStep = 0.01f;

    virtual void Fire() = 0;
    virtual void Die() = 0;
    // A bullet (or the knife) hit this enemy for `damage`; `bulletForward` is the bullet's
    // flight direction, used to fling the body when the hit kills.
    virtual void OnHit(int damage, eng::Vector3 bulletForward) = 0;
    virtual void ToggleRagdoll(bool state) = 0;
    // One frame of the fire cadence: below kFireReady the accumulator grows by kFireStep.
    virtual void FireTimeControl();
    // Detaches _enemyWeapon (keeping its world pose), hands it to gravity and nudges it away.
    virtual void ThrowWeapon();
};

}  // namespace Tolvane::Enemy
