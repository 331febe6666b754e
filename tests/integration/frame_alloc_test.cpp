// Once a level runs, a frame allocates nothing on the heap: the soldier runs, steers, the
// camera follows, the UI lays out, physics steps and the store commits without new memory.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/json.h"
#include "platform/alloc_counter.h"
#include "player/PlayerController.h"
#include "support/binary_run.h"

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

// The cost figures of --stats, over a whole bot level of the binary: every figure is there and
// agrees with the run (headless: nothing drawn).
TEST(FrameAllocation, AWholeBotLevelReportsItsCost) {
    TestFolder dir("stats");
    const BinaryRun run = RunBinary("--headless --bot --levels 1 --stats --quiet --data-dir " + (dir / "data").string(),
                                    dir / "stderr.txt");
    ASSERT_EQ(run.exitCode, 0) << ReadText(dir / "stderr.txt");
    const eng::JsonValue exit = run.Last("exit");
    const eng::JsonValue stats = exit["stats"];
    ASSERT_TRUE(stats.isObject()) << run.out;
    EXPECT_EQ(stats["frames"].asInt(), exit["frames"].asInt());
    for (const char* phase : {"logic_ms", "physics_ms"}) {
        EXPECT_GT(stats[phase]["mean"].asNumber(), 0.0) << phase;
        EXPECT_GE(stats[phase]["worst"].asNumber(), stats[phase]["mean"].asNumber()) << phase;
    }
    EXPECT_EQ(stats["rendered_frames"].asInt(), 0);
    EXPECT_EQ(stats["draw_calls"]["worst"].asNumber(), 0.0);
    EXPECT_GT(stats["scene_load_ms"].asNumber(), 0.0);
    EXPECT_GT(stats["peak_rss_kb"].asInt(), 1000);
    // A second into the level scene, to its result screen.
    EXPECT_GT(stats["alloc_frames"].asInt(), exit["frames"].asInt() - 200);
    // What a level makes during play comes from rings and room made at load; what is left
    // (first placements of physics bodies, keys new to a fresh store) stays under one
    // allocation in twenty frames (about one in twenty-four today).
    if (eng::AllocCounter::Enabled()) {
        EXPECT_LE(stats["allocs"].asInt() * 20, stats["alloc_frames"].asInt()) << stats.Dump();
    }
}

// A fever level and the next one, with both result screens, the coin burst, the leaderboard's
// climb and the boot scene between them: under one allocation in five frames (about one in
// seven today, most of it the fever mini game's bodies switched on for the first time).
TEST(FrameAllocation, AFeverLevelAndTheNextAllocateLittle) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is off in this build";
    TestFolder dir("fever_allocs");
    const BinaryRun run = RunBinary("--headless --bot --levels 2 --ads finish --stats --quiet --store-set Level=4 "
                                    "--store-set sname=3 --data-dir " + (dir / "data").string(),
                                    dir / "stderr.txt");
    ASSERT_EQ(run.exitCode, 0) << ReadText(dir / "stderr.txt");
    const auto ends = run.Events("level_end");
    ASSERT_EQ(ends.size(), 2u) << run.out;
    EXPECT_TRUE(ends[0]["fever"].asBool()) << "the bot reached fever on level 4";
    const eng::JsonValue stats = run.Last("exit")["stats"];
    EXPECT_LE(stats["allocs"].asInt() * 5, stats["alloc_frames"].asInt()) << stats.Dump();
}
