// The enemy-clear finisher: the level is won once no enemy of the scene is left ahead of the
// soldier (each is down, its box collider off, or behind him). It opens the win screen once
// and then switches itself off.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Enemy {
class AbstractEnemy;
}

class LevelFinisher : public eng::Component {
    COMPONENT(LevelFinisher)
public:
    std::vector<eng::Ref<Tolvane::Enemy::AbstractEnemy>> enemiesInScene;
    eng::Ref<eng::Transform> player;  // scene: the soldier's transform

    void Start() override;
    void Update() override;
};
