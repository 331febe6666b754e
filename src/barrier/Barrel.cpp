#include "barrier/Barrel.h"

#include "platform/particles.h"

namespace Tolvane::Barrier {

REFLECT(Barrel, "Barrel") {
    r.field("_bombParticle", &Barrel::_bombParticle);
    r.field("_powerMin", &Barrel::_powerMin);
    r.field("_powerMax", &Barrel::_powerMax);
    r.field("_radius", &Barrel::_radius);
    r.field("_upForceMin", &Barrel::_upForceMin);
    r.field("_upForceMax", &Barrel::_upForceMax);
    r.method("Detonate", &Barrel::Detonate);
}

}  // namespace Tolvane::Barrier
