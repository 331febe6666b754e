// Sits on a riot shield (collider tagged "Kalkan"). A bullet that hits a shield still held
// hurts its owner through _parentEnemy or _parentPatrolEnemy; once BreakShield is set the
// shield has been thrown off and bullets pass it.
//
// Both shield kinds hold and throw their shield through it: held, its own collider takes the
// hits and it is no part of the owner's ragdoll; thrown, it leaves his hands where it is and
// tumbles away as debris, shot to pieces (_brokenShield instead of _wholeShield) when it was
// broken by bullets.
#pragma once

#include "enemy/enemy_body.h"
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
    eng::Ref<eng::GameObject> _wholeShield;   // the shield as carried
    eng::Ref<eng::GameObject> _brokenShield;  // the same shot to pieces, hidden until it breaks

    // In its owner's hands: its collider on, its body and collider out of his ragdoll lists.
    void Hold(Body::Bodies& ragdollBodies, Body::Colliders& ragdollColliders);
    // Thrown off, once: detached where it is, on the debris layer, gravity on, `impulse` and a
    // random spin of up to (20, 10, 20); `broken` shows it in pieces. False when it was already.
    bool Throw(const eng::Vector3& impulse, bool broken, Body::Bodies& ragdollBodies);
    bool thrown() const { return thrown_; }

    // The control on an enemy's shield object, or null.
    static ShieldControl* Of(const eng::Ref<eng::GameObject>& shield) {
        return shield ? shield->GetComponent<ShieldControl>() : nullptr;
    }

private:
    bool thrown_ = false;
};

}  // namespace Tolvane::Enemy
