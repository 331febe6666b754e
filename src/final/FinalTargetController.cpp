#include "final/FinalTargetController.h"

namespace Tolvane::Final {

REFLECT(FinalTargetController, "FinalTargetController") {
    r.field("_xCount", &FinalTargetController::_xCount);
    r.field("_fireable", &FinalTargetController::_fireable);
}

}  // namespace Tolvane::Final
