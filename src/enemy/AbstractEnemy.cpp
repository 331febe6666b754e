/*
 * Gives enemies a fire timer that counts up in fixed steps and a weapon drop that hands the held
 * weapon over to physics.
 */
#include "enemy/AbstractEnemy.h"

#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"

namespace Tolvane::Enemy {

REFLECT_ENUM(EnemyType, {{"Boss", 0}, {"Mafia", 1}, {"Kalkanli", 2}, {"Kaskli", 3}, {"Zirhli", 4}, {"Haraketli", 5}});

REFLECT(AbstractEnemy, "AbstractEnemy") {
    REFLECT_FIELDS(_enemyType, _health, _enemyWeapon, _fireTime, _enemyFireParticle);
    REFLECT_METHODS(FireTimeControl, ThrowWeapon);
}

void AbstractEnemy::FireTimeControl() {
    // The test comes before the addition, so the last step may end above kFireReady; after that
    // the value holds until something lowers it.
    if (_fireTime < kFireReady) _fireTime += kFireStep;
}

void AbstractEnemy::ThrowWeapon() {
    eng::GameObject* weapon = _enemyWeapon.get();
    if (!weapon) return;
    weapon->transform()->SetParent(nullptr, true);
    if (auto* body = weapon->GetComponent<eng::Rigidbody>()) {
        body->useGravity = true;
        // A kinematic body ignores forces, so this must come before the push, which goes left or
        // right and up, with no z part.
        body->isKinematic = false;
        // Braces: the two draws happen in this order with every compiler.
        body->AddForce(eng::Vector3{eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(0.0f, 1.0f), 0.0f});
    }
}

}  // namespace Tolvane::Enemy
