// The patrolling shield enemy. From 40 m he advances on the soldier in a repeating 2.3 s
// cycle: shield closed, three metres forward, shield open, two shots. While closed, the shield
// has its own health (four fifths of his total) and takes the bullets; once that is gone it
// flies off and bullets pass it. His body has the remaining fifth.
#pragma once

#include <vector>

#include "enemy/AbstractEnemy.h"
#include "platform/routine.h"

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

class ShieldPatrolEnemyController : public AbstractEnemy {
    COMPONENT(ShieldPatrolEnemyController)
public:
    eng::Ref<eng::GameObject> _mainBone;
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;
    eng::Ref<eng::Collider> _dummyColl, _meshColider;
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::GameObject> _healthUI;
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;
    eng::Ref<eng::GameObject> _standingShadow;
    bool _finalEnemy = false;
    eng::Ref<eng::GameObject> _enemyShield;
    eng::Ref<Player::PlayerController> _playerController;
    float _animTime = 0.0f;
    bool died = false;
    bool shieldForce = false;  // the shield has been thrown
    eng::Ref<Manager::ObjectPooling> _objectPooling;
    bool _healthUIActive = false;
    int _shieldHealth = 0;
    bool shieldOpen = false;  // lowered: he is firing, hits on the shield are body hits
    bool running = false;     // the approach cycle has started
    eng::Vector3 _bulletForward;

    static constexpr float kStartDistance = 40.0f;
    static constexpr float kStepLength = 3.0f;  // metres per cycle

    void Start() override;
    void Update() override;

    void Fire() override;
    void Die() override;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    void ToggleRagdoll(bool state) override;
    // Adds 0.01 while below 1; his shots come from the approach cycle alone.
    void FireTimeControl() override;
    virtual void ShieldHit(int damage, eng::Vector3 bulletForward);
    void ThrowShield();

private:
    eng::Routine ApproachCycle();
    void EndCycle();
    void ShowSum();
    eng::RoutineHandle cycle_;
    int fullHealth_ = 0;
};

}  // namespace Tolvane::Enemy
