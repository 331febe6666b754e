/*
 * Keeps a shield apart from its enemy's ragdoll while it is carried, and turns it into loose
 * debris once when it is thrown. Both methods take the shield's own body out of the caller's
 * ragdoll list, so code that walks that list no longer touches it.
 */
#include "enemy/ShieldControl.h"

#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/services.h"

namespace Tolvane::Enemy {

REFLECT(ShieldControl, "ShieldControl") { REFLECT_FIELDS(BreakShield, _parentEnemy, _parentPatrolEnemy, _wholeShield, _brokenShield); }

void ShieldControl::Hold(Body::Bodies& ragdollBodies, Body::Colliders& ragdollColliders) {
    auto* collider = GetComponent<eng::Collider>();
    // The shield's collider stays on while it is held, whatever the ragdoll setup did to it
    // before.
    if (collider) collider->SetEnabled(true);
    Body::Remove(ragdollBodies, static_cast<const eng::Rigidbody*>(GetComponent<eng::Rigidbody>()));
    Body::Remove(ragdollColliders, static_cast<const eng::Collider*>(collider));
}

// It falls as debris: on the enemy layer it would drop through the road.
bool ShieldControl::Throw(const eng::Vector3& impulse, bool broken, Body::Bodies& ragdollBodies) {
    // A second call changes nothing and returns false, so the caller can tell whether this throw
    // was the one that counted.
    if (thrown_) return false;
    thrown_ = true;
    transform()->SetParent(nullptr, true);
    gameObject()->layer = eng::Layers::NameToLayer("Debris");
    if (broken) {
        Body::SetActive(_wholeShield, false);
        Body::SetActive(_brokenShield, true);
    }
    if (auto* collider = GetComponent<eng::Collider>()) collider->SetEnabled(true);
    if (auto* body = GetComponent<eng::Rigidbody>()) {
        body->useGravity = true;
        // Freed before the impulse and torque, which are meant for a body that physics moves.
        body->isKinematic = false;
        body->AddForce(impulse, eng::ForceMode::Impulse);
        // Braces: the three draws happen in this order with every compiler.
        body->AddTorque(eng::Vector3{eng::Random::Range(-20.0f, 20.0f), eng::Random::Range(-10.0f, 10.0f),
                                     eng::Random::Range(-20.0f, 20.0f)},
                        eng::ForceMode::Impulse);
        Body::Remove(ragdollBodies, static_cast<const eng::Rigidbody*>(body));
    }
    return true;
}

}  // namespace Tolvane::Enemy
