// The whole loop through the real binary: the bot plays levels through their result screens,
// every level end pays what it says, the balances add up with the store, progress advances on
// wins only, analytics records the level events, and without ads the plain claim still moves on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"
#include "support/binary_run.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;
using eng::JsonValue;

namespace {

struct Outcome {
    std::vector<JsonValue> levelEnds;
    JsonValue store;
    std::string err;
    int exitCode = -1;
};

class ResultLoop : public ::testing::Test {
protected:
    Outcome Play(const std::string& args) {
        const BinaryRun run =
            RunBinary("--headless --bot --data-dir " + (dir / "data").string() + " " + args + " --dump-store",
                      dir / "err.txt");
        return {run.Events("level_end"), run.Store(), run.err, run.exitCode};
    }
    std::vector<JsonValue> Analytics() {
        std::vector<JsonValue> events;
        std::ifstream f(dir / "data" / "analytics.jsonl");
        std::string line;
        while (std::getline(f, line)) events.push_back(JsonValue::Parse(line));
        return events;
    }
    TestFolder folder{"tolvane-loop"};
    const fs::path& dir = folder.path();
};

TEST_F(ResultLoop, FiveLevelsPayWhatTheySayAndProgressMatchesTheStore) {
    // The first-time upgrade hints count as seen, so the bot buys nothing and every coin it
    // holds was paid by a result screen.
    Outcome r = Play("--levels 5 --ads finish --store-set FirstOpened22=1 --store-set ParmakRate=1 "
                     "--store-set ParmakPower=1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.levelEnds.size(), 5u);
    ASSERT_TRUE(r.store.isObject());

    int balance = 250;  // a new store starts the first level with 250 coins
    int wins = 0, fails = 0;
    int level = 1;
    for (const auto& e : r.levelEnds) {
        EXPECT_EQ(e["level"].asInt(), level);
        const int paid = e["paid"].asInt(), earned = e["AddMoney"].asInt();
        EXPECT_GE(earned, 10) << "earnings are never below 10";
        // Every video finishes, so every claim is the multiplied one (the player waits out an
        // interstitial before pressing anything).
        EXPECT_EQ(paid, earned * 5) << e.Dump();
        balance += paid;
        EXPECT_EQ(e["coins"].asInt(), balance) << e.Dump();
        if (e["result"].asString() == "win") {
            ++wins;
            ++level;
        } else {
            ++fails;
        }
    }
    EXPECT_EQ(r.store["Coin"].asInt(), balance);
    EXPECT_EQ(r.store["Level"].asInt(), 1 + wins);
    int scenes = 0;  // the level list is as long as the level scenes
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(TestPaths::Assets()) / "scenes"))
        scenes += f.path().filename().string().rfind("Level", 0) == 0;
    EXPECT_EQ(r.store["sname"].asInt(), wins % scenes);
    EXPECT_EQ(r.store["DamageForLevel"].asInt(), 1 + wins);
    EXPECT_EQ(r.store["FinalEnemyCount"].asInt(), wins);
    ASSERT_GE(wins, 2);
    // "Multi" grows by 0.3 from the second won level on; "RateForLevel" by 0.12 per win.
    EXPECT_NEAR(r.store["Multi"].asNumber(), 1.0 + 0.3 * (wins - 1), 1e-3);
    EXPECT_NEAR(r.store["RateForLevel"].asNumber(), 4.0 + 0.12 * wins, 1e-3);

    int started = 0, completed = 0, failed = 0;
    for (const auto& a : Analytics()) {
        const std::string ev = a["event"].asString();
        if (ev == "level_started") { EXPECT_EQ(a["level"].asInt(), 1 + completed) << a.Dump(); }
        if (ev == "level_completed") { EXPECT_EQ(a["level"].asInt(), 1 + completed++) << a.Dump(); }
        started += ev == "level_started";
        failed += ev == "level_failed";
    }
    EXPECT_GE(started, 5);
    EXPECT_EQ(completed, wins);
    EXPECT_EQ(failed, fails);
}

TEST_F(ResultLoop, WithoutAdsTheNoAdNoticeShowsAndThePlainClaimMovesOn) {
    Outcome r = Play("--levels 2 --ads unavailable");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.levelEnds.size(), 2u);
    for (const auto& e : r.levelEnds) EXPECT_EQ(e["paid"].asInt(), e["AddMoney"].asInt()) << e.Dump();
    EXPECT_NE(r.err.find("NoAdAvailable"), std::string::npos);
    EXPECT_EQ(r.store["Level"].asInt(), 1 + static_cast<int>(r.levelEnds[0]["result"].asString() == "win") +
                                            static_cast<int>(r.levelEnds[1]["result"].asString() == "win"));
}

}  // namespace
