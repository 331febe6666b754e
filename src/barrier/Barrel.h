// An explosive barrel: a bullet on it (tag "Barrel") or a blown scout tower sets it off. The
// blast kills every soldier enemy within _radius (their ragdolls thrown by an explosion impulse)
// and breaks the wall pairs in reach; other enemy kinds and single walls stand. The barrel is
// gone three seconds later.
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

    bool detonated() const { return detonated_; }

    virtual void Detonate();

private:
    bool detonated_ = false;
};

}  // namespace Tolvane::Barrier
