// A scout tower. A single bullet on its charge (collider tagged "BombTower") calls OnHit, which
// blows the tower apart; the scout, the blast and the barrels arrive with the scout towers.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {

class ScoutTowerController : public eng::Component {
    COMPONENT(ScoutTowerController)
public:
    bool _died = false;
    float _fireTime = 0.0f;

    virtual void OnHit() {}
    virtual void ExploidTower() {}
};

}  // namespace Tolvane::Enemy
