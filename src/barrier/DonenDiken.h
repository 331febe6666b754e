// Rotating spikes over the road: they turn about their own up axis at 75 degrees a second.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class DonenDiken : public eng::Component {
    COMPONENT(DonenDiken)
public:
    static constexpr float kDegreesPerSecond = 75.0f;

    void Update() override;
};

}  // namespace Tolvane::Barrier
