// A final-stage wall: `enemies` are the dummies behind it, which the soldier takes as his
// targets when he reaches the wall ("FinalDuvar", "JumpWall").
#pragma once

#include <vector>

#include "platform/component.h"

class finalObstacleScript : public eng::Component {
    COMPONENT(finalObstacleScript)
public:
    std::vector<eng::Ref<eng::GameObject>> enemies;
};
