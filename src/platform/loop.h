// The frame loop. One call to Loop::Frame runs one frame, in this order:
//   1. input: the raw input of the frame becomes the Input snapshot;
//   2. time: Time advances (deltaTime = frame time x timeScale; headless uses a fixed step);
//   3. starts: pending Start calls;
//   4. physics: the physics step, then trigger-entry notifications;
//   5. update: UI pointer events, then Update of every enabled component of active objects;
//   6. sequences: routines and delayed calls resume, then tweens advance, then animators and
//      particle systems;
//   7. late update: LateUpdate (the camera follow runs here);
//   8. render: the render hook (skipped headless), then end-of-frame waits resume;
//   9. cleanup: deferred destroys, the progress store commits this frame's changes, then a
//      requested scene load happens.
// The loop owns nothing; the app owns the World and the services.
#pragma once

#include <functional>

#include "platform/frame_stats.h"
#include "platform/input.h"

namespace eng {

class World;

class Loop {
public:
    explicit Loop(World& w) : world_(w) {}

    void Frame(float realDelta, const RawInput& input);

    // Phase 8; empty when headless.
    std::function<void()> render;
    // Called right after the input phase, for sources that read the state of the game (the bot).
    std::function<void()> afterInput;

    // When set, each frame measures the wall-clock cost of its phases (lastTimes()).
    bool measure = false;
    const FrameTimes& lastTimes() const { return times_; }

    // Pause/resume and quit notifications (OnApplicationPause, OnApplicationQuit), which also
    // flush the progress store.
    void Pause(bool paused);
    void Quit();

private:
    World& world_;
    FrameTimes times_;
};

}  // namespace eng
