// The idle sparkle of a weapon gate ("ScoreItem"); ParticleClose stops it when the soldier
// takes the gate. The effect arrives with the track props.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Barrier {

class ScoreItemRotate : public eng::Component {
    COMPONENT(ScoreItemRotate)
public:
    eng::Ref<eng::ParticleSystem> _particle;

    virtual void ParticleClose() {}
};

}  // namespace Tolvane::Barrier
