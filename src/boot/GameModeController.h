// Shows the objects of the weapon-chest mode or of the normal mode, by the remote "chestOn".
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Manager {

class GameModeController : public eng::Component {
    COMPONENT(GameModeController)
public:
    std::vector<eng::Ref<eng::GameObject>> _chestOffObjects;
    std::vector<eng::Ref<eng::GameObject>> _chestOnObjects;

    void Awake() override;
};

}  // namespace Tolvane::Manager
