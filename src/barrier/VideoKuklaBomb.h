// A prop for recording promotional video: the key R makes it vanish in its blast.
#pragma once

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Barrier {

class VideoKuklaBomb : public eng::Component {
    COMPONENT(VideoKuklaBomb)
public:
    eng::Ref<eng::ParticleSystem> _bombParticle;

    void Update() override;
};

}  // namespace Tolvane::Barrier
