// The trench enemy: hides behind cover and, once the soldier is within 40 m, leans out to his
// right, his left or alternately (Yon), fires heavy bullets for a second and ducks back. One
// side's cycle lasts 3.8 s; his health bar shows only while he leans out.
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

class TrenchEnemyController : public AbstractEnemy {
    COMPONENT(TrenchEnemyController)
public:
    enum class Yon : int32_t { Right = 0, Double = 1, Left = 2 };

    Yon _yon = Yon::Right;
    eng::Ref<eng::GameObject> _mainBone;
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;
    eng::Ref<eng::Collider> _dummyColl, _meshColider;
    eng::Ref<eng::Animator> _anim;  // his own object's, taken when created
    eng::Ref<eng::GameObject> _healthUI;
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;
    eng::Ref<eng::GameObject> _standingShadow;
    bool _finalEnemy = false;
    eng::Ref<Player::PlayerController> _playerController;
    float leftX = 0.0f, rightX = 0.0f;  // local x of the lean-out positions (his right, his left)
    bool died = false;
    bool shoting = false;  // the firing window is open
    bool started = false;  // the lean pattern has begun
    eng::Ref<Manager::ObjectPooling> _objectPooling;

    static constexpr float kStartDistance = 40.0f;
    static constexpr float kFireReadyTrench = 0.6f;  // at most a shot every 61 frames
    static constexpr float kBackX = 1.0f;            // where the right pattern hides again
    static constexpr float kBackXBetween = 0.7f;     // where the left and the alternating ones hide

    void Awake() override;
    void Start() override;
    void Update() override;

    void Fire() override;
    void Die() override;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    void ToggleRagdoll(bool state) override;
    void FireTimeControl() override;

private:
    eng::Routine LeanPattern();
    eng::RoutineHandle pattern_;
    int fullHealth_ = 0;
};

}  // namespace Tolvane::Enemy
