#include "barrier/PaperController.h"

namespace Tolvane::Barrier {

REFLECT(PaperController, "PaperController") {
    r.field("_health", &PaperController::_health);
    r.field("_trueDoor", &PaperController::_trueDoor);
    r.field("dType", &PaperController::dType);
    r.field("kill", &PaperController::kill);
    r.field("sekmeCount", &PaperController::sekmeCount);
    r.field("_bulletCapacity", &PaperController::_bulletCapacity);
    r.field("_weaponLevel", &PaperController::_weaponLevel);
    r.method("PlayerTrigger", &PaperController::PlayerTrigger);
}

}  // namespace Tolvane::Barrier
