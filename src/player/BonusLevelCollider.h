// The volume at the start of a bonus run. The soldier's "BonusLevelStarter" reaction sets
// `started`; watching the run's enemies and starting the sprint to the safe arrive with the
// scripted runs.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Enemy {
class AbstractEnemy;
}

namespace Tolvane::Player {

class PlayerController;

class BonusLevelCollider : public eng::Component {
    COMPONENT(BonusLevelCollider)
public:
    std::vector<eng::Ref<Enemy::AbstractEnemy>> enemies;
    eng::Ref<PlayerController> _playerController;
    int _enemyCount = 0;
    bool started = false;
};

}  // namespace Tolvane::Player
