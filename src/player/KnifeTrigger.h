// The knife volume in front of certain enemies ("KnifeTrigger"): running into it while its
// enemy still lives starts the soldier's knife kill. On its first frame the volume leaves its
// enemy (keeping its place), so it stays where the enemy stood while the enemy moves.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {
class AbstractEnemy;
}

class KnifeTrigger : public eng::Component {
    COMPONENT(KnifeTrigger)
public:
    eng::Ref<Tolvane::Enemy::AbstractEnemy> _abstractEnemy;

    void Awake() override;
    void Start() override;
};
