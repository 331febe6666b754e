// The volume at the start of a bonus run. Enemies standing in it join its list; the soldier
// entering it (or his "BonusLevelStarter" reaction) starts the watch: each frame the first
// enemy that is dead (collider off) or behind the soldier leaves the list, at most one a frame,
// and once the list is empty the soldier sprints on to the safe.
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

    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace Tolvane::Player
