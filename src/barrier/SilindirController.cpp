#include "barrier/SilindirController.h"

namespace Tolvane::Barrier {

REFLECT(SilindirController, "SilindirController") {
    r.field("_levelUpCount", &SilindirController::_levelUpCount);
    r.field("_health", &SilindirController::_health);
    r.field("bonus", &SilindirController::bonus);
    r.field("single", &SilindirController::single);
}

}  // namespace Tolvane::Barrier
