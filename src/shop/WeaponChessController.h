// The weapon chests of a level: with the remote "chestOn" set, one of its two chests (`_chess`,
// chosen at random with equal chance) stands on the track; without it neither does.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Weapon {

class WeaponChessController : public eng::Component {
    COMPONENT(WeaponChessController)
public:
    std::vector<eng::Ref<eng::GameObject>> _chess;  // the two chests
    bool chestOn = false;

    void Start() override;
};

}  // namespace Tolvane::Weapon
