// A breakable wall on the track. Bullets count their holes on it and break it at the tenth; a
// fever-mode bullet breaks it at once; running into it fails the level. A body thrown against
// it (tag "DuvarEnemyHit") breaks it the other way. Breaking hides the intact wall, shows its
// pieces and flings them with an explosion force; the pieces are gone a second later. A jump
// wall (jumpOver) is vaulted instead and never breaks. Operations are virtual so a wall variant
// (or a test double) can replace them.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class BoxCollider;
class Rigidbody;
}  // namespace eng

namespace Tolvane::Barrier {

class Wall : public eng::Component {
    COMPONENT(Wall)
public:
    eng::Ref<eng::GameObject> WallMain1;   // the intact wall
    eng::Ref<eng::GameObject> WallBreak1;  // its broken pieces, hidden until it breaks
    eng::Ref<eng::BoxCollider> _collider;  // taken on the first frame
    std::vector<eng::Ref<eng::GameObject>> _bulletHoleList;  // holes made by bullets
    std::vector<eng::Ref<eng::Rigidbody>> _wallBody1;        // the pieces' bodies, taken on the first frame
    bool jumpOver = false;  // a low wall the soldier vaults; it never breaks
    int _bulletCount = 0;   // holes made so far
    bool _exploidWall = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

    virtual void DestroyWall();
    virtual void DestroyWallEnemyHit();

private:
    // Marks the wall broken; false when it already was, or when it is a jump wall.
    bool BreakOnce();
    void HideBulletHoles();
};

}  // namespace Tolvane::Barrier
