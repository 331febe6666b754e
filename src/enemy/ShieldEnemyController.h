// The standing shield enemy: stands behind his riot shield and, while the soldier is within
// 30 m (in front or behind), fires in bursts: the "Fire" phase flips every 101 frames and a
// firing phase sends a shot every 20 frames along his own facing. Hits on the body or on the
// shield count against his health; at a fifth of his full health he throws the shield away.
#pragma once

#include <vector>

#include "enemy/AbstractEnemy.h"

namespace eng {
class Animator;
class Collider;
class Image;
class Rigidbody;
class Text;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}
namespace Tolvane::Manager {
class ObjectPooling;
}

namespace Tolvane::Enemy {

class ShieldEnemyController : public AbstractEnemy {
    COMPONENT(ShieldEnemyController)
public:
    eng::Ref<eng::GameObject> _mainBone;  // root bone; its descendants form the ragdoll
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;  // without the shield's own body
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;  // without the shield's collider
    eng::Ref<eng::Collider> _dummyColl, _meshColider;  // standing hit colliders
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::GameObject> _healthUI;
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;            // the bar's fill: health / full health
    eng::Ref<eng::GameObject> _standingShadow;   // blob shadow, off once he falls
    bool _finalEnemy = false;
    eng::Ref<eng::GameObject> _enemyShield;  // the shield: body, collider, ShieldControl
    eng::Ref<Player::PlayerController> _playerController;
    float _animTime = 0.0f;  // phase accumulator of the bursts
    bool died = false;
    bool shieldForce = false;  // the shield has been thrown
    bool shoting = false;      // in a firing phase
    eng::Ref<Manager::ObjectPooling> _objectPooling;
    bool _playerWasted = false;  // the soldier is within kFireDistance
    bool _healthUIActive = false;

    static constexpr float kFireDistance = 30.0f;
    static constexpr float kHealthBarDistance = 40.0f;
    static constexpr float kPhaseStep = 0.01f;  // per frame; a phase ends at 1 (101 frames)

    void Start() override;
    void Update() override;

    void Fire() override;
    void Die() override;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    void ToggleRagdoll(bool state) override;
    void ThrowShield();

private:
    int fullHealth_ = 0;
};

}  // namespace Tolvane::Enemy
