// The soldier enemy: stands on the track (idle, chatting or patrolling), turns to the player's
// soldier when he comes near, fires pooled enemy bullets every 20 frames while he is still in
// front, takes hits with hit animations, may wear a helmet and body armour that break off at
// thirds of its health, and dies into a ragdoll flung along the killing bullet. The same
// component is the final-stage enemy that walks at the player (the final stage sets it up).
#pragma once

#include <memory>
#include <vector>

#include "enemy/AbstractEnemy.h"

namespace eng {
class Animator;
class Collider;
class MeshCollider;
class MeshRenderer;
class Material;
class Rigidbody;
class Text;
class Image;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}
namespace Tolvane::Manager {
class ObjectPooling;
}
class stopFinal;

namespace Tolvane::Enemy {

enum class EnemyIdleAnim : int32_t { Idle2 = 0, Talking = 1 };

class EnemyController : public AbstractEnemy {
    COMPONENT(EnemyController)
public:
    // ---- standing and final-stage set-up ----
    bool _talkingEnemyGroup = false;  // stands in a chatting group: idle by _enemyIdleAnim
    bool canDie = false;              // set by the final stage; not read here
    bool finalMode = false;           // final-stage enemy: final-mode death
    eng::Ref<eng::Transform> target;  // what a walking final enemy walks toward
    float _finalMoveSpeed = 0.0f;     // metres per second; zeroed at death
    bool _finalMove = false;          // walks toward target
    bool _localMoved = false;         // marker of the final stage
    eng::Ref<::stopFinal> _stopFinal;
    bool _finalEnemy = false;  // final group: final health formula, no health bar by distance
    EnemyIdleAnim _enemyIdleAnim = EnemyIdleAnim::Idle2;
    int _startHp = 0;  // health at the last (re)computation; helmet and armour break at thirds of it
    bool stopFinalEnemy = false;

    // ---- body ----
    eng::Ref<eng::GameObject> _mainBone;  // root bone; its descendants' bodies and colliders form the ragdoll
    std::vector<eng::Ref<eng::Rigidbody>> _ragdollBodies;
    std::vector<eng::Ref<eng::Collider>> _ragdollColliders;
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::GameObject> _healthUI;  // the floating health bar
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;  // filled bar of the health bar: health / start health
    eng::Ref<eng::GameObject> _standingShadow;  // blob shadow under the standing body; off with the ragdoll
    eng::Ref<eng::Collider> _dummyColl;
    eng::Ref<eng::MeshCollider> _meshColider;
    eng::Ref<eng::GameObject> _mainArmor, _breakArmor;
    eng::Ref<eng::GameObject> _mainHelmet, _breakHelmet;
    std::vector<eng::Ref<eng::Rigidbody>> _armorRigidbodies, _helmetRigidbodies;
    eng::Ref<eng::Transform> _enemyWeaponPatrolTransform;
    eng::Ref<Player::PlayerController> _playerController;

    // ---- patrol ----
    bool _patrolable = false;
    bool _right = false;  // the side patrol starts heading right
    float _leftX = 0.0f, _rightX = 0.0f;
    bool _forward = false;  // toward the player and back instead of side to side
    float _forwardDistance = 0.0f;

    // ---- fight state ----
    bool _fireable = false;
    bool _died = false;         // dead or out of play: no movement, firing or hits
    bool _playerWasted = false;  // the player came within 15 m: aim and fire
    eng::Ref<Manager::ObjectPooling> _objectPooling;
    bool _healthUIActive = false;
    eng::Vector3 _bulletForward;  // direction of the killing bullet

    // ---- looks ----
    eng::Ref<eng::MeshRenderer> _dummyMeshRenderer;  // body
    eng::Ref<eng::MeshRenderer> _dummyKaskMeshRenderer, _dummySilahMeshRenderer;  // helmet, weapon
    std::shared_ptr<eng::Material> _goldSkin, _goldSkinWeapon;
    bool kaskExploid = false, armorExploid = false;

    // Distances of the fight (metres).
    static constexpr float kSpotDistance = 15.0f;
    static constexpr float kHealthBarDistance = 40.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Fire() override;
    void Die() override;
    // Seconds a fallen body keeps tumbling before it is frozen where it lies.
    static constexpr float kCorpseSettleSeconds = 3.0f;  // at most
    static constexpr float kCorpseMinSeconds = 1.0f;     // at least, so every fall is seen
    static constexpr float kCorpseCheckSeconds = 0.25f;
    static constexpr float kCorpseRestSpeed = 0.3f;      // units per second, every bone
    // Radians per second, every bone. A bone lying on the road can keep jittering about itself
    // at a few radians per second without going anywhere; a limb that really swings or rolls
    // moves its centre too, which the speed test sees.
    static constexpr float kCorpseRestSpin = 8.0f;
    // Copies ready in the level's rings: money bursts of the whole level (a burst lasts about a
    // second) and broken helmets or armour of one kind (1.2 seconds each).
    static constexpr int kMoneyCopies = 8;
    static constexpr int kBrokenCopies = 4;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    void ToggleRagdoll(bool state) override;

    // Recomputes health and start health of a final enemy (level-ups and upgrade purchases).
    void getHealth();
    void CloseHealthBar();
    // An exploding barrel kills the enemy at once: no money, no counters.
    void VarilExpoloid();

    void PatrolRight(bool right);
    void PatrolForward(bool away);

private:
    eng::Routine SettleCorpse();
    bool CorpseAtRest() const;
    void ApplyGoldSkin();
    void Aim();
    void ShowHealth();
    void BreakHelmet();
    void BreakArmor();
    // Spawns the broken pieces of worn gear and flings them; returns the pieces' bodies.
    void PrepareCopies();
    void Shatter(eng::GameObject* worn, eng::GameObject* broken, float maxForce, const eng::Vector3& blast,
                 std::vector<eng::Ref<eng::Rigidbody>>& bodies);
    bool deathDone_ = false;  // the death bookkeeping ran (it runs once)
};

}  // namespace Tolvane::Enemy
