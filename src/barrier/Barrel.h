// An explosive barrel: a bullet on it (tag "Barrel") or a blown scout tower sets it off. The
// explosion arrives with the track obstacles; Detonate is the entry point already called.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Barrier {

class Barrel : public eng::Component {
    COMPONENT(Barrel)
public:
    eng::Ref<eng::ParticleSystem> _bombParticle;
    int _powerMin = 0;
    int _powerMax = 0;
    float _radius = 0.0f;
    float _upForceMin = 0.0f;
    float _upForceMax = 0.0f;

    virtual void Detonate() {}
};

}  // namespace Tolvane::Barrier
