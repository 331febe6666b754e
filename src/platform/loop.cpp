#include "platform/loop.h"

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

void Loop::Frame(float realDelta, const RawInput& input) {
    World& w = world_;
    World::SetCurrent(&w);
    // 1. input
    Input::BeginFrame(input);
    // 2. time
    Time::Advance(realDelta);
    if (afterInput) afterInput();
    // 3. starts
    w.RunStarts();
    // 4. physics and triggers
    Physics::Step(w, Time::deltaTime);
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
    if (render) render();
    w.Get<RoutineScheduler>().ResumeEndOfFrame();
    // 9. cleanup: destroys, the store commit, a scene switch
    w.ProcessDestroys();
    if (CurrentStore().dirty()) CurrentStore().Commit();
    w.ProcessSceneLoad();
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
