// The knife volume in front of certain enemies ("KnifeTrigger"): running into it while its
// enemy still lives starts the soldier's knife kill. Detaching from the enemy and the kill
// itself arrive with the knife kill.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {
class AbstractEnemy;
}

class KnifeTrigger : public eng::Component {
    COMPONENT(KnifeTrigger)
public:
    eng::Ref<Tolvane::Enemy::AbstractEnemy> _abstractEnemy;
};
