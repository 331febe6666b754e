// Builds the level's environment: the first LevelManager of the run becomes the persistent
// instance, and every level scene's LevelStarter asks it to instantiate the track template
// "Levels/" + _levelString. Later LevelManagers (in later scenes) do nothing.
#pragma once

#include <string>

#include "platform/component.h"

namespace Tolvane::Manager {

class LevelManager : public eng::Component {
    COMPONENT(LevelManager)
public:
    static inline eng::Ref<LevelManager> Instance;

    std::string _levelString;  // template name under "Levels/"

    void Awake() override;
    // Instantiates the track template at its stored pose. A missing template leaves the level
    // without an environment (logged).
    eng::GameObject* LoadLevel();
};

}  // namespace Tolvane::Manager
