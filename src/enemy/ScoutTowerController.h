// A scout tower: a wooden lookout with a scout on top and explosive barrels at its foot. Once
// the soldier comes within 8 m the scout turns the tower towards him and fires every 20 frames
// while he is still in front. A single bullet on the tower's charge (its collider tagged
// "BombTower") blows the tower apart, sets off its first barrel and throws the scout down.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace eng {
class Animator;
class Collider;
class MeshCollider;
class ParticleSystem;
class Rigidbody;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}
namespace Tolvane::Manager {
class ObjectPooling;
}
namespace Tolvane::Barrier {
class Barrel;
}

namespace Tolvane::Enemy {

class ScoutTowerController : public eng::Component {
    COMPONENT(ScoutTowerController)
public:
    eng::Ref<eng::GameObject> _mainBone;  // the scout's root bone
    eng::Ref<eng::Animator> _anim;
    eng::Ref<Player::PlayerController> _playerController;
    eng::Ref<Manager::ObjectPooling> _objectPooling;
    bool _died = false;  // the scout is out of play
    float _fireTime = 0.0f;
    eng::Ref<eng::ParticleSystem> _enemyFireParticle;
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;
    bool _playerWasted = false;  // the soldier came within kSpotDistance
    eng::Ref<eng::GameObject> _normalKule, _parcalanmisKule;  // intact tower; its broken pieces
    std::vector<eng::Ref<Barrier::Barrel>> _bombBarrel;
    eng::Ref<eng::MeshCollider> _meshCollider;  // the scout's standing collider
    eng::Ref<eng::Transform> _diePositon;       // where the scout lands
    eng::Ref<eng::Rigidbody> _weaponBody;

    static constexpr float kSpotDistance = 8.0f;
    static constexpr float kFireReady = 0.2f;
    static constexpr float kFireStep = 0.01f;

    void Awake() override;
    void Start() override;
    void Update() override;

    // A bullet on the charge.
    virtual void OnHit();
    virtual void ExploidTower();
    void Fire();
    void ToggleRagdoll(bool state);

private:
    eng::Routine FallOfTheScout();
    bool blown_ = false;
};

}  // namespace Tolvane::Enemy
