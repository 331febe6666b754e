// Tweens: ease curves, frame-exact timing against a fixed step (start frame, delay, loops,
// completion), killing by handle and by target, quiet death with a destroyed target, sequence
// layout and looping, handle safety after the end, unscaled time, scene switches, shortcut shapes,
// and that running and restarting tweens does not allocate once the pool is warm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/tween.h"

using namespace eng;

namespace {

// A target that is neither a GameObject nor a Transform, so a kill aimed at the transform can be
// told apart from one aimed at the whole object. The tweens reach value through getter and setter
// lambdas.
class Probe : public Component {
    COMPONENT(Probe)
public:
    float value = 0;
};

// In seconds. Ten steps make a one second tween, so a linear move over 10 units advances one unit
// a frame. 0.1 has no exact float form, which is why values in mid flight are compared with a
// tolerance.
constexpr float kStep = 0.1f;

// Compares per axis with one absolute tolerance. EXPECT rather than ASSERT lets a failure report
// all three axes, and what names the table row the call came from.
void ExpectNear3(const Vector3& got, const Vector3& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

}  // namespace

// The reflected name carries a test prefix of its own, apart from the class name used in the code.
REFLECT(Probe, "TweenTestProbe") { r.field("value", &Probe::value); }

class TweenTest : public ::testing::Test {
protected:
    // The clock is static, so it is reset first to make the frame numbers in the log count from
    // the start of each test. Tweens calls name no world, so the fixture's world becomes the
    // current one before a test creates any.
    void SetUp() override {
        Time::Reset();
        World::SetCurrent(&world);
        a = GameObject::Create("a", &world)->transform();
        b = GameObject::Create("b", &world)->transform();
    }
    // The pause test leaves Time::timeScale at 0, and static state outlives the fixture. Without
    // this reset a later suite in the same program could start with a stopped clock.
    void TearDown() override { Time::Reset(); }
    // Runs whole loop frames with empty input, not just the tween pass, so deferred work such as
    // Destroy happens as it does in the game. dt is in seconds.
    void Frames(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i) loop.Frame(dt, RawInput{});
    }
    // Joins a label with the current frame number, as in "done@10", so one string comparison
    // checks both the order of callbacks and the exact frame they ran in.
    std::string At(const char* what) { return std::string(what) + "@" + std::to_string(Time::frameCount); }

    // Declared before loop because members are initialised in order and loop is built from world.
    World world;
    Loop loop{world};
    Transform* a = nullptr;
    Transform* b = nullptr;
    std::vector<std::string> log;
};

// ---- eases ----

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHitsKnownPoints) {
    // Casting the index to Ease relies on the enum values running from 0 to kEaseCount - 1 without
    // gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, -0.5f), 0.0f, 1e-6f) << EaseName(e) << " clamps below 0";
        EXPECT_NEAR(Evaluate(e, 1.5f), 1.0f, 1e-6f) << EaseName(e) << " clamps above 1";
    }
    // One sample of a curve: the ease, the time put in and the value that must come out.
    struct Point {
        Ease ease;
        float t, want;
    };
    // The wanted values come from the closed formulas. InOutQuad at 0.25 is 2 * 0.25 * 0.25 =
    // 0.125, and InExpo at 0.5 is 2 to the power -5 = 0.03125. InBack and the elastic curves leave
    // the 0 to 1 range on purpose. OutBounce is sampled at 0.2, 0.5, 0.8 and 0.95, once in each of
    // its four arcs, since every arc has its own offset.
    const Point points[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},    {Ease::InQuint, 0.5f, 0.03125f},    {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.1339746f},  {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutBounce, 0.2f, 0.3025f},  {Ease::OutBounce, 0.8f, 0.94f},      {Ease::OutBounce, 0.95f, 0.98453125f},
    };
    for (const Point& p : points) EXPECT_NEAR(Evaluate(p.ease, p.t), p.want, 1e-5f) << EaseName(p.ease);
}

// For quadratic curves at t = 0.3, Out gives 1 - 0.7 * 0.7 = 0.51, which is one minus In at 0.7.
// The same relation must hold in each family, whatever its formula.
TEST(EaseTest, OutMirrorsInAndInOutIsPointSymmetric) {
    // Each family is written out separately, so these relations catch a wrong constant or sign.
    for (int f = 0; f < 10; ++f) {
        // The arithmetic relies on the enum order: Linear at 0, then ten groups of three as In,
        // Out, InOut. Family 0 uses values 1, 2 and 3, family 9 uses 28, 29 and 30. An ease
        // inserted in the middle would shift the groups and break this test.
        const Ease in = static_cast<Ease>(1 + 3 * f), out = static_cast<Ease>(2 + 3 * f), both = static_cast<Ease>(3 + 3 * f);
        EXPECT_NEAR(Evaluate(both, 0.5f), 0.5f, 1e-5f) << EaseName(both);
        // The samples lie on both sides of the middle, so the two halves of an InOut curve, which
        // are separate branches, are both evaluated.
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 1e-5f) << EaseName(out) << " t=" << t;
            EXPECT_NEAR(Evaluate(both, t), 1.0f - Evaluate(both, 1.0f - t), 1e-5f) << EaseName(both) << " t=" << t;
        }
    }
}

TEST(EaseTest, ParsesNamesIgnoringCaseAndRejectsUnknown) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        // A round trip through the printed name, so a new ease without a matching name entry stops
        // the test here.
        ASSERT_EQ(ParseEase(EaseName(e)), e) << EaseName(e);
    }
    EXPECT_EQ(ParseEase("outquad"), Ease::OutQuad);
    EXPECT_EQ(ParseEase("INOUTBACK"), Ease::InOutBack);
    // The whole string must match: an extra letter, a space inside the name and a family without
    // its direction are each refused with an empty optional.
    for (const char* bad : {"", "OutQuadd", "Out Quad", "Quad"}) EXPECT_FALSE(ParseEase(bad).has_value()) << bad;
}

// ---- timing ----

TEST_F(TweenTest, OneSecondTweenCreatedBeforeAFrameEndsOnItsTenthStepAndCompletesOnce) {
    int completes = 0;
    // Linear makes x equal to the frame number, 10 units over 10 steps, so the loop below can
    // compare against f itself.
    Tween lin = Tweens::Move(a, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { log.push_back(At("done")); });
    Tweens::MoveY(b, 10.0f, 1.0f).OnComplete([&] { ++completes; });  // default ease: OutQuad
    for (int f = 1; f <= 9; ++f) {
        Frames(1);
        ASSERT_NEAR(a->position().x, static_cast<float>(f), 1e-3f) << "frame " << f;
        // A tween made before a frame is advanced in that very frame, so after one step its
        // elapsed time is one step and not zero.
        if (f == 1) {
            EXPECT_NEAR(lin.Elapsed(), kStep, 1e-6f);
        }
        // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so y stands at 7.5 where a linear move
        // would be at 5.
        if (f == 5) {
            EXPECT_NEAR(b->position().y, 7.5f, 1e-3f);
        }
    }
    // Nine steps are 0.9 s, so nothing may have completed yet. This pins the end to the tenth
    // step, not just to some step before the eleventh.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(lin.IsActive());
    Frames(1);
    // Exact equality on purpose: the last step has to write the end value itself, since a sum of
    // ten float steps need not land on it.
    EXPECT_EQ(a->position().x, 10.0f);
    EXPECT_EQ(b->position().y, 10.0f);
    EXPECT_EQ(log, std::vector<std::string>{"done@10"});
    EXPECT_FALSE(lin.IsActive());
    // Extra frames after the end show that the completion callback does not run again and that the
    // finished tweens no longer count as active.
    Frames(3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayLeavesTheValueAloneAndTheStartIsReadWhenItEnds) {
    Tweens::MoveX(a, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    a->SetPosition({4, 0, 0});  // after creation: the tween must start from here
    // At 0.2 s the delay of 0.25 s is still running, so x is exactly where SetPosition left it.
    Frames(2);
    EXPECT_EQ(a->position().x, 4.0f);
    Frames(1);  // 0.3 s: the delay ended 0.05 s into this frame, which is played at once
    // The distance is taken from the late start, 10 - 4 = 6, and a twentieth of it has been
    // played, giving 4.3. A start read at creation would give 0.5 instead.
    EXPECT_NEAR(a->position().x, 4.0f + 6.0f * 0.05f, 1e-3f);
}

TEST_F(TweenTest, LoopTypesReplayRewindOrAddOnAndCountEachCycle) {
    // One loop type with its expected path. The frames in xAtFrame must be in ascending order,
    // because the loop below walks the list with a single index.
    struct Case {
        LoopType type;
        int loops;
        std::vector<std::pair<int, float>> xAtFrame;  // 0.25 s frames, 1 s cycles, 0 -> 4
        int lastFrame;
    };
    // At a cycle boundary the next cycle's first value is shown: Restart is back at 0 in frame 4.
    // The last boundary has no next cycle, so Restart rests on 4 in frame 12. Yoyo over two loops
    // ends where it began, and Incremental adds 4 to the end of the first cycle to reach 8.
    const Case cases[] = {
        {LoopType::Restart, 3, {{2, 2}, {4, 0}, {6, 2}, {10, 2}, {12, 4}}, 12},
        {LoopType::Yoyo, 2, {{2, 2}, {4, 4}, {6, 2}, {8, 0}}, 8},
        {LoopType::Incremental, 2, {{2, 2}, {4, 4}, {6, 6}, {8, 8}}, 8},
    };
    for (const Case& c : cases) {
        const std::string name = "loop type " + std::to_string(static_cast<int>(c.type));
        Transform* t = GameObject::Create("looper", &world)->transform();
        int steps = 0, completes = 0;
        Tween tw = Tweens::MoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        tw.OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
        size_t next = 0;
        for (int f = 1; f <= c.lastFrame; ++f) {
            Frames(1, 0.25f);
            if (next < c.xAtFrame.size() && c.xAtFrame[next].first == f) {
                EXPECT_NEAR(t->position().x, c.xAtFrame[next].second, 1e-4f) << name << " frame " << f;
                ++next;
            }
            // One frame before the end nothing may have completed, so the single completion
            // counted below must fall in the last frame.
            if (f == c.lastFrame - 1) {
                EXPECT_EQ(completes, 0) << name;
            }
        }
        // OnStepComplete runs at the end of each cycle, the final one included, so its count
        // equals the number of loops, while OnComplete runs once for the whole tween.
        EXPECT_EQ(steps, c.loops) << name;
        EXPECT_EQ(completes, 1) << name;
        EXPECT_FALSE(tw.IsActive()) << name;
    }
}

TEST_F(TweenTest, KillStopsWhereItIsWhileKillCompleteJumpsToTheEnd) {
    for (bool complete : {false, true}) {
        // Both passes share the same transform, so it goes back to the origin before the next
        // tween reads its start.
        a->SetPosition({});
        int completes = 0;
        Tween tw = Tweens::MoveX(a, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
        Frames(3);
        tw.Kill(complete);
        const float x = a->position().x;
        // Three linear steps of one unit leave x at 3. With complete set, the kill jumps to 10 and
        // also runs OnComplete.
        EXPECT_NEAR(x, complete ? 10.0f : 3.0f, 1e-3f) << complete;
        EXPECT_EQ(completes, complete ? 1 : 0);
        EXPECT_FALSE(tw.IsActive());
        Frames(3);
        // Three more frames would carry a surviving tween to x = 6, so equality with the saved x
        // shows that it stopped.
        EXPECT_EQ(a->position().x, x) << "a killed tween must not move again";
        tw.Complete();
        EXPECT_EQ(completes, complete ? 1 : 0) << "a dead handle must not complete again";
    }

    // Completing before the first frame still reads the start (relative end) first; completing an
    // endless tween finishes its current cycle.
    a->SetPosition({1, 0, 0});
    // The end of a relative tween is start plus offset, 1 + 2 = 3. No frame has run yet, so
    // Complete has to read the start itself before it can work out the end.
    Tweens::MoveX(a, 2.0f, 1.0f).SetRelative().Complete();
    EXPECT_EQ(a->position().x, 3.0f);
    b->SetPosition({});
    int completes = 0;
    // A loop count of -1 means no end, so this tween stays active until something completes or
    // kills it.
    Tween endless = Tweens::MoveX(b, 4.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    endless.OnComplete([&] { ++completes; });
    Frames(15);  // in the second, backwards cycle
    EXPECT_TRUE(endless.IsActive());
    endless.Complete();
    // After 1.5 s the Yoyo is halfway back from 4 to 0. The end of that backwards cycle is 0, so
    // Complete goes there and not to 4.
    EXPECT_EQ(b->position().x, 0.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillByTargetMatchesTheTransformOrEverythingOnTheObject) {
    struct Case {
        bool byObject;
        int wantKilled;
    };
    // Killing by transform takes the move and the sequence that scales the same transform, hence
    // 2. Killing by object also takes the tween on the probe and the one on the object itself,
    // hence 4.
    for (const Case c : {Case{false, 2}, Case{true, 4}}) {
        // A fresh world for each case, so the kill counts cannot include tweens left by the case
        // before.
        World w;
        World::SetCurrent(&w);
        GameObject* soldier = GameObject::Create("soldier", &w);
        Probe* probe = soldier->AddComponent<Probe>();
        Transform* other = GameObject::Create("other", &w)->transform();
        float sink = 0;
        Tween move = Tweens::Move(soldier->transform(), {1, 0, 0}, 1.0f);
        Tween viaComponent =
            Tweens::To(probe, [probe] { return probe->value; }, [probe](float v) { probe->value = v; }, 1.0f, 1.0f);
        // Targets the GameObject itself, the third kind of target after a transform and a
        // component.
        Tween viaObject = Tweens::To(soldier, [&] { return sink; }, [&](float v) { sink = v; }, 1.0f, 1.0f);
        Sequence seq = Tweens::NewSequence();
        // The sequence is given no target of its own, so it can be matched only through the tween
        // nested in it.
        seq.Append(Tweens::Scale(soldier->transform(), 2.0f, 1.0f));
        // The control: a tween on another object, which both kinds of kill must leave running.
        Tween untouched = Tweens::Move(other, {1, 0, 0}, 1.0f);

        EXPECT_TRUE(Tweens::IsTweening(soldier));
        const int killed = c.byObject ? Tweens::Kill(soldier) : Tweens::Kill(soldier->transform());
        EXPECT_EQ(killed, c.wantKilled) << c.byObject;
        EXPECT_FALSE(move.IsActive());
        EXPECT_FALSE(seq.IsActive()) << "a sequence moving the target goes too";
        EXPECT_EQ(viaComponent.IsActive(), !c.byObject);
        EXPECT_EQ(viaObject.IsActive(), !c.byObject);
        EXPECT_TRUE(untouched.IsActive());
        EXPECT_EQ(Tweens::IsTweening(soldier), !c.byObject);
        EXPECT_FALSE(Tweens::IsTweening(soldier->transform()));
        EXPECT_TRUE(Tweens::IsTweening(other));
        // w is destroyed at the closing brace, so the current world must point elsewhere before
        // that.
        World::SetCurrent(&world);
    }
}

TEST_F(TweenTest, TweenOfADestroyedTargetDiesWithoutTouchingItOrCallingBack) {
    GameObject* go = GameObject::Create("doomed", &world);
    Probe* probe = go->AddComponent<Probe>();
    // Adding the bool dead counts a call only once the target is gone. Updates made while it is
    // alive are normal and add 0.
    int calls = 0, setsAfterDeath = 0;
    bool dead = false;
    Tweens::Move(go->transform(), {5, 0, 0}, 1.0f).OnUpdate([&] { calls += dead; }).OnComplete([&] { ++calls; });
    // The tween is made without a target and tied to the probe afterwards, so SetTarget alone has
    // to be enough to end it with the probe.
    Tweens::To(nullptr, [] { return 0.0f; }, [&](float) { setsAfterDeath += dead; }, 1.0f, 1.0f).SetTarget(probe);
    Sequence seq = Tweens::NewSequence();
    // This sequence lasts 0.5 s and only 0.3 s are played before the object is gone, so neither
    // its callback nor a completion can run legitimately.
    seq.Append(Tweens::Scale(go->transform(), 2.0f, 0.5f)).AppendCallback([&] { ++calls; });
    Frames(2);
    Destroy(go);
    Frames(1);  // destroyed at the end of this frame
    dead = true;
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "tweens of a dead target no longer count";
    EXPECT_FALSE(seq.IsActive());
    // 1.2 s is longer than any tween made here, so one that had survived would reach its end and
    // be counted.
    Frames(12);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(setsAfterDeath, 0);
    Tweens::KillAll(true);  // completing must not touch them either
    EXPECT_EQ(calls, 0);
}

// ---- sequences ----

TEST_F(TweenTest, SequenceLaysOutAppendJoinInsertIntervalAndCallbacks) {
    // A third transform, so the inserted tween writes to something the appended and joined ones do
    // not touch.
    Transform* c = GameObject::Create("c", &world)->transform();
    Sequence seq = Tweens::NewSequence();
    // Join starts with the tween appended last. Insert takes an absolute time and does not move
    // the append point, so the Append after it begins at 0.7 and not at 0.3. The second move on a
    // reads its start when it is reached, which is why it runs from 1 to 3.
    seq.Append(Tweens::MoveX(a, 1.0f, 0.5f).SetEase(Ease::Linear))           // [0, 0.5]
        .Join(Tweens::MoveY(b, 1.0f, 0.3f).SetEase(Ease::Linear))            // [0, 0.3]
        .AppendInterval(0.2f)                                                // to 0.7
        .AppendCallback([&] { log.push_back(At("cb")); })                    // at 0.7
        .Insert(0.1f, Tweens::LocalMoveZ(c, 1.0f, 0.2f).SetEase(Ease::Linear))  // [0.1, 0.3]
        .Append(Tweens::MoveX(a, 3.0f, 0.3f).SetEase(Ease::Linear))          // [0.7, 1.0], starts at x = 1
        .InsertCallback(0.0f, [&] { log.push_back(At("start")); })
        .OnComplete([&] { log.push_back(At("done")); });
    // 0.5 + 0.2 + 0.3 = 1.0. The joined and inserted tweens end at 0.3 and add nothing to the
    // length.
    EXPECT_NEAR(seq.Duration(), 1.0f, 1e-6f);
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "nested tweens play through their sequence";

    // At 0.1 s, a is a fifth of the way through 0.5 s, b a third through 0.3 s, and the inserted
    // tween is only starting, so c is still at 0.
    Frames(1);
    EXPECT_NEAR(a->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b->position().y, 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(c->localPosition().z, 0.0f, 1e-4f);
    // At 0.2 s the inserted tween has played 0.1 of its 0.2 s, hence 0.5.
    Frames(1);
    EXPECT_NEAR(c->localPosition().z, 0.5f, 1e-4f);
    Frames(1);
    EXPECT_NEAR(b->position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(c->localPosition().z, 1.0f, 1e-4f);
    Frames(2);
    EXPECT_NEAR(a->position().x, 1.0f, 1e-4f);
    Frames(3);  // t = 0.8
    // 0.1 s into a 0.3 s move from 1 to 3 is a third of 2 units, hence 1.667.
    EXPECT_NEAR(a->position().x, 1.0f + 2.0f / 3.0f, 1e-3f);
    Frames(2);
    EXPECT_EQ(a->position().x, 3.0f);
    // A callback runs in the frame whose step reaches its time: 0 s in frame 1, 0.7 s in frame 7.
    // The completion comes last, in frame 10.
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "cb@7", "done@10"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceEaseWarpsItsTimelineAndNestedEasesStillApply) {
    struct Case {
        Ease seqEase, innerEase;
        float xAtHalf;  // MoveX 0 -> 2 over the whole 1 s sequence
    };
    // The sequence ease is applied to time first. InQuad turns half time into 0.25 of the
    // timeline, where an inner OutQuad gives 1 - 0.75 * 0.75 = 0.4375, and 0.4375 * 2 units =
    // 0.875. With a linear inner ease the same point gives 0.5.
    const Case cases[] = {{Ease::Linear, Ease::Linear, 1.0f},
                          {Ease::InQuad, Ease::Linear, 0.5f},
                          {Ease::Linear, Ease::OutQuad, 1.5f},
                          {Ease::InQuad, Ease::OutQuad, 0.875f}};
    for (const Case& c : cases) {
        Transform* t = GameObject::Create("eased", &world)->transform();
        Tweens::NewSequence().Append(Tweens::MoveX(t, 2.0f, 1.0f).SetEase(c.innerEase)).SetEase(c.seqEase);
        Frames(5);
        EXPECT_NEAR(t->position().x, c.xAtHalf, 1e-3f) << EaseName(c.seqEase) << "/" << EaseName(c.innerEase);
        // Plays the sequence to its end, so nothing from this case is still running in the next
        // one.
        Frames(5);
    }
}

TEST_F(TweenTest, LoopingSequenceRewindsItsTweensAndRepeatsCallbacks) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        Transform* t = GameObject::Create("looped", &world)->transform();
        int calls = 0;
        Sequence seq = Tweens::NewSequence();
        seq.Append(Tweens::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { ++calls; })
            .Append(Tweens::MoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear))  // reads x = 1 when reached
            .SetLoops(2, type);
        Frames(7);  // 0.7 s
        // 0.2 s into the second move is 0.4 of the way from 1 to 2.
        EXPECT_NEAR(t->position().x, 1.4f, 1e-3f);
        Frames(3);  // second cycle begins
        // The frame that ends the first cycle already shows the start of the second: Restart is
        // back at 0, while Yoyo turns round at 2.
        EXPECT_NEAR(t->position().x, type == LoopType::Restart ? 0.0f : 2.0f, 1e-3f);
        Frames(3);  // 0.3 s into the second cycle
        // Restart is 0.3 s into the first move, 0.3 / 0.5 = 0.6. Yoyo has the timeline at 1.0 -
        // 0.3 = 0.7 s, the same place as on the way out, so x is 1.4 again.
        EXPECT_NEAR(t->position().x, type == LoopType::Restart ? 0.6f : 1.4f, 1e-3f);
        Frames(7);
        EXPECT_NEAR(t->position().x, type == LoopType::Restart ? 2.0f : 0.0f, 1e-4f);
        EXPECT_EQ(calls, 2) << "callbacks run in every cycle, in both directions";
        EXPECT_FALSE(seq.IsActive());
    }

    // A long frame playing backwards over both tweens: the one nearest the playhead writes last.
    Transform* t = GameObject::Create("long frames", &world)->transform();
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear))
        .SetDelay(0.05f)
        .SetLoops(2, LoopType::Yoyo);
    Frames(5, 0.3f);  // played 1.45 s: timeline at 0.55, going back
    // Two cycles of 1 s, 1.45 s played, so the timeline is at 2 - 1.45 = 0.55 s. That is 0.05 s
    // into the second move: 1 + 0.05 / 0.5 = 1.1.
    EXPECT_NEAR(t->position().x, 1.1f, 1e-3f);
    Frames(1, 0.3f);  // timeline at 0.25
    // This one step crosses 0.5 s, so both tweens write to x. The later one rewinds to 1 first,
    // then the earlier one writes 0.25 / 0.5 = 0.5. The other order would leave x at 1.
    EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, NestedSequencePlaysInsideItsParentAndRewindsWithIt) {
    int calls = 0, innerDone = 0, outerDone = 0;
    Sequence inner = Tweens::NewSequence();
    // Appended after a move to x = 1, so this tween runs from 1 to 2 although x is 0 when it is
    // made.
    inner.Append(Tweens::MoveX(a, 2.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .OnComplete([&] { ++innerDone; });
    Sequence outer = Tweens::NewSequence();
    outer.Append(Tweens::MoveX(a, 1.0f, 0.5f).SetEase(Ease::Linear)).Append(inner).SetLoops(2);
    outer.OnComplete([&] { ++outerDone; });
    // The call on the nested handle must have no effect. A pause that took hold would leave x at 1
    // when the parent reaches this part.
    inner.Pause();
    EXPECT_TRUE(inner.IsPlaying()) << "a nested sequence is controlled through its parent";
    Frames(8);
    // At 0.8 s the inner sequence has played 0.3 of its 0.5 s, so x is 1.6.
    EXPECT_NEAR(a->position().x, 1.6f, 1e-3f);
    Frames(2);  // the parent restarts: both levels rewind
    EXPECT_NEAR(a->position().x, 0.0f, 1e-3f);
    // The inner callback and completion belong to the first cycle and have run once. The second
    // cycle runs them again, while the outer completion waits for the end of both.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(innerDone, 1);
    Frames(10);
    EXPECT_EQ(a->position().x, 2.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(innerDone, 2);
    EXPECT_EQ(outerDone, 1);
}

// ---- handles and frames ----

TEST_F(TweenTest, StaleHandlesDoNothingEvenWhenTheirSlotIsReused) {
    Tween old = Tweens::MoveX(a, 1.0f, 0.1f);
    // One step is the whole length of this tween, so the handle is dead from here on.
    Frames(1);
    ASSERT_FALSE(old.IsActive());
    Tween fresh = Tweens::MoveX(b, 5.0f, 1.0f).SetEase(Ease::Linear);  // likely the same slot
    // Each of these calls would visibly disturb the new tween if the handle were matched by slot
    // alone: a long delay, a pause or a failing callback.
    old.SetEase(Ease::InBack).SetDelay(3).SetLoops(4).Pause().OnComplete([] { FAIL(); });
    old.Kill();
    old.Complete();
    EXPECT_EQ(old.Elapsed(), 0.0f);
    EXPECT_TRUE(fresh.IsPlaying());
    // Half a second of a linear 0 to 5 gives 2.5. A setting that leaked through the old handle
    // would change this number.
    Frames(5);
    EXPECT_NEAR(b->position().x, 2.5f, 1e-3f) << "the new tween kept its own settings";

    // A default handle refers to no tween, and the calls on it must be harmless in the same way.
    Tween none;
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.target(), nullptr);

    Tween orphan;
    {
        World gone;
        World::SetCurrent(&gone);
        orphan = Tweens::Move(GameObject::Create("x", &gone)->transform(), {1, 1, 1}, 1.0f);
        EXPECT_TRUE(orphan.IsActive());
    }
    World::SetCurrent(&world);
    // Asks for completion, which would write to a transform destroyed together with its world. The
    // handle has to notice that before it touches anything.
    orphan.Kill(true);
    EXPECT_FALSE(orphan.IsActive()) << "a handle outliving its world is dead";
}

TEST_F(TweenTest, TweensMadeInsideTheTweenPhaseStartNextFrameAndCallbacksMayKillAnything) {
    Tween second;
    // Completes in the second frame. Its callback makes a new tween and then kills everything,
    // while the pass that called it is still running.
    Tweens::MoveX(a, 1.0f, 0.2f).OnComplete([&] {
        second = Tweens::MoveX(a, 11.0f, 1.0f);
        Tweens::KillAll();
    });
    Tween victim = Tweens::MoveY(b, 10.0f, 5.0f);  // after the first in every pass
    Frames(1);
    // Kept after one step, so that a second step by the victim would show.
    const float y = b->position().y;
    Frames(1);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(b->position().y, y) << "killed before its turn in the same pass";
    EXPECT_FALSE(second.IsActive()) << "KillAll from a callback reaches what that callback made";

    // The same start, but without the kill, to see when a tween made during the pass gets its
    // first step.
    Tweens::MoveX(a, 1.0f, 0.2f).OnComplete([&] { second = Tweens::MoveX(a, 11.0f, 1.0f).SetEase(Ease::Linear); });
    Frames(2);
    ASSERT_TRUE(second.IsActive());
    // Made during the pass of this frame, so it has not been advanced and x still holds the end of
    // the first tween.
    EXPECT_EQ(second.Elapsed(), 0.0f);
    EXPECT_EQ(a->position().x, 1.0f);
    Frames(1);
    EXPECT_NEAR(second.Elapsed(), kStep, 1e-6f);
    // One step of a 1 s move from 1 to 11 adds a single unit.
    EXPECT_NEAR(a->position().x, 2.0f, 1e-3f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    Tween scaled = Tweens::MoveX(a, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween unscaled = Tweens::MoveX(b, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    bool called = false;
    // The last argument puts the delayed call on unscaled time as well. Its 0.3 s pass within the
    // five frames below even though game time stands still.
    Tweens::DelayedCall(0.3f, [&] { called = true; }, true);
    Time::timeScale = 0.0f;
    Frames(5);
    EXPECT_EQ(a->position().x, 0.0f);
    EXPECT_NEAR(b->position().x, 0.5f, 1e-3f);
    EXPECT_TRUE(called);
    EXPECT_EQ(scaled.Elapsed(), 0.0f);
    // An explicit pause holds an unscaled tween too; it ignores only the time scale.
    unscaled.Pause();
    Frames(2);
    EXPECT_NEAR(b->position().x, 0.5f, 1e-3f) << "paused";
    EXPECT_FALSE(unscaled.IsPlaying());
}

TEST_F(TweenTest, SceneSwitchKeepsOnlyTweensOfSurvivingObjects) {
    // The builder creates nothing and reports success, so the new scene holds just what was
    // carried over.
    world.SetSceneBuilder([](World&, const std::string&) { return true; });
    GameObject* keeper = GameObject::Create("keeper", &world);
    DontDestroyOnLoad(keeper);
    float loose = 0;
    Tween kept = Tweens::MoveX(keeper->transform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween dropped = Tweens::MoveX(a, 1.0f, 1.0f);
    // With no target there is no surviving object to keep it, so this tween belongs to the scene
    // it was made in and goes with it.
    Tween targetless = Tweens::To(nullptr, [&] { return loose; }, [&](float v) { loose = v; }, 1.0f, 1.0f);
    Tween call = Tweens::DelayedCall(0.5f, [] { FAIL() << "belonged to the old scene"; });
    Frames(1);
    ASSERT_TRUE(world.LoadSceneNow("next"));
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_FALSE(dropped.IsActive());
    EXPECT_FALSE(targetless.IsActive());
    EXPECT_FALSE(call.IsActive());
    Frames(9);
    // One frame before the switch and nine after make the full second, so the kept tween went on
    // from where it was and did not start over.
    EXPECT_EQ(keeper->transform()->position().x, 1.0f);
}

// ---- shortcut shapes ----

TEST_F(TweenTest, PositionShortcutsFollowTheirPath) {
    struct Case {
        const char* name;
        Vector3 start;
        std::function<void(Transform*)> make;  // 1 s, linear
        Vector3 atHalf, atEnd;
    };
    // A jump adds an arc of the given height to a straight path. One jump is at its top at half
    // time, y = 2. With two jumps the first has just landed then, leaving only the straight part,
    // y = 0.5. The two axis moves share a transform, so each may write only its own axis.
    const Case cases[] = {
        {"jump", {}, [](Transform* t) { Tweens::LocalJump(t, {4, 0, 0}, 2.0f, 1, 1.0f).SetEase(Ease::Linear); },
         {2, 2, 0}, {4, 0, 0}},
        {"two jumps, linear by default", {}, [](Transform* t) { Tweens::Jump(t, {4, 1, 0}, 2.0f, 2, 1.0f); },
         {2, 0.5f, 0}, {4, 1, 0}},
        {"axes run side by side", {},
         [](Transform* t) {
             Tweens::MoveX(t, 2.0f, 1.0f).SetEase(Ease::Linear);
             Tweens::MoveZ(t, -2.0f, 1.0f).SetEase(Ease::Linear);
         },
         {1, 0, -1}, {2, 0, -2}},
        {"relative local move", {1, 0, 1},
         [](Transform* t) { Tweens::LocalMove(t, {0, 2, 0}, 1.0f).SetEase(Ease::Linear).SetRelative(); },
         {1, 1, 1}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        Transform* t = GameObject::Create(c.name, &world)->transform();
        // The objects have no parent, so local and world positions agree, and one check on
        // position() serves both kinds of shortcut.
        t->SetLocalPosition(c.start);
        c.make(t);
        Frames(5);
        ExpectNear3(t->position(), c.atHalf, 1e-3f, c.name);
        Frames(5);
        ExpectNear3(t->position(), c.atEnd, 1e-4f, c.name);
    }
}

TEST_F(TweenTest, RotationShortcutsTurnTheShortWayUnlessAskedOtherwise) {
    // The sine and cosine of 45 degrees, the two parts of a forward vector halfway through a
    // quarter turn.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        std::function<void(Transform*)> make;  // 1 s, linear, from identity
        Vector3 forwardAtHalf, forwardAtEnd;
    };
    // The end alone cannot tell the paths apart: no turn and a full spin both end facing +z. The
    // half point can, since a 360 degree spin then faces -z. A fast 270 goes -45 degrees by half
    // time and so faces (-h, 0, h).
    const Case cases[] = {
        {"local yaw 90", [](Transform* t) { Tweens::LocalRotate(t, {0, 90, 0}, 1.0f).SetEase(Ease::Linear); },
         {h, 0, h}, {1, 0, 0}},
        {"fast 270 is -90", [](Transform* t) { Tweens::Rotate(t, {0, 270, 0}, 1.0f).SetEase(Ease::Linear); },
         {-h, 0, h}, {-1, 0, 0}},
        {"fast 360 is no turn", [](Transform* t) { Tweens::Rotate(t, {0, 360, 0}, 1.0f).SetEase(Ease::Linear); },
         {0, 0, 1}, {0, 0, 1}},
        {"beyond 360 spins",
         [](Transform* t) { Tweens::Rotate(t, {0, 360, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear); },
         {0, 0, -1}, {0, 0, 1}},
        {"relative spins", [](Transform* t) { Tweens::LocalRotate(t, {0, 360, 0}, 1.0f).SetEase(Ease::Linear).SetRelative(); },
         {0, 0, -1}, {0, 0, 1}},
        {"quaternion", [](Transform* t) {
             Tweens::LocalRotateQuaternion(t, Quaternion::Euler(0, -90, 0), 1.0f).SetEase(Ease::Linear);
         },
         {-h, 0, h}, {-1, 0, 0}},
        {"look at", [](Transform* t) { Tweens::LookAt(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear); }, {h, 0, h}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Transform* t = GameObject::Create(c.name, &world)->transform();
        c.make(t);
        Frames(5);
        ExpectNear3(t->forward(), c.forwardAtHalf, 1e-3f, c.name);
        Frames(5);
        ExpectNear3(t->forward(), c.forwardAtEnd, 1e-4f, c.name);
    }
}

TEST_F(TweenTest, ShakesAndPunchesStayWithinStrengthEndOnTheStartAndRepeatExactly) {
    struct Case {
        const char* name;
        bool scale;
        std::function<void(Transform*)> make;  // strength / punch (1, 2, 0) over 1 s
    };
    const Case cases[] = {
        {"shake position", false, [](Transform* t) { Tweens::ShakePosition(t, 1.0f, Vector3{1, 2, 0}); }},
        {"shake scale", true, [](Transform* t) { Tweens::ShakeScale(t, 1.0f, Vector3{1, 2, 0}, 10, 180, false); }},
        {"punch position", false, [](Transform* t) { Tweens::PunchPosition(t, {1, 2, 0}, 1.0f, 10, 0.5f); }},
        {"punch scale", true, [](Transform* t) { Tweens::PunchScale(t, {1, 2, 0}, 1.0f); }},
    };
    for (const Case& c : cases) {
        // Offsets from two runs of the same case, compared at the end to show that the pattern is
        // repeatable.
        std::vector<Vector3> runs[2];
        for (auto& trace : runs) {
            World w;  // a fresh world each run: same creation order, same pattern
            World::SetCurrent(&w);
            // The fixture's loop drives the fixture's world, so a fresh world needs a loop of its
            // own.
            Loop l(w);
            Transform* t = GameObject::Create("shaken", &w)->transform();
            t->SetLocalPosition({3, 3, 3});
            const Vector3 start = c.scale ? t->localScale() : t->localPosition();
            c.make(t);
            float moved = 0;
            for (int f = 0; f < 100; ++f) {
                l.Frame(0.01f, RawInput{});
                const Vector3 off = (c.scale ? t->localScale() : t->localPosition()) - start;
                trace.push_back(off);
                // Remembers the largest offset, so a shake that never moved could not pass the
                // limit checks below.
                moved = std::max(moved, off.magnitude());
                ASSERT_LE(std::fabs(off.x), 1.0f + 1e-4f) << c.name << " frame " << f;
                ASSERT_LE(std::fabs(off.y), 2.0f + 1e-4f) << c.name << " frame " << f;
                // The strength along z is 0, so this is an exact check: no part of the motion may
                // leak into that axis.
                ASSERT_EQ(off.z, 0.0f) << c.name;
            }
            EXPECT_GT(moved, 0.3f) << c.name;
            ExpectNear3(trace.back(), {}, 1e-6f, c.name);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        // Exact comparison, because the same steps with the same pattern must give the same
        // floats.
        for (size_t i = 0; i < runs[0].size(); ++i) ASSERT_EQ(runs[0][i], runs[1][i]) << c.name << " frame " << i;
    }
    World::SetCurrent(&world);
}

TEST_F(TweenTest, GenericTweensInterpolateEveryValueType) {
    float f = 1;
    Vector2 v2{};
    Vector3 v3{1, 1, 1};
    Color col = Color::clear();
    Quaternion q = Quaternion::identity();
    // Takes the handle by value. Setting the ease through the copy still changes the running
    // tween, as the linear half values below require.
    auto lin = [](Tween t) { t.SetEase(Ease::Linear); };
    // A relative tween from 1 with offset 2, so f is 2 at half time and 3 at the end.
    lin(Tweens::To(nullptr, [&] { return f; }, [&](float v) { f = v; }, 2.0f, 1.0f).SetRelative());
    lin(Tweens::To(nullptr, [&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{2, -2}, 1.0f));
    lin(Tweens::To(nullptr, [&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{3, 3, 3}, 1.0f));
    // Alpha is interpolated like the colour channels and rises from 0 to 0.5 at half time.
    lin(Tweens::To(nullptr, [&] { return col; }, [&](Color c) { col = c; }, Color(1, 0.5f, 0, 1), 1.0f));
    lin(Tweens::To(nullptr, [&] { return q; }, [&](Quaternion v) { q = v; }, Quaternion::Euler(0, 90, 0), 1.0f));
    Frames(5);
    EXPECT_NEAR(f, 2.0f, 1e-3f);
    EXPECT_NEAR(v2.x, 1.0f, 1e-3f);
    EXPECT_NEAR(v2.y, -1.0f, 1e-3f);
    ExpectNear3(v3, {2, 2, 2}, 1e-3f, "vector3");
    EXPECT_NEAR(col.r, 0.5f, 1e-3f);
    EXPECT_NEAR(col.g, 0.25f, 1e-3f);
    EXPECT_NEAR(col.a, 0.5f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 45, 0)), 0.0f, 0.1f);
    Frames(5);
    EXPECT_EQ(f, 3.0f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 90, 0)), 0.0f, 0.05f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// ---- allocation ----

TEST_F(TweenTest, RunningAndRestartingTweensDoesNotAllocateOnceWarm) {
    // Without the counter the difference would be 0 whatever happens, so the test is skipped
    // rather than passed.
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    std::vector<Transform*> ts;
    std::vector<Probe*> probes;
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("t", &world);
        ts.push_back(go->transform());
        probes.push_back(go->AddComponent<Probe>());
    }
    int ticks = 0;
    // Callbacks capture this pointer by value, so each of those lambdas holds nothing but one
    // pointer.
    int* tickp = &ticks;
    // The lengths differ from tween to tween, so the cycle ends are spread over the measured
    // frames.
    for (int i = 0; i < 30; ++i) Tweens::Move(ts[i], {1, 2, 3}, 0.5f + i * 0.01f).SetLoops(-1, LoopType::Yoyo);
    for (int i = 30; i < 40; ++i) {
        Probe* p = probes[i];
        Tweens::To(p, [p] { return p->value; }, [p](float v) { p->value = v; }, 5.0f, 0.7f)
            .SetLoops(-1, LoopType::Incremental)
            .OnUpdate([tickp] { ++*tickp; });
    }
    for (int i = 40; i < 45; ++i) Tweens::ShakeScale(ts[i], 0.4f, 0.5f).SetLoops(-1);
    // Each sequence counts as one active tween although it nests two, so the total is 30 + 10 + 5
    // + 5 = 50.
    for (int i = 45; i < 50; ++i) {
        Sequence s = Tweens::NewSequence();
        s.Append(Tweens::LocalMoveY(ts[i], 1.0f, 0.3f))
            .Append(Tweens::LocalRotate(ts[i], {0, 90, 0}, 0.3f))
            .AppendCallback([tickp] { ++*tickp; })
            .SetLoops(-1, LoopType::Yoyo);
    }
    ASSERT_EQ(Tweens::ActiveCount(), 50);
    // Calls the tween pass directly and not the whole loop, so the count holds no allocations made
    // by other systems.
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) Tweens::Advance(world, 1.0f / 60.0f, 1.0f / 60.0f);
    };
    // The first frames do the one-time work of starting each tween, which is kept out of the
    // measurement.
    frames(5);
    uint64_t before = AllocCounter::Count();
    frames(100);
    EXPECT_EQ(AllocCounter::Count() - before, 0u) << "advancing 50 running tweens allocated";
    // Ten tweens call OnUpdate in 105 frames, so far more than 100 ticks are due. This shows that
    // the frames without allocations really did the work.
    EXPECT_GT(ticks, 100);

    // Starting and completing tweens from the warm pool, callbacks included.
    auto burst = [&] {
        for (int i = 0; i < 50; ++i)
            Tweens::MoveX(ts[i], 3.0f, 0.2f).SetDelay(0.1f).OnComplete([tickp] { ++*tickp; }).Complete();
        Sequence s = Tweens::NewSequence();
        s.Append(Tweens::Scale(ts[0], 2.0f, 0.1f)).AppendCallback([tickp] { ++*tickp; }).Complete();
    };
    // The first burst may still grow the pool, as the 50 endless tweens are holding their places.
    // The second finds that room free again, since Complete ends each tween straight away.
    burst();
    before = AllocCounter::Count();
    burst();
    EXPECT_EQ(AllocCounter::Count() - before, 0u) << "restarting tweens from a warm pool allocated";
}
