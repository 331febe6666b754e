// The sun-burst behind rewards: turns its rectangle about the forward axis, 25 degrees a second.
#pragma once

#include "platform/component.h"

namespace eng {
class RectTransform;
}

namespace Tolvane::UI {

class RotateSun : public eng::Component {
    COMPONENT(RotateSun)
public:
    eng::Ref<eng::RectTransform> _rect;

    static constexpr float kDegreesPerSecond = 25.0f;

    void Awake() override;
    // After the other per-frame steps, so nothing else turns it back this frame.
    void LateUpdate() override;
};

}  // namespace Tolvane::UI
