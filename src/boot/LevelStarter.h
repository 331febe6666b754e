// Asks the persistent LevelManager to build this level's environment when the scene is created.
// The level scene lists its LevelManager before its LevelStarter, so the instance exists.
#pragma once

#include "platform/component.h"

namespace Tolvane::Manager {

class LevelStarter : public eng::Component {
    COMPONENT(LevelStarter)
public:
    void Awake() override;
};

}  // namespace Tolvane::Manager
