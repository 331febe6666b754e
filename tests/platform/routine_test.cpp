// Timed sequences and delayed calls: timing against the fixed step, ownership (a routine stops
// with its object's deactivation, not with its component being disabled), nesting, stopping
// from inside, Invoke by name, and recycling of coroutine frames.
#include <gtest/gtest.h>

#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/loop.h"

using namespace eng;

namespace {

// Runs a component's coroutines through whole frames of 1/60 s and compares the trace they leave
// in log or frames with an exact expectation. Seq holds the coroutine bodies, and RoutineTest
// gives each test a fresh world, loop and object carrying one Seq. StartRoutine runs a body up to
// its first wait within the call; later steps happen inside loop.Frame, so what a test sets
// between frames is seen by the next one.
class Seq : public Component {
    COMPONENT(Seq)
public:
    std::vector<std::string> log;
    int frames = 0;
    bool flag = false;

    Routine Waits() {
        log.push_back("a@" + std::to_string(Time::frameCount));
        co_await WaitForSeconds(0.5f);
        log.push_back("b@" + std::to_string(Time::frameCount));
        co_await WaitForSeconds(0);
        log.push_back("c@" + std::to_string(Time::frameCount));
    }
    Routine Forever() {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }
    Routine Inner() {
        log.push_back("inner1");
        co_await NextFrame();
        log.push_back("inner2");
    }
    Routine Outer() {
        log.push_back("outer1");
        co_await Inner();
        log.push_back("outer2");
    }
    Routine UntilFlag() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("flag@" + std::to_string(Time::frameCount));
    }
    Routine StopsItself() {
        log.push_back("before");
        // Called while this coroutine is itself executing, so the body still goes on to the
        // co_await below. The stop shows there: the routine is not resumed and "never" is not
        // logged.
        StopAllRoutines();
        co_await NextFrame();
        log.push_back("never");
    }
    Routine EndOfFrameStep() {
        co_await EndOfFrame();
        log.push_back("eof@" + std::to_string(Time::frameCount));
    }
    void Ping() { log.push_back("ping@" + std::to_string(Time::frameCount)); }
};

}  // namespace

// The Invoke test passes the string "Ping", so the method has to be registered under exactly that
// name.
REFLECT(Seq, "RoutineTestSeq") { r.method("Ping", &Seq::Ping); }

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests expect absolute frame numbers such as b@30, so the static frame count has to
        // start from 0 each time.
        Time::Reset();
        World::SetCurrent(&world);
        go = GameObject::Create("s", &world);
        seq = go->AddComponent<Seq>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.Frame(1.0f / 60.0f, RawInput{});
    }
    World world;
    // Members are built in declaration order, so world has to stay above loop, which takes it in
    // its initializer.
    Loop loop{world};
    GameObject* go = nullptr;
    Seq* seq = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsFollowTheFixedStep) {
    seq->StartRoutine(seq->Waits());
    ASSERT_EQ(seq->log.size(), 1u);
    EXPECT_EQ(seq->log[0], "a@0");
    Frames(40);
    // 0.5 s at 60 Hz is reached on frame 30; WaitForSeconds(0) resumes on the next frame.
    std::vector<std::string> want = {"a@0", "b@30", "c@31"};
    EXPECT_EQ(seq->log, want);
}

TEST_F(RoutineTest, DeactivationStopsButDisablingDoesNot) {
    RoutineHandle h = seq->StartRoutine(seq->Forever());
    Frames(3);
    // One step inside StartRoutine plus three frames make 4; the two frames run while disabled
    // bring it to 6.
    EXPECT_EQ(seq->frames, 4);
    seq->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(seq->frames, 6);
    EXPECT_TRUE(h.running());
    go->SetActive(false);
    Frames(2);
    EXPECT_EQ(seq->frames, 6);
    EXPECT_FALSE(h.running());
    go->SetActive(true);  // does not come back by itself
    Frames(2);
    EXPECT_EQ(seq->frames, 6);
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
    RoutineHandle h = seq->StartRoutine(seq->Forever());
    Destroy(go);
    Frames(2);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(world.Get<RoutineScheduler>().runningCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionInsideItsParent) {
    seq->StartRoutine(seq->Outer());
    Frames(3);
    std::vector<std::string> want = {"outer1", "inner1", "inner2", "outer2"};
    EXPECT_EQ(seq->log, want);
}

TEST_F(RoutineTest, WaitUntilAndStopFromInside) {
    seq->StartRoutine(seq->UntilFlag());
    Frames(5);
    seq->flag = true;
    Frames(1);
    seq->StartRoutine(seq->StopsItself());
    Frames(3);
    std::vector<std::string> want = {"flag@6", "before"};
    EXPECT_EQ(seq->log, want);
}

TEST_F(RoutineTest, StopRoutineByHandleAndStaleHandleIsHarmless) {
    RoutineHandle h = seq->StartRoutine(seq->Forever());
    seq->StopRoutine(h);
    Frames(2);
    EXPECT_EQ(seq->frames, 1);
    RoutineHandle h2 = seq->StartRoutine(seq->Forever());  // likely reuses the slot
    seq->StopRoutine(h);                                    // stale: must not stop h2
    Frames(1);
    EXPECT_TRUE(h2.running());
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
    Frames(1);
    // Frame 1 is already over when the routine starts, so the first end of frame it can meet is
    // that of frame 2.
    seq->StartRoutine(seq->EndOfFrameStep());
    Frames(1);
    ASSERT_EQ(seq->log.size(), 1u);
    EXPECT_EQ(seq->log[0], "eof@2");
}

TEST_F(RoutineTest, InvokeCallsTheMethodByNameAfterTheDelay) {
    // 0.25 s at 60 frames per second is 15 frames; the five frames left over show that the call
    // does not repeat.
    seq->Invoke("Ping", 0.25f);
    EXPECT_TRUE(seq->IsInvoking("Ping"));
    Frames(20);
    std::vector<std::string> want = {"ping@15"};
    EXPECT_EQ(seq->log, want);
    EXPECT_FALSE(seq->IsInvoking("Ping"));
    // Due after 6 frames, so the ten frames run below are enough to show that the cancel took
    // effect.
    seq->Invoke("Ping", 0.1f);
    seq->CancelInvoke("Ping");
    Frames(10);
    EXPECT_EQ(seq->log.size(), 1u);
}

TEST_F(RoutineTest, RestartingRoutinesDoNotAllocateOnceWarm) {
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is off in this build";
    for (int i = 0; i < 10; ++i) {
        seq->StartRoutine(seq->Inner());
        Frames(2);
    }
    // Growing the log before the count is read keeps the vector's own allocation out of the
    // measurement; clear() in the loop keeps the capacity.
    seq->log.reserve(1000);
    uint64_t before = AllocCounter::Count();
    for (int i = 0; i < 50; ++i) {
        seq->log.clear();
        seq->StartRoutine(seq->Inner());
        Frames(2);
    }
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}
