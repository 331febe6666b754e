// Animator: the state machine (conditions, triggers, exit times, Any State, cross-fades), clip
// sampling, animation events, enabling, missing targets, blend shapes and the file loaders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/alloc_counter.h"
#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "support/test_paths.h"

using namespace eng;
using PT = AnimatorParameterType;
using CM = AnimatorConditionMode;

namespace {

// Counts animation events. The animator finds the methods through the reflection names registered
// below, not through a direct call.
class EventProbe : public Component {
    COMPONENT(EventProbe)
public:
    int steps = 0, hits = 0;
    void Step() { ++steps; }
    void Hit() { ++hits; }
};

// Runs `action` when the "Act" event fires.
class EventActor : public Component {
    COMPONENT(EventActor)
public:
    std::function<void(EventActor&)> action;
    void Act() {
        // Calling an empty std::function throws, so an actor without an action ignores the event.
        if (action) action(*this);
    }
};

// Stands in for a renderer with blend shapes. Only "Blink" resolves, to index 2, and indices are
// not range-checked, so clips played on it must stay within 0 to 3.
class FakeFace : public Component, public IBlendShapeTarget {
    COMPONENT(FakeFace)
public:
    float weights[4] = {0, 0, 0, 0};
    void SetBlendShapeWeight(int i, float w) override { weights[i] = w; }
    float GetBlendShapeWeight(int i) const override { return weights[i]; }
    int GetBlendShapeIndex(std::string_view n) const override { return n == "Blink" ? 2 : -1; }
};

}  // namespace

REFLECT(EventProbe, "AnimatorTestEventProbe") {
    // These strings are what clips pass to AddEvent. If one changes here, the clip's event no
    // longer finds its receiver and the counter stays at zero.
    r.method("Step", &EventProbe::Step);
    r.method("Hit", &EventProbe::Hit);
}
REFLECT(EventActor, "AnimatorTestEventActor") { r.method("Act", &EventActor::Act); }
REFLECT(FakeFace, "AnimatorTestFakeFace") {}

namespace {

// A clip that holds Body at `pos` with a yaw of `yaw` degrees.
std::shared_ptr<AnimationClip> Hold(const Vector3& pos, float yaw = 0, float length = 1, bool loop = true) {
    auto c = std::make_shared<AnimationClip>();
    c->AddPositionKey("Body", 0, pos);
    c->AddEulerKey("Body", 0, {0, yaw, 0});
    // Set after the keys because adding keys also determines the length: a clip whose last key is
    // at 2 gets length 2. A single key at 0 then holds for the whole second.
    c->length = length;
    c->loop = loop;
    return c;
}

// The angle to the identity rotation has no sign and no axis. It equals the yaw only because these
// clips turn Body about the vertical axis by 0 to 90 degrees.
float Yaw(const Transform* t) { return Quaternion::Angle(t->localRotation(), Quaternion::identity()); }

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        World::SetCurrent(&world);
    }

    // Rig: <name> / Body / ArmL, ArmL resting at (0, 0.5, 0).
    Animator* Rig(std::shared_ptr<AnimatorController> c, const std::string& name = "Rig") {
        // The fixture's pointers follow the newest rig. Tests that build one per case leave the
        // earlier rigs in the world, where Run goes on advancing them, but the checks then look at
        // the latest. Clip paths such as "Body/ArmL" are relative to this root object.
        root = GameObject::Create(name, &world);
        body = GameObject::Create("Body", &world)->transform();
        body->SetParent(root->transform(), false);
        arm = GameObject::Create("ArmL", &world)->transform();
        arm->SetParent(body, false);
        arm->SetLocalPosition({0, 0.5f, 0});
        probe = root->AddComponent<EventProbe>();
        Animator* a = root->AddComponent<Animator>();
        a->controller = std::move(c);
        return a;
    }
    void Run(int frames, float step = 1.0f / 60.0f) {
        // Advances the whole world, so every rig built so far moves by the same step.
        for (int i = 0; i < frames; ++i) Animators::Advance(world, step);
    }

    World world;
    GameObject* root = nullptr;
    Transform* body = nullptr;
    Transform* arm = nullptr;
    EventProbe* probe = nullptr;
};

// ---- state machine ----

TEST_F(AnimatorTest, ConditionModesCompareParametersAgainstThresholds) {
    struct Case {
        const char* name;
        PT type;
        CM mode;
        float threshold;
        float value;
        bool fires;
    };
    // Greater and Less are strict, so a value equal to the threshold fires neither. The value is
    // stored as a float for all types and converted to the parameter's own type before it is set.
    const Case cases[] = {
        {"bool If true", PT::Bool, CM::If, 0, 1, true},
        {"bool If false", PT::Bool, CM::If, 0, 0, false},
        {"bool IfNot false", PT::Bool, CM::IfNot, 0, 0, true},
        {"bool IfNot true", PT::Bool, CM::IfNot, 0, 1, false},
        {"int Greater above", PT::Int, CM::Greater, 3, 4, true},
        {"int Greater at threshold", PT::Int, CM::Greater, 3, 3, false},
        {"int Less below", PT::Int, CM::Less, 3, 2, true},
        {"int Less at threshold", PT::Int, CM::Less, 3, 3, false},
        {"int Equals same", PT::Int, CM::Equals, 3, 3, true},
        {"int Equals other", PT::Int, CM::Equals, 3, 4, false},
        {"int NotEqual other", PT::Int, CM::NotEqual, 3, -3, true},
        {"int NotEqual same", PT::Int, CM::NotEqual, 3, 3, false},
        {"float Greater above", PT::Float, CM::Greater, 0.5f, 0.51f, true},
        {"float Greater at threshold", PT::Float, CM::Greater, 0.5f, 0.5f, false},
        {"float Less below", PT::Float, CM::Less, 0.5f, 0.49f, true},
        {"float Less at threshold", PT::Float, CM::Less, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddParameter("p", c.type);
        ctrl->AddState("Idle", Hold({}));
        ctrl->AddState("Target", Hold({1, 0, 0}));
        ctrl->AddTransition("Idle", "Target").When("p", c.mode, c.threshold);
        Animator* a = Rig(ctrl, c.name);
        if (c.type == PT::Bool) a->SetBool("p", c.value != 0);
        if (c.type == PT::Int) a->SetInteger("p", static_cast<int>(c.value));
        if (c.type == PT::Float) a->SetFloat("p", c.value);
        Run(1);
        // The transition has no duration, so one frame both starts and completes it.
        EXPECT_EQ(a->currentStateName(), c.fires ? "Target" : "Idle");
        EXPECT_EQ(body->localPosition().x, c.fires ? 1.0f : 0.0f);  // the new state's pose shows at once
    }
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddTrigger("Shoot");
    ctrl->AddState("Idle", Hold({}));
    ctrl->AddState("Shoot", Hold({1, 0, 0}, 0, 0.5f, false));
    ctrl->AddTransition("Idle", "Shoot").When("Shoot");
    // With no exit time given, the state is left at its end, here after half a second.
    ctrl->AddTransition("Shoot", "Idle").hasExitTime = true;
    Animator* a = Rig(ctrl);

    a->SetTrigger("Shoot");
    Run(1);
    EXPECT_EQ(a->currentStateName(), "Shoot");
    EXPECT_FALSE(a->GetBool("Shoot"));
    Run(40);  // 0.67 s: the half-second shot ended
    EXPECT_EQ(a->currentStateName(), "Idle");
    Run(60);
    EXPECT_EQ(a->currentStateName(), "Idle") << "one trigger fires one transition";

    // A trigger no transition of the current state uses waits until one does.
    a->SetTrigger("Shoot");
    // Play jumps to the state without using the transition, so the trigger set just before stays
    // pending.
    a->Play("Shoot");
    Run(1);
    EXPECT_TRUE(a->GetBool("Shoot"));
    // The shot ends after about 30 frames, Idle takes over, and the waiting trigger sends the
    // animator back into Shoot and is consumed. The second shot is still playing when the 40
    // frames are up.
    Run(40);
    EXPECT_EQ(a->currentStateName(), "Shoot") << "back in Idle the pending trigger fired again";
    EXPECT_FALSE(a->GetBool("Shoot"));

    // ResetTrigger withdraws it.
    Run(40);
    ASSERT_EQ(a->currentStateName(), "Idle");
    a->SetTrigger("Shoot");
    a->ResetTrigger("Shoot");
    Run(5);
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeGatesTransitions) {
    struct Case {
        const char* name;
        float exitTime;
        bool looping;
        float conditionAt;  // animator time at which "go" is set; < 0: no condition
        float firesAt;      // animator time after the frame that switches
    };
    // In the second case the condition comes at 0.625, after the exit point at 0.5, so the next
    // chance in a one-second loop is 1.5. In the third the clip does not loop and its exit point
    // is already behind, so the first frame after the condition at 2.0 fires, ending at 2.125.
    const Case cases[] = {
        {"no condition: leaves at the exit time", 0.75f, true, -1, 0.75f},
        {"condition after the exit point waits for the next loop", 0.5f, true, 0.625f, 1.5f},
        {"exit time 1 stays satisfied once reached", 1.0f, false, 2.0f, 2.125f},
    };
    const float step = 0.125f;  // exact in binary, so the times above are hit exactly
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddBool("go");
        ctrl->AddState("Idle", Hold({}, 0, 1, c.looping));
        ctrl->AddState("Next", Hold({1, 0, 0}));
        // A reference into the controller, so the settings below change the stored transition and
        // not a copy.
        auto& t = ctrl->AddTransition("Idle", "Next");
        t.hasExitTime = true;
        t.exitTime = c.exitTime;
        if (c.conditionAt >= 0) t.When("go");
        Animator* a = Rig(ctrl, c.name);
        float firedAt = -1;
        // The time advances inside the body, between the animator step and the check, so firedAt
        // is the time at the end of the frame that switched. If nothing fires within 4 s it stays
        // at -1 and the comparison fails.
        for (float time = 0; time < 4 && firedAt < 0;) {
            if (c.conditionAt >= 0 && time >= c.conditionAt) a->SetBool("go", true);
            Animators::Advance(world, step);
            time += step;
            if (a->IsInState("Next")) firedAt = time;
        }
        EXPECT_FLOAT_EQ(firedAt, c.firesAt);
    }
}

TEST_F(AnimatorTest, AnyStateGoesFirstAndReentersOnlyWhenAllowed) {
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf ? "canTransitionToSelf" : "no self transition");
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddTrigger("Die");
        ctrl->AddBool("Run");
        ctrl->AddState("Idle", Hold({}));
        ctrl->AddState("Run", Hold({1, 0, 0}));
        ctrl->AddState("Die", Hold({2, 0, 0}, 0, 1, false));
        ctrl->AddTransition("Idle", "Run").When("Run");
        // Added after the transition from Idle to Run, so its precedence comes from being an Any
        // State transition and not from the order of adding.
        ctrl->AddTransition(AnimatorController::kAnyState, "Die").When("Die").canTransitionToSelf = toSelf;
        Animator* a = Rig(ctrl, toSelf ? "RigSelf" : "RigNoSelf");

        a->SetBool("Run", true);
        // Both transitions can now fire in the same frame; only their priority decides which one
        // does.
        a->SetTrigger("Die");
        Run(1);
        ASSERT_EQ(a->currentStateName(), "Die") << "Any State transitions are checked before the state's own";

        Run(30);
        a->SetTrigger("Die");
        Run(1);
        EXPECT_EQ(a->currentStateName(), "Die");
        if (toSelf) {
            // The switch happens at the end of the advance, so the re-entered state has not yet
            // used any of that frame's time. Without re-entry the old pass goes on: 30 frames plus
            // 1 of a one-second clip.
            EXPECT_FLOAT_EQ(a->normalizedTime(), 0.0f) << "re-entered";
            EXPECT_FALSE(a->GetBool("Die"));
        } else {
            EXPECT_NEAR(a->normalizedTime(), 31.0f / 60.0f, 1e-4f) << "kept playing";
            EXPECT_TRUE(a->GetBool("Die")) << "a transition that did not fire leaves its trigger set";
        }
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoseOverItsDuration) {
    // A holds Body at the origin and bends ArmL; B moves Body and turns it, leaving ArmL alone.
    auto a = Hold({0, 0, 0}, 0);
    a->AddPositionKey("Body/ArmL", 0, {0, 1, 0});
    auto b = Hold({2, 0, 0}, 90);
    for (bool byCall : {false, true}) {
        SCOPED_TRACE(byCall ? "CrossFade()" : "transition");
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddBool("go");
        ctrl->AddState("A", a);
        ctrl->AddState("B", b);
        ctrl->AddTransition("A", "B").When("go").duration = 0.2f;
        Animator* anim = Rig(ctrl, byCall ? "RigCall" : "RigTransition");
        Run(1, 0.1f);
        // CrossFade starts the fade right away, while the transition needs an advance to notice
        // its condition. Both branches therefore reach the next check with a fade that has just
        // begun.
        if (byCall) anim->CrossFade("B", 0.2f);
        else {
            anim->SetBool("go", true);
            Run(1, 0.1f);  // the transition starts at the end of this advance
        }
        ASSERT_TRUE(anim->isInTransition());
        // 0.1 s of a 0.2 s fade gives a weight of one half: x goes from 0 towards 2 and stands at
        // 1, the yaw at 45 of 90 degrees, and ArmL between 1 and its rest height 0.5, at 0.75.
        Run(1, 0.1f);
        // The old state stays current until the fade ends; until then the target is reported as
        // the next state.
        EXPECT_EQ(anim->currentStateName(), "A");
        EXPECT_EQ(anim->nextStateName(), "B");
        ExpectNear(body->localPosition(), {1, 0, 0});
        EXPECT_NEAR(Yaw(body), 45.0f, 0.01f);
        ExpectNear(arm->localPosition(), {0, 0.75f, 0});  // half-way back to its rest pose
        Run(1, 0.1f);
        EXPECT_EQ(anim->currentStateName(), "B");
        EXPECT_FALSE(anim->isInTransition());
        ExpectNear(body->localPosition(), {2, 0, 0});
        ExpectNear(arm->localPosition(), {0, 0.5f, 0});  // B does not animate it: rest pose
    }
}

TEST_F(AnimatorTest, InterruptedCrossFadeBlendsFromThePoseOnScreen) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("A", Hold({0, 0, 0}));
    ctrl->AddState("B", Hold({2, 0, 0}));
    ctrl->AddState("C", Hold({-2, 0, 0}));
    Animator* a = Rig(ctrl);
    Run(1, 0.1f);
    a->CrossFade("B", 0.2f);
    Run(1, 0.1f);
    ASSERT_NEAR(body->localPosition().x, 1.0f, 1e-4f);
    a->CrossFade("C", 0.2f);
    Run(1, 0.1f);
    // Half-way from the displayed x of 1 to C's -2 is -0.5. Blending from B's own pose at 2 would
    // give 0, and from A's at 0 would give -1.
    EXPECT_NEAR(body->localPosition().x, -0.5f, 1e-4f);
    Run(1, 0.1f);
    EXPECT_EQ(a->currentStateName(), "C");
    EXPECT_NEAR(body->localPosition().x, -2.0f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedsMultiply) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddFloat("mult", 3);
    ctrl->AddState("S", Hold({}), 0.5f).speedParameter = "mult";
    Animator* a = Rig(ctrl);
    a->speed = 2;
    Run(1, 0.5f);
    // The clip is one second long and loops, so 1.5 also shows that normalized time counts whole
    // passes and does not wrap to 0.5.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.5f);  // 0.5 s x 2 x 0.5 x 3
}

// ---- sampling ----

// Rotation keys a few degrees apart and keys far apart both turn at an even rate between keys.
TEST(AnimationClipTest, RotationBetweenKeysTurnsEvenly) {
    struct Case {
        float fromYaw, toYaw, at, wantYaw;
    };
    const Case cases[] = {
        {0, 20, 0.3f, 6.0f},    // close keys
        {0, 20, 0.75f, 15.0f},
        {-5, 5, 0.5f, 0.0f},
        {0, 120, 0.25f, 30.0f},  // far apart
        {0, 170, 0.5f, 85.0f},
    };
    for (const Case& c : cases) {
        // The keys are one second apart, so the sample time is also the fraction of the turn: 0.25
        // of 120 degrees is 30. A plain normalized lerp of the quaternions would give about 27.8
        // there, well outside the tolerance.
        std::vector<RotationKey> keys = {{0.0f, Quaternion::Euler(0, c.fromYaw, 0), 0, 0},
                                         {1.0f, Quaternion::Euler(0, c.toYaw, 0), 0, 0}};
        const Quaternion q = AnimationClip::Sample(keys, c.at);
        // Euler angles may come back just below 360. Mapping values above 180 to negative ones
        // lets the case from -5 to 5 compare against 0.
        EXPECT_NEAR(q.eulerAngles().y > 180 ? q.eulerAngles().y - 360 : q.eulerAngles().y, c.wantYaw, 0.1f)
            << c.fromYaw << " to " << c.toYaw << " at " << c.at;
        // Sampling must return a unit quaternion, whichever way it interpolates.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

TEST_F(AnimatorTest, ClipSamplingInterpolatesKeysAndWrapsLoops) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddPositionKey("Body", 0, {0, 0, 0});
    clip->AddPositionKey("Body", 1, {2, 0, 0});
    clip->AddPositionKey("Body", 2, {2, 4, 0});
    clip->AddEulerKey("Body", 0, {0, 0, 0});
    clip->AddEulerKey("Body", 2, {0, 90, 0});
    clip->loop = true;
    auto eased = std::make_shared<AnimationClip>();
    // The two extra numbers shape the curve. With these it eases in and out: at 0.25 the factor is
    // 3 x 0.0625 - 2 x 0.015625 = 0.15625, and times 4 that gives 0.625.
    eased->AddPositionKey("Body", 0, {0, 0, 0}, 0, 1);
    eased->AddPositionKey("Body", 1, {4, 0, 0}, 1, 0);

    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Loop", clip);
    // The state overrides looping for itself only, so the same clip still wraps in "Loop".
    ctrl->AddState("Once", clip).loop = AnimatorState::Loop::Once;
    ctrl->AddState("Eased", eased);
    Animator* a = Rig(ctrl);
    ASSERT_FLOAT_EQ(clip->length, 2.0f);

    struct Case {
        const char* state;
        float time;
        Vector3 pos;
        float yaw;
    };
    const Case cases[] = {
        {"Loop", 0.5f, {1, 0, 0}, 22.5f},
        {"Loop", 1.5f, {2, 2, 0}, 67.5f},
        {"Loop", 2.5f, {1, 0, 0}, 22.5f},   // wrapped into the second pass
        {"Once", 3.0f, {2, 4, 0}, 90.0f},   // held at the end
        {"Eased", 0.25f, {0.625f, 0, 0}, 0},  // smoothstep(0.25) x 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.time));
        const float len = ctrl->states[static_cast<size_t>(ctrl->FindState(c.state))].length();
        // Play takes its start time in clip lengths, not seconds: 2.5 s of the two-second clip is
        // 1.25, which wraps to 0.5 s into the second pass.
        a->Play(c.state, c.time / len);
        // A zero step applies the pose at the requested time without moving past it.
        Animators::Advance(world, 0);
        ExpectNear(body->localPosition(), c.pos);
        EXPECT_NEAR(Yaw(body), c.yaw, 0.01f);
    }
}

TEST_F(AnimatorTest, BlendShapeCurvesDriveTheRenderer) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddBlendShapeKey("Body", 1, 0, 0);
    clip->AddBlendShapeKey("Body", 1, 1, 100);
    // A curve can name its shape instead of giving an index; the target component resolves "Blink"
    // to 2.
    clip->AddBlendShapeKey("Body", "Blink", 0, 10);
    clip->AddBlendShapeKey("Body", "Blink", 1, 30);
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Talk", clip);
    Animator* a = Rig(ctrl);
    auto* face = body->gameObject()->AddComponent<FakeFace>();
    a->Play("Talk", 0.5f);
    Animators::Advance(world, 0);
    // Half-way through the clip both curves are at their midpoints, 50 of 0 to 100 and 20 of 10 to
    // 30. Shape 0 has no curve and keeps its weight.
    EXPECT_FLOAT_EQ(face->weights[1], 50.0f);
    EXPECT_FLOAT_EQ(face->weights[2], 20.0f);
    EXPECT_FLOAT_EQ(face->weights[0], 0.0f);
}

// ---- events ----

TEST_F(AnimatorTest, EventsFireOncePerPass) {
    struct Case {
        const char* name;
        bool loop;
        float stepAt;  // time of the "Step" event; "Hit" is at 0
        float dt;
        int frames;
        int steps, hits;
    };
    // Events fire for the stretch of time a frame covers, so large steps lose none and repeats
    // come only from new passes. A single 2.2 s frame passes 0, 1 and 2 for three hits, and 0.5
    // and 1.5 for two steps. Four frames of 0.25 s land exactly on 1.0, which is already the start
    // of the next pass and gives a second hit. The one-shot case holds at its end for 2 s without
    // firing again.
    const Case cases[] = {
        {"one pass at 60 Hz", true, 0.5f, 1.0f / 60, 59, 1, 1},
        {"frames landing exactly on the events", true, 0.5f, 0.25f, 4, 1, 2},
        {"a frame jumping past the event", true, 0.5f, 0.3f, 2, 1, 1},
        {"one frame spanning two loops", true, 0.5f, 2.2f, 1, 2, 3},
        {"loop wraps at 60 Hz", true, 0.5f, 1.0f / 60, 160, 3, 3},
        {"one-shot end event while held at the end", false, 1.0f, 0.25f, 12, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = std::make_shared<AnimationClip>();
        clip->AddPositionKey("Body", 0, {});
        clip->length = 1;
        clip->loop = c.loop;
        clip->AddEvent(0, "Hit");
        clip->AddEvent(c.stepAt, "Step");
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->AddState("S", clip);
        // A new rig brings a new probe, so the counts start at zero for each case.
        Rig(ctrl, c.name);
        Run(c.frames, c.dt);
        EXPECT_EQ(probe->steps, c.steps);
        EXPECT_EQ(probe->hits, c.hits);
    }
}

TEST_F(AnimatorTest, EventWithoutReceiverLogsOnce) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddEvent(0.5f, "NoSuchHandler");
    clip->length = 1;
    clip->loop = true;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("S", clip);
    Rig(ctrl, "LonelyRig");
    Log::BeginCapture();
    // 200 frames are 3.3 s, so the event at 0.5 comes up in three passes and is logged for only
    // the first.
    Run(200);
    auto lines = Log::EndCapture();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("NoSuchHandler") != std::string::npos; }),
              1);
}

TEST_F(AnimatorTest, EventHandlersMayChangeOrRemoveTheAnimator) {
    // "Act" at 0.25 and "Step" at 0.5 both lie inside one 0.6 s frame.
    auto clip = std::make_shared<AnimationClip>();
    clip->AddPositionKey("Body", 0, {});
    clip->AddEvent(0.25f, "Act");
    clip->AddEvent(0.5f, "Step");
    clip->length = 1;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("Attack", clip);
    ctrl->AddState("Idle", Hold({3, 0, 0}));
    struct Case {
        const char* name;
        std::function<void(EventActor&)> action;
        const char* state;  // afterwards
        int steps;          // later events of the same frame
    };
    // Leaving the state or dropping the controller cancels what remains of the frame, so "Step" is
    // not delivered. Disabling or destroying does not cut the frame short: the animator still
    // delivers "Step" in the same advance and reports the state it was in.
    const Case cases[] = {
        {"switches state", [](EventActor& e) { e.GetComponent<Animator>()->Play("Idle"); }, "Idle", 0},
        {"disables the animator", [](EventActor& e) { e.GetComponent<Animator>()->SetEnabled(false); }, "Attack", 1},
        {"destroys the object", [](EventActor& e) { e.world()->Destroy(e.gameObject()); }, "Attack", 1},
        {"drops the controller", [](EventActor& e) { e.GetComponent<Animator>()->controller = nullptr; }, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = Rig(ctrl, c.name);
        root->AddComponent<EventActor>()->action = c.action;
        Run(1, 0.6f);
        // Reading the animator is still valid after the handler destroyed its object, because
        // removal waits for ProcessDestroys.
        EXPECT_EQ(a->currentStateName(), c.state);
        EXPECT_EQ(probe->steps, c.steps);
        // The state chosen by the handler must show its pose in the same frame, not one frame
        // later.
        if (std::string(c.state) == "Idle") {
            EXPECT_EQ(body->localPosition().x, 3.0f);
        }
        // Further frames run first with the changed rig still present. Its object, if destroyed,
        // goes away only afterwards, and the animator pointer is not used again.
        Run(3, 0.6f);
        world.ProcessDestroys();
    }
    // Advances once more after the last removal, when the world holds both surviving and removed
    // rigs.
    Run(3, 0.6f);
}

// ---- enabling, missing targets, misuse ----

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorKeepsItsPose) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddPositionKey("Body", 0, {0, 0, 0});
    clip->AddPositionKey("Body", 1, {1, 0, 0});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("S", clip);
    for (bool viaObject : {false, true}) {
        SCOPED_TRACE(viaObject ? "object inactive" : "component disabled");
        Animator* a = Rig(ctrl, viaObject ? "RigObj" : "RigComp");
        Run(15);
        const float t = a->normalizedTime();
        const Vector3 pose = body->localPosition();
        if (viaObject) root->SetActive(false);
        else a->SetEnabled(false);
        Run(30);
        // Neither the time nor the pose may move during the 30 frames of pause. Exact equality on
        // the position shows that it is not recomputed to nearly the same value.
        EXPECT_FLOAT_EQ(a->normalizedTime(), t);
        EXPECT_EQ(body->localPosition(), pose);
        if (viaObject) root->SetActive(true);
        else a->SetEnabled(true);
        Run(15);
        // 15 frames before the pause and 15 after make half of the one-second clip. Had the paused
        // time counted, the result would be 1.0.
        EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-4f);
    }
}

TEST_F(AnimatorTest, DestroyedTargetIsSkipped) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddPositionKey("Body", 0, {0, 0, 0});
    clip->AddPositionKey("Body", 1, {1, 0, 0});
    clip->AddPositionKey("Body/ArmL", 0, {0, 2, 0});
    // A path that matches no object from the start, next to ArmL, which exists now and is
    // destroyed midway. Neither may disturb the curve on Body.
    clip->AddPositionKey("Body/Missing", 0, {0, 2, 0});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddState("S", clip);
    Animator* a = Rig(ctrl);
    Run(6);
    world.Destroy(arm->gameObject());
    // Destroy only marks the object; this call removes it, so the following frames run with a
    // target that is really gone.
    world.ProcessDestroys();
    Run(24);
    EXPECT_NEAR(body->localPosition().x, 0.5f, 1e-4f);
    // Looks the paths up again, now with two of them missing. Playback time is kept: 36 frames in
    // all put x at 0.6.
    a->Rebind();
    Run(6);
    EXPECT_NEAR(body->localPosition().x, 0.6f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownNamesLogOnceAndChangeNothing) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->name = "misuse";
    ctrl->AddBool("flag");
    ctrl->AddState("Idle", Hold({}));
    Animator* a = Rig(ctrl, "MisuseRig");
    Log::BeginCapture();
    // The repeats show that a mistake made every frame does not flood the log.
    for (int i = 0; i < 3; ++i) {
        a->SetBool("nosuch", true);
        a->SetFloat("flag", 1.0f);  // wrong type
        a->Play("Nowhere");
    }
    // An unknown parameter reads as false. This read is still inside the capture, so it must not
    // add a second line about the same name.
    EXPECT_FALSE(a->GetBool("nosuch"));
    EXPECT_FALSE(a->GetBool("flag"));
    EXPECT_EQ(a->currentStateName(), "Idle");
    auto lines = Log::EndCapture();
    for (const char* word : {"'nosuch'", "'flag'", "'Nowhere'"}) {
        SCOPED_TRACE(word);
        // Other lines may be captured too, so only those with the quoted name are counted.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(word) != std::string::npos; }),
                  1);
    }
}

TEST_F(AnimatorTest, AdvancingAllocatesNothing) {
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    auto walk = std::make_shared<AnimationClip>();
    walk->AddPositionKey("Body", 0, {0, 0, 0});
    walk->AddPositionKey("Body", 0.5f, {0, 1, 0});
    walk->AddEulerKey("Body/ArmL", 0, {0, 0, 0});
    walk->AddEulerKey("Body/ArmL", 0.5f, {40, 0, 0});
    walk->AddEvent(0.25f, "Step");
    walk->loop = true;
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->AddBool("run");
    ctrl->AddState("Idle", Hold({}));
    ctrl->AddState("Walk", walk);
    ctrl->AddTransition("Idle", "Walk").When("run").duration = 0.2f;
    ctrl->AddTransition("Walk", "Idle").When("run", CM::IfNot).duration = 0.2f;
    Animator* a = Rig(ctrl);
    // The first frames may allocate while the animator sets itself up, so they run before the
    // count is taken.
    Run(10);
    const uint64_t before = AllocCounter::Count();
    for (int i = 0; i < 300; ++i) {
        // Switches "run" on at frames 0, 100 and 200 and off at 50, 150 and 250. Each change
        // starts a 0.2 s fade, about 12 frames, so the measured stretch covers fades in both
        // directions as well as plain looping and events.
        if (i % 50 == 0) a->SetBool("run", (i / 50) % 2 == 0);
        Animators::Advance(world, 1.0f / 60);
    }
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
    // Guards against an empty success: the walk must really have played and fired its event.
    EXPECT_GT(probe->steps, 0);
}

// ---- files ----

TEST_F(AnimatorTest, LoadsTheTestControllerFromFiles) {
    // The rig's files are fixtures of the tests (tests/platform/fixtures/animations).
    struct FixtureFolder {
        FixtureFolder() { SetAnimationAssetDir(TestPaths::Sources() + "/platform/fixtures/animations"); }
        // As a destructor this also runs when an ASSERT leaves the test early, so later tests do
        // not load from the fixture folder.
        ~FixtureFolder() { SetAnimationAssetDir(""); }
    } folder;
    std::string err;
    auto ctrl = AnimatorController::Load("test_rig", err);
    ASSERT_TRUE(ctrl) << err;
    // Compares pointers, so a second load must return the same object and not an equal copy.
    // Changing a loaded controller would therefore affect its other users.
    EXPECT_EQ(AnimatorController::Load("test_rig", err), ctrl) << "cached";
    ASSERT_EQ(ctrl->states.size(), 2u);
    ASSERT_TRUE(ctrl->states[0].clip);
    EXPECT_EQ(ctrl->states[0].clip, AnimationClip::Load("test_rig_idle", err)) << "the clip file is shared";
    EXPECT_TRUE(Assets::HasLoader("AnimatorController"));

    Animator* a = Rig(ctrl);
    Run(30);  // half a breath
    EXPECT_NEAR(body->localPosition().y, 1.1f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::identity()), 20.0f, 0.05f);
    EXPECT_EQ(probe->steps, 1);
    a->SetTrigger("Wave");
    Run(40);
    EXPECT_EQ(probe->hits, 1);
    Run(40);
    // Nothing asks for the return to Idle: within 80 frames of the trigger the wave has ended and
    // the controller has gone back by itself.
    EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST(AnimationFilesTest, ErrorsNameTheFileAndTheJsonPath) {
    // Wraps a clip body in a controller with one state, which is why errors in inline clips start
    // with /states/0/clip.
    auto clip = [](const std::string& body) {
        return R"({"states": [{"name": "S", "clip": {)" + body + R"(}}]})";
    };
    struct Case {
        const char* name;
        std::string json;
        const char* expect;
    };
    // Paths count from zero, so position/1 is the second key. The expected text needs to appear
    // only somewhere in the message, and several cases leave out the file name. The transition
    // that never fires has neither a condition nor an exit time.
    const Case cases[] = {
        {"broken JSON", R"({"states": [)", "bad.controller.json: invalid JSON"},
        {"no states", R"({"states": []})", "bad.controller.json: /states: a controller needs at least one state"},
        {"unknown target state",
         R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Nope", "hasExitTime": true}]})",
         "bad.controller.json: /transitions/0/to: unknown state 'Nope'"},
        {"unknown mode",
         R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "Any State", "to": "A", "conditions": [{"parameter": "b", "mode": "Iff"}]}]})",
         "/transitions/0/conditions/0/mode: unknown condition mode 'Iff'"},
        {"mode that does not fit the type",
         R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
             "transitions": [{"from": "Any State", "to": "A", "conditions": [{"parameter": "f"}]}]})",
         "/transitions/0/conditions/0: mode If does not apply to float parameter 'f'"},
        {"transition that can never fire",
         R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
         "/transitions/0: never fires"},
        {"typo in an inline clip", clip(R"("curves": [{"path": "Body", "positon": []}])"),
         "/states/0/clip/curves/0/positon: unknown key"},
        {"short vector", clip(R"("curves": [{"path": "B", "position": [{"time": 0, "value": [0, 1, 0]},
                                                                       {"time": 1, "value": [0, 1]}]}])"),
         "/states/0/clip/curves/0/position/1/value: expected an array of 3 numbers"},
        {"negative key time", clip(R"("events": [{"time": -1, "function": "F"}])"),
         "/states/0/clip/events/0/time: time must not be negative"},
        {"missing clip file", R"({"states": [{"name": "S", "clip": "no_such_clip"}]})",
         "/states/0/clip: cannot load clip 'no_such_clip': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        // A failed parse returns null and leaves its explanation in err, which is a fresh string
        // for each case.
        EXPECT_FALSE(AnimatorController::Parse(c.json, "bad.controller.json", err));
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    std::string err;
    // Loading by name adds the ".clip.json" ending, and the message must show the resulting file
    // name.
    EXPECT_FALSE(AnimationClip::Load("no_such_clip", err));
    EXPECT_NE(err.find("no_such_clip.clip.json: cannot open file"), std::string::npos) << err;
}

}  // namespace
