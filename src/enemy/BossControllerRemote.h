// Picks, when the level scene is created, which variant of a track section is shown: the boss
// variant when the remote int "hardFail" is 1 (its default), the normal one otherwise.
#pragma once

#include "platform/component.h"

namespace Tolvane::Enemy {

class BossControllerRemote : public eng::Component {
    COMPONENT(BossControllerRemote)
public:
    eng::Ref<eng::GameObject> _bossMode, _normalMode;

    void Awake() override;
};

}  // namespace Tolvane::Enemy
