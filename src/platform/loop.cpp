#include "platform/loop.h"

#include <chrono>

#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace eng {

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
}  // namespace

void Loop::Frame(float realDelta, const RawInput& input) {
    World& w = world_;
    World::SetCurrent(&w);
    Clock::time_point start, mark;
    if (measure) {
        times_ = FrameTimes{};
        start = Clock::now();
    }
    // 1. input
    Input::BeginFrame(input);
    // 2. time
    Time::Advance(realDelta);
    if (afterInput) afterInput();
    // 3. starts
    w.RunStarts();
    // 4. physics and triggers
    if (measure) mark = Clock::now();
    Physics::Step(w, Time::deltaTime);
    if (measure) times_.physicsMs = Ms(mark, Clock::now());
    // 5. UI events, then updates
    UI::ProcessInput(w);
    w.RunUpdates();
    // 6. routines and delayed calls, tweens, animators, particles
    w.Get<RoutineScheduler>().ResumeFrame();
    Tweens::Advance(w, Time::deltaTime, Time::unscaledDeltaTime);
    Animators::Advance(w, Time::deltaTime);
    Particles::Advance(w, Time::deltaTime);
    // 7. late update
    w.RunLateUpdates();
    // 8. render, then end-of-frame waits
    if (render) {
        if (measure) mark = Clock::now();
        render();
        if (measure) times_.renderMs = Ms(mark, Clock::now());
    }
    w.Get<RoutineScheduler>().ResumeEndOfFrame();
    // 9. cleanup: destroys, the store commit, a scene switch
    w.ProcessDestroys();
    if (CurrentStore().dirty()) CurrentStore().Commit();
    if (measure && w.sceneLoadPending()) {
        mark = Clock::now();
        w.ProcessSceneLoad();
        const Clock::time_point end = Clock::now();
        times_.loadMs = Ms(mark, end);
        times_.loadedScene = true;
        times_.totalMs = Ms(start, end);
        return;
    }
    w.ProcessSceneLoad();
    if (measure) times_.totalMs = Ms(start, Clock::now());
}

void Loop::Pause(bool paused) {
    world_.SendApplicationPause(paused);
    if (paused) CurrentStore().Flush();
}

void Loop::Quit() {
    world_.SendApplicationQuit();
    // A clean exit: everything is saved, and the good copy is brought up to date.
    CurrentStore().Checkpoint();
}

}  // namespace eng
