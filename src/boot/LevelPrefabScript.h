// On the root of a track template: sets the scene's sky when the track is built.
#pragma once

#include <memory>

#include "platform/component.h"

namespace eng {
class Material;
}

class LevelPrefabScript : public eng::Component {
    COMPONENT(LevelPrefabScript)
public:
    std::shared_ptr<eng::Material> _levelSkybox;
    void Awake() override;
};
