#include "barrier/LiftController.h"

namespace Tolvane::Barrier {

REFLECT(LiftController, "LiftController") {
    r.base<EnvoirmentTriggerAbstract>();
    r.field("_target1", &LiftController::_target1);
    r.field("_liftDoor", &LiftController::_liftDoor);
    r.field("_elevatorUpMultiplier", &LiftController::_elevatorUpMultiplier);
    r.field("skydegistir", &LiftController::skydegistir);
    r.method("OnTrigger", &LiftController::OnTrigger);
    r.method("PlayerFearableControl", &LiftController::PlayerFearableControl);
}

}  // namespace Tolvane::Barrier
