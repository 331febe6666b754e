// The autopilot: plays like a person with one finger. It reads the state of the level and
// produces the same pointer input a finger would (tap to play, then hold and drag to steer),
// so everything it does goes through the game's real input path.
#pragma once

#include "platform/input.h"

namespace eng {
class World;
}

namespace Tolvane::App {

class Bot {
public:
    // Called once per frame after the frame's time advanced; fills `raw` for the next frame.
    void Think(eng::World& world, eng::RawInput& raw);

    int taps() const { return taps_; }

private:
    // The lateral position the soldier should run at now.
    float ChooseLane(eng::World& world, float currentX) const;

    bool holding_ = false;
    int taps_ = 0;
    double sceneEnteredAt_ = -1;
    int sceneLoads_ = -1;
    float waitTapUntil_ = 0;
};

}  // namespace Tolvane::App
