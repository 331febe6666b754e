#include "final/DoubleFinalController.h"

#include "final/FinalManager.h"

namespace Tolvane::Final {

REFLECT(DoubleFinalController, "DoubleFinalController") {
    r.field("_finalManager", &DoubleFinalController::_finalManager);
    r.field("_parent", &DoubleFinalController::_parent);
}

}  // namespace Tolvane::Final
