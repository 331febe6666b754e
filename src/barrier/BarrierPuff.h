// The pickup effect of a score pickup ("ScoreItem"): Puff restarts the burst, switches off the
// pickup's own look (the parent's mesh renderer) and removes the burst's object a second later.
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

    virtual void Puff();
};

}  // namespace Tolvane::Barrier
