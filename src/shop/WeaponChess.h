// The weapon chest on the track (tag "sandik"): once the soldier has come within 23 units, each
// of his bullets that hits it shakes it ("Hit"), and the fifth bursts it open ("Open"): the next
// weapon of the unlock sequence ("playerWeapon") jumps out onto `_target` while the chest grows,
// spins, rises and shrinks away. The chest gives nothing by itself: the weapon is claimed on the
// end-of-level screen.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Weapon {

class WeaponChess : public eng::Component {
    COMPONENT(WeaponChess)
public:
    eng::Ref<eng::Animator> _anim;
    eng::Ref<eng::Collider> _coll;
    eng::Ref<Player::PlayerController> _playerController;
    eng::Ref<eng::GameObject> _weapons;                  // holder of the weapon models
    eng::Ref<eng::Transform> _target;                    // where the weapon lands
    std::vector<eng::Ref<eng::GameObject>> _weaponArray;  // weapon models by unlock index
    bool _canHit = false;
    int _hitCount = 0;
    bool rotate = false;

    static constexpr float kReach = 23.0f;       // the soldier's distance from which hits count
    static constexpr int kHitsToOpen = 5;
    static constexpr float kSpinSpeed = 1500.0f;  // degrees per second while it bursts

    void Start() override;
    void Update() override;
    // A bullet of the soldier hit the chest.
    virtual void OnHit();

    bool opened() const { return _hitCount >= kHitsToOpen; }
    // The weapon model the chest shows for "playerWeapon" (the last one past the end).
    int ShownWeapon() const;

private:
    eng::Routine Opening();
};

}  // namespace Tolvane::Weapon
