// The real binary on a fresh data directory: boot writes its keys and loads the first level,
// the soldier runs at the tuned speed after tap-to-play, and user-caused damage (a broken
// store, a broken remote file, a hostile level list, broken content) gives a clear message and
// a safe fallback instead of a crash.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/json.h"
#include "support/binary_run.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

class BinaryTest : public ::testing::Test {
protected:
    BinaryRun Run(const std::string& args) {
        return RunBinary("--data-dir " + (dir / "data").string() + " " + args, dir / "stderr.txt");
    }
    void WriteFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream f(p, std::ios::binary);
        f << text;
    }
    TestFolder folder{"tolvane-it"};
    const fs::path& dir = folder.path();
};

TEST_F(BinaryTest, BootWritesItsKeysAndLoadsTheFirstLevel) {
    BinaryRun r = Run("--headless --frames 10 --quiet");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    eng::JsonValue exit = r.Last("exit");
    ASSERT_TRUE(exit.isObject()) << r.out;
    EXPECT_EQ(exit["scene"].asString(), "Level1");
    EXPECT_EQ(exit["frames"].asInt(), 10);

    BinaryRun dump = Run("--dump-store --quiet");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    eng::JsonValue store = dump.Store();
    ASSERT_TRUE(store.isObject()) << dump.out;
    for (const char* k : {"FirstOpened22", "FirstClientv1", "FirstClientv2", "DamageCount"})
        EXPECT_EQ(store[k].asInt(), 1) << k;
    EXPECT_DOUBLE_EQ(store["RateForLevel"].asNumber(), 4.0);
    EXPECT_EQ(store["Level"].asInt(), 1);
}

TEST_F(BinaryTest, SoldierRunsAtTheTunedSpeedAfterTapToPlay) {
    struct Row {
        const char* remote;
        double speed;
    } rows[] = {{nullptr, 6.7}, {R"({"forwardspeed": 10})", 10.0}};
    for (const auto& row : rows) {
        std::string args = "--headless --bot --seconds 8 --quiet";
        if (row.remote) {
            WriteFile(dir / "remote.json", row.remote);
            args += " --remote " + (dir / "remote.json").string();
        }
        BinaryRun a = Run(args);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        eng::JsonValue exit = a.Last("exit");
        ASSERT_TRUE(exit["running"].asBool()) << a.out;
        EXPECT_NEAR(exit["speed"].asNumber(), row.speed, 1e-3);
        // Run 2 s more from the same fresh start (the first-time upgrade hint of a new
        // installation holds the first tap for a moment): the soldier covers speed x 2 units.
        fs::remove_all(dir / "data");
        BinaryRun b = Run(args.replace(args.find("--seconds 8"), 11, "--seconds 10"));
        fs::remove_all(dir / "data");
        eng::JsonValue exit2 = b.Last("exit");
        const double dz = exit2["position"][2].asNumber() - exit["position"][2].asNumber();
        EXPECT_NEAR(dz, row.speed * 2.0, 0.05) << (row.remote ? row.remote : "defaults");
    }
}

TEST_F(BinaryTest, DamagedStoreIsRecoveredWithoutLosingCommittedProgress) {
    ASSERT_EQ(Run("--headless --frames 5 --quiet --store-set FirstOpened22=1 --store-set Coin=1234").exitCode, 0);
    // A clean exit keeps an integrity copy; the next boot finds the database destroyed.
    ASSERT_EQ(Run("--headless --frames 5 --quiet").exitCode, 0);
    {
        std::ofstream f(dir / "data" / "progress.db", std::ios::binary | std::ios::trunc);
        std::mt19937 rng(7);
        for (int i = 0; i < 8192; ++i) f.put(static_cast<char>(rng()));
    }
    BinaryRun r = Run("--headless --frames 5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("progress.db"), std::string::npos) << r.err;
    eng::JsonValue store = Run("--dump-store --quiet").Store();
    EXPECT_EQ(store["Coin"].asInt(), 1234);
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().find("damaged") != std::string::npos) keptAside = true;
    EXPECT_TRUE(keptAside);
}

TEST_F(BinaryTest, BadRemoteSettingsFallBackToDefaults) {
    // A remote level list as long as the built-in one, its first name replaced by `first`.
    int levels = 0;
    for (const auto& e : fs::directory_iterator(fs::path(TestPaths::Assets()) / "scenes"))
        levels += e.path().filename().string().rfind("Level", 0) == 0;
    auto list = [levels](const std::string& first, const std::string& second) {
        std::string s = R"({"LevelIndex": "{\"Items\":[{\"Level\":[\")" + first + R"(\",\")" + second + R"(\")";
        for (int i = 3; i <= levels; ++i) s += R"(,\"Level)" + std::to_string(i) + R"(\")";
        return s + R"(]}]}"})";
    };
    const std::string dotted = list("../../x", "Level2"), missing = list("NoSuchScene", "Level2"),
                      swapped = list("Level2", "Level1");
    struct Row {
        const char* remote;
        const char* scene;
    } rows[] = {
        {"this is { not json", "Level1"},
        {R"({"forwardspeed": "fast", "otoFire": 3})", "Level1"},
        {dotted.c_str(), "Level1"},
        {missing.c_str(), "Level1"},
        {R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Level2\"]}]}"})", "Level1"},  // too few names
        {swapped.c_str(), "Level2"},
    };
    for (const auto& row : rows) {
        fs::remove_all(dir / "data");
        WriteFile(dir / "remote.json", row.remote);
        BinaryRun r = Run("--headless --frames 30 --remote " + (dir / "remote.json").string());
        ASSERT_EQ(r.exitCode, 0) << row.remote << "\n" << r.err;
        EXPECT_EQ(r.Last("exit")["scene"].asString(), row.scene) << row.remote << "\n" << r.err;
    }
}

TEST_F(BinaryTest, CheckContentListsEveryErrorAndFailsOnAny) {
    BinaryRun ok = Run("--check-content --quiet");
    EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;

    // A copy of the content with three broken files.
    const fs::path assets = dir / "assets";
    fs::copy(TestPaths::Assets(), assets, fs::copy_options::recursive);
    WriteFile(assets / "scenes" / "Broken.json",
              R"({"objects":[{"name":"x","components":[{"type":"NoSuchComponent"}]}]})");
    WriteFile(assets / "scenes" / "Broken2.json",
              R"({"objects":[{"name":"y","components":[{"type":"LevelEasier","fields":{"level":"three","nope":1}}]}]})");
    // A tag no code compares: a typo of "ScoreItem".
    WriteFile(assets / "scenes" / "Broken3.json", R"({"objects":[{"name":"gate","tag":"Scoreitem"}]})");
    BinaryRun bad = Run("--check-content --quiet --assets " + assets.string());
    EXPECT_NE(bad.exitCode, 0);
    // Errors go to standard error; standard output keeps its JSON summary.
    EXPECT_NE(bad.err.find("scenes/Broken.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("NoSuchComponent"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("scenes/Broken2.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("nope"), std::string::npos) << bad.err;
    eng::JsonValue summary = bad.Last("content_check");
    EXPECT_EQ(summary["result"].asString(), "failed") << bad.out;
    EXPECT_GE(summary["errors"].asInt(), 3) << bad.out;
    EXPECT_NE(bad.err.find("scenes/Broken3.json: /objects/0/tag: unknown tag \"Scoreitem\""), std::string::npos)
        << bad.err;
}

// The offscreen surface is made while the game boots; a machine without one still gets the
// message and a failed run, and no picture.
TEST_F(BinaryTest, ScreenshotWithoutAGraphicsDeviceFailsWithAMessage) {
    const fs::path shot = dir / "shot.png";
    BinaryRun r = RunBinary("--data-dir " + (dir / "data").string() + " --headless --quiet --screenshot " +
                                shot.string() + " --at 0.5",
                            dir / "stderr.txt", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json ");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no offscreen rendering context on this machine"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(BinaryTest, HeadlessScreenshotIsAPortraitPng) {
    const fs::path shot = dir / "shot.png";
    BinaryRun r = Run("--headless --quiet --screenshot " + shot.string() + " --at 1");
    if (r.err.find("no offscreen rendering") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(shot)) << r.err;
    std::ifstream f(shot, std::ios::binary);
    unsigned char h[24];
    f.read(reinterpret_cast<char*>(h), sizeof h);
    EXPECT_EQ(h[1], 'P');
    const int w = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
    const int ht = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
    EXPECT_EQ(w, 540);
    EXPECT_EQ(ht, 960);
}

TEST_F(BinaryTest, SameSeedGivesTheSameLines) {
    BinaryRun a = Run("--headless --bot --seconds 6 --seed 3 --quiet");
    fs::remove_all(dir / "data");
    BinaryRun b = Run("--headless --bot --seconds 6 --seed 3 --quiet");
    auto strip = [](eng::JsonValue v) {
        std::string s = v.Dump();
        // wall time differs between runs
        return s.substr(0, s.find("\"wall_ms\""));
    };
    EXPECT_EQ(strip(a.Last("exit")), strip(b.Last("exit")));
}

}  // namespace
