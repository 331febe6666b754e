#include "barrier/BarrierPuff.h"

#include "platform/particles.h"

namespace Tolvane::Barrier {

REFLECT(BarrierPuff, "BarrierPuff") {
    r.field("_puff", &BarrierPuff::_puff);
    r.method("Puff", &BarrierPuff::Puff);
}

}  // namespace Tolvane::Barrier
