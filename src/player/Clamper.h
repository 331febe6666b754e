// A track volume that narrows the soldier's lateral bounds for a while: ClampX (called when the
// soldier enters the volume tagged "Clamp") applies [clampLeft, clampRight] for time1 seconds
// when the volume has a collider to switch off, otherwise for time2 seconds.
#pragma once

#include "platform/component.h"

namespace eng {
class Collider;
}

namespace Tolvane::Player {
class PlayerController;
}

class Clamper : public eng::Component {
    COMPONENT(Clamper)
public:
    float clampLeft = -1.0f;
    float clampRight = 1.0f;
    eng::Ref<eng::Collider> _colider;
    float time1 = 1.5f;
    float time2 = 1.0f;
    eng::Ref<Tolvane::Player::PlayerController> _playerController;

    void Start() override;
    void ClampX();

private:
    eng::Routine ClampSequence();
};
