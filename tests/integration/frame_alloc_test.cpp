// Once a level runs, a frame allocates nothing on the heap: the soldier runs, steers, the
// camera follows, the UI lays out, physics steps and the store commits without new memory.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/alloc_counter.h"
#include "player/PlayerController.h"

TEST(FrameAllocation, RunningLevelAllocatesNothingPerFrame) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is off in this build";
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    ASSERT_TRUE(s.Boot(30));
    ASSERT_TRUE(s.TapToPlay());
    // Steer with a held finger, as a player does.
    s.input().pressed = s.input().held = true;
    s.Step(120);  // warm up pools and caches
    const uint64_t before = eng::AllocCounter::Count();
    for (int i = 0; i < 240; ++i) {
        s.input().pointer.x += (i / 40) % 2 ? -3.0f : 3.0f;
        s.Step();
    }
    EXPECT_EQ(eng::AllocCounter::Count() - before, 0u);
    EXPECT_TRUE(s.player()->gameOn);
}
