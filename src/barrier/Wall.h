// A breakable wall on the track. Bullets count their holes on it and break it at the tenth; a
// fever-mode bullet breaks it at once; running into it fails the level. The breaking itself
// (pieces flung by an explosion force) arrives with the track obstacles; DestroyWall is the
// entry point the bullets and the soldier already call. Operations are virtual so a wall
// variant (or a test double) can replace them.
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
    eng::Ref<eng::BoxCollider> _collider;
    std::vector<eng::Ref<eng::GameObject>> _bulletHoleList;  // holes made by bullets
    std::vector<eng::Ref<eng::Rigidbody>> _wallBody1;
    bool jumpOver = false;  // a low wall the soldier vaults; it never breaks
    int _bulletCount = 0;   // holes made so far
    bool _exploidWall = false;

    virtual void DestroyWall() {}
    virtual void DestroyWallEnemyHit() {}
};

}  // namespace Tolvane::Barrier
