// The pickup effect of a weapon gate ("ScoreItem"): Puff plays when the soldier takes the gate.
// The effect arrives with the track props.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Barrier {

class BarrierPuff : public eng::Component {
    COMPONENT(BarrierPuff)
public:
    eng::Ref<eng::ParticleSystem> _puff;

    virtual void Puff() {}
};

}  // namespace Tolvane::Barrier
