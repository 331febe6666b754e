// The screen-transition cover: on the level's first frame it shrinks its rectangle to half
// size over "EkranUITime" seconds, then hides itself.
#pragma once

#include "platform/component.h"

namespace eng {
class RectTransform;
}

namespace Tolvane::UI {

class SceneGecis : public eng::Component {
    COMPONENT(SceneGecis)
public:
    eng::Ref<eng::RectTransform> _targetRect;
    void Start() override;
};

}  // namespace Tolvane::UI
