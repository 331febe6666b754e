#include "platform/loop.h"

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"
#if __has_include("platform/physics.h")
#include "platform/physics.h"
#define TOLVANE_HAVE_PHYSICS 1
#endif
#if __has_include("platform/tween.h")
#include "platform/tween.h"
#define TOLVANE_HAVE_TWEEN 1
#endif
#if __has_include("platform/animator.h")
#include "platform/animator.h"
#define TOLVANE_HAVE_ANIM 1
#endif
#if __has_include("platform/particles.h")
#include "platform/particles.h"
#define TOLVANE_HAVE_PARTICLES 1
#endif
#if __has_include("platform/ui.h")
#include "platform/ui.h"
#define TOLVANE_HAVE_UI 1
#endif
#if __has_include("platform/store.h")
#include "platform/store.h"
#define TOLVANE_HAVE_STORE 1
#endif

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
#ifdef TOLVANE_HAVE_PHYSICS
    Physics::Step(w, Time::deltaTime);
#endif
    // 5. UI events, then updates
#ifdef TOLVANE_HAVE_UI
    UI::ProcessInput(w);
#endif
    w.RunUpdates();
    // 6. routines and delayed calls, tweens, animators, particles
    w.Get<RoutineScheduler>().ResumeFrame();
#ifdef TOLVANE_HAVE_TWEEN
    Tweens::Advance(w, Time::deltaTime, Time::unscaledDeltaTime);
#endif
#ifdef TOLVANE_HAVE_ANIM
    Animators::Advance(w, Time::deltaTime);
#endif
#ifdef TOLVANE_HAVE_PARTICLES
    Particles::Advance(w, Time::deltaTime);
#endif
    // 7. late update
    w.RunLateUpdates();
    // 8. render, then end-of-frame waits
    if (render) render();
    w.Get<RoutineScheduler>().ResumeEndOfFrame();
    // 9. cleanup: destroys, the store commit, a scene switch
    w.ProcessDestroys();
#ifdef TOLVANE_HAVE_STORE
    if (CurrentStore().dirty()) CurrentStore().Commit();
#endif
    w.ProcessSceneLoad();
}

void Loop::Pause(bool paused) {
    world_.SendApplicationPause(paused);
#ifdef TOLVANE_HAVE_STORE
    if (paused) CurrentStore().Flush();
#endif
}

void Loop::Quit() {
    world_.SendApplicationQuit();
#ifdef TOLVANE_HAVE_STORE
    CurrentStore().Flush();
#endif
}

}  // namespace eng
