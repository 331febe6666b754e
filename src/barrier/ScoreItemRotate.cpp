#include "barrier/ScoreItemRotate.h"

#include "platform/particles.h"

namespace Tolvane::Barrier {

REFLECT(ScoreItemRotate, "ScoreItemRotate") {
    r.field("_particle", &ScoreItemRotate::_particle);
    r.method("ParticleClose", &ScoreItemRotate::ParticleClose);
}

}  // namespace Tolvane::Barrier
