// One frame, phase by phase: Start, physics triggers, Update, routines, tweens, LateUpdate,
// rendering, end-of-frame waits, deferred destroys and the store commit, then a scene switch.
#include <gtest/gtest.h>

#include "platform/component.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/tween.h"

using namespace eng;

namespace {

// Runs two frames of a Loop over a small world and compares what happened, in order, with a fixed
// list. The components, the scene builder and the render hook append to one log that lives in the
// test and is reached through this pointer, so it must be set before the first frame. The second
// frame writes to the store, destroys an object and asks for a scene, which shows how the deferred
// work is ordered.
std::vector<std::string>* g_log = nullptr;

class PhaseRecorder : public Component {
    COMPONENT(PhaseRecorder)
public:
    void Start() override {
        g_log->push_back("start");
        StartRoutine(Steps());
        StartRoutine(EndSteps());
        // Runs far longer than two frames of 1/60 s, so the setter is still being called in the
        // second one.
        Tweens::To(this, [] { return 0.0f; }, [](float) { g_log->push_back("tween"); }, 1.0f, 10.0f);
    }
    void OnTriggerEnter(Collider&) override { g_log->push_back("trigger"); }
    void Update() override {
        g_log->push_back("update");
        // Counted from Time::Reset, so this is the second Frame call.
        if (Time::frameCount == 2) {
            Prefs().SetInt("phase", 1);
            Destroy(doomed);
            SceneManager::LoadScene("Next");
        }
    }
    void LateUpdate() override { g_log->push_back("late"); }
    Routine Steps() {
        for (;;) {
            // Waits before logging, so "routine" is missing from the frame that starts it and
            // first shows in the second.
            co_await NextFrame();
            g_log->push_back("routine");
        }
    }
    Routine EndSteps() {
        for (;;) {
            co_await EndOfFrame();
            g_log->push_back("endofframe");
            co_await NextFrame();
        }
    }
    GameObject* doomed = nullptr;
};

class Doomed : public Component {
    COMPONENT(Doomed)
public:
    // The dirty flag tells whether the commit has already run, which the order of the log alone
    // could not show.
    void OnDestroy() override { g_log->push_back(Prefs().dirty() ? "destroy(store dirty)" : "destroy"); }
};

}  // namespace

REFLECT(PhaseRecorder, "LoopTestPhaseRecorder") {}
REFLECT(Doomed, "LoopTestDoomed") {}

TEST(FrameLoop, PhasesRunInTheirOrder) {
    std::vector<std::string> log;
    g_log = &log;
    Time::Reset();
    auto store = ProgressStore::InMemory();
    SetCurrentStore(store.get());
    World world;
    World::SetCurrent(&world);
    world.SetSceneBuilder([&](World&, const std::string& name) {
        log.push_back("build " + name + (store->dirty() ? " (store dirty)" : " (store committed)"));
        return true;
    });
    Loop loop(world);
    loop.render = [&] { log.push_back("render"); };

    // A kinematic trigger volume the recorder's object sits in: the first physics step reports it.
    GameObject* volume = GameObject::Create("volume", &world);
    volume->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* go = GameObject::Create("recorder", &world);
    go->AddComponent<SphereCollider>();
    auto* rec = go->AddComponent<PhaseRecorder>();
    rec->doomed = GameObject::Create("doomed", &world);
    rec->doomed->AddComponent<Doomed>();

    loop.Frame(1.0f / 60.0f, RawInput{});
    std::vector<std::string> first = {"start", "trigger", "update", "tween", "late", "render", "endofframe"};
    EXPECT_EQ(log, first);

    log.clear();
    loop.Frame(1.0f / 60.0f, RawInput{});
    // Destroys run before the commit, the commit before the scene switch.
    std::vector<std::string> second = {"update", "routine", "tween", "late", "render", "endofframe",
                                       "destroy(store dirty)", "build Next (store committed)"};
    EXPECT_EQ(log, second);
    // Both globals refer to locals of this test and must not outlive them.
    SetCurrentStore(nullptr);
    g_log = nullptr;
}
