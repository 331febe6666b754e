// A pair of walls side by side across the road. A body thrown into the pair's volume (tag
// "DuvarEnemyHit") or a barrel going off near it breaks both walls at once.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Barrier {

class Wall;

class WallController : public eng::Component {
    COMPONENT(WallController)
public:
    std::vector<eng::Ref<Wall>> _walls;

    void OnTriggerEnter(eng::Collider& other) override;
    void ExploidDoubleWall();
};

}  // namespace Tolvane::Barrier
