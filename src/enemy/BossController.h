// The boss: a melee giant with a health bar. Within 12 m he turns to face the soldier and
// strikes; the strike's moment of impact (an animation event, HitPlayerControl) fails the
// level when the soldier is within 4.3 m and not in fever mode.
#pragma once

#include "enemy/AbstractEnemy.h"

namespace eng {
class Animator;
class Collider;
class Image;
class Text;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Enemy {

class BossController : public AbstractEnemy {
    COMPONENT(BossController)
public:
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::GameObject> _healthUI;
    eng::Ref<eng::Text> _healthText;
    eng::Ref<eng::Image> _healthFill;
    bool _healthUIActive = false;
    eng::Ref<eng::Collider> coll;  // the second collider, off at death
    eng::Ref<Player::PlayerController> _playerController;
    bool _finalEnemy = false;
    bool _died = false;

    static constexpr float kStrikeDistance = 12.0f;  // he turns and strikes from here
    static constexpr float kReach = 4.3f;            // a strike landing within this fails the level
    static constexpr float kHealthBarDistance = 40.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The boss has no gun and no ragdoll.
    void Fire() override {}
    void ToggleRagdoll(bool) override {}
    void Die() override;
    void OnHit(int damage, eng::Vector3 bulletForward) override;
    // Called by the strike animation at its moment of impact.
    void HitPlayerControl();

private:
    int fullHealth_ = 0;
    bool landed_ = false;
};

}  // namespace Tolvane::Enemy
