// The rope enemy: waits off to the side of the track; once the soldier is within 40 m his rope
// appears, he slides in along it (GelisYonu: from the left, the right, or already in place),
// climbs onto his post and fires every 26 frames without pause. One placed with finishGame
// ends the level in a win when he dies. The soldier's knife volume before him checks his health.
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

class RopeEnemyController : public AbstractEnemy {
    COMPONENT(RopeEnemyController)
public:
    enum class GelisYonu : int32_t { Sol = 0, Orta = 1, Sag = 2 };  // left, middle, right

    GelisYonu _gelisYonu = GelisYonu::Sag;
    eng::Ref<eng::GameObject> _mainBone;
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;
    eng::Ref<eng::Collider> _dummyColl;
    eng::Ref<eng::Animator> _anim;  // his own object's, taken when created
    eng::Ref<eng::GameObject> _healthUI;
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;
    bool _finalEnemy = false;
    eng::Ref<eng::Transform> _rootObject;  // the part that slides along the rope
    eng::Ref<Player::PlayerController> _playerController;
    std::vector<eng::Ref<eng::GameObject>> _hiddenObjectArray;  // the rope set-up, hidden until he starts
    bool finishGame = false;  // the level is won when this enemy dies
    eng::Ref<eng::GameObject> _rope;  // hidden at his death on level 1
    float _firstXPoss = 0.0f;  // _rootObject's local x as placed: where he ends up
    bool died = false;
    bool shoting = false;
    bool _startAction = false;
    eng::Ref<Manager::ObjectPooling> _objectPooling;
    int level = 1;

    static constexpr float kStartDistance = 40.0f;
    static constexpr float kSideX = 20.0f;          // where he waits, left or right
    static constexpr float kFireReadyRope = 0.26f;  // a shot every 26 frames

    void Awake() override;
    void Start() override;
    void Update() override;

    void Fire() override;
    void Die() override;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    void ToggleRagdoll(bool state) override;
    void FireTimeControl() override;

private:
    eng::Routine Arrival();
    int fullHealth_ = 0;
};

}  // namespace Tolvane::Enemy
