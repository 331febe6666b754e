// The spin and idle sparkle of a score pickup ("ScoreItem"): it turns about the world's up axis
// at 200 degrees a second; ParticleClose stops and hides the sparkle when the soldier takes it.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Barrier {

class ScoreItemRotate : public eng::Component {
    COMPONENT(ScoreItemRotate)
public:
    static constexpr float kDegreesPerSecond = 200.0f;

    eng::Ref<eng::ParticleSystem> _particle;

    void Update() override;
    virtual void ParticleClose();
};

}  // namespace Tolvane::Barrier
