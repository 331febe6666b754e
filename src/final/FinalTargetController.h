// One dummy of the final stage's target line ("FinalKukla"). A dummy stays invisible until its
// turn comes (unless it is _fireable in the scene); bullets hit it only while it is _fireable,
// add their holes to _bulletHoleList and call OnHit with their damage. At 0 health it dies
// (the hit material, the "Die" animation, one place up on the leaderboard) or, on levels
// divisible by 3, bursts into its broken version whose pieces fly under an explosion force.
// Either way it leaves the line and the next dummy stands up.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Animator;
class BoxCollider;
class Material;
class MeshRenderer;
}

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Final {

class FinalManager;

class FinalTargetController : public eng::Component {
    COMPONENT(FinalTargetController)
public:
    eng::Ref<FinalManager> _targetFireableManager;  // scene: its line
    std::shared_ptr<eng::Material> _onHitMaterial;   // scene: shown after death
    eng::Ref<eng::Animator> _anim;                   // its animator (triggers "Up", "Die")
    int _xCount = 0;                                 // scene: starting health
    bool _fireable = false;                          // visible and shootable
    int _health = 0;
    int hitNum = 0;  // not driven
    eng::Ref<Player::PlayerController> _playerController;
    std::vector<eng::Ref<eng::MeshRenderer>> _meshes;  // scene: its visible parts
    eng::Ref<eng::BoxCollider> _childCollider;         // scene: switched off at death
    eng::Ref<eng::GameObject> _breakTarget;            // scene: broken version with loose pieces
    std::vector<eng::Ref<eng::GameObject>> _bulletHoleList;
    bool dead = false;  // left the line

    void Start() override;

    virtual void OnHit(int damage);
    void OpenFireable();
    void Die();
    void Exploid();

    // True on the levels where a dummy bursts instead of dying whole.
    static bool BurstsOnLevel(int level) { return level % 3 == 0; }
};

}  // namespace Tolvane::Final
