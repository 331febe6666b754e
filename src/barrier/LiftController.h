// A lift that carries the soldier up one floor. The ride arrives with the track obstacles;
// the soldier already starts it (OnTrigger, through his trigger reactions) and reports a lift
// ahead (PlayerFearableControl, from his long look-ahead ray).
#pragma once

#include "barrier/EnvoirmentTriggerAbstract.h"

namespace Tolvane::Barrier {

class LiftController : public EnvoirmentTriggerAbstract {
    COMPONENT(LiftController)
public:
    eng::Ref<eng::Transform> _target1;  // the standing point in the cabin
    eng::Ref<eng::Transform> _liftDoor;
    float _elevatorUpMultiplier = 1.0f;
    bool feverClamp = false;
    bool skydegistir = false;

    void OnTrigger() override {}
    virtual void PlayerFearableControl() {}
};

}  // namespace Tolvane::Barrier
