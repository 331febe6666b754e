// The command line keeps its word, run against the real binary: every mistyped value is refused
// with a message that names the flag, runs always end, nothing asked for is silently skipped,
// and the backup of the progress store is current enough that a damaged store loses at most
// the level in progress.
#include <gtest/gtest.h>

#include "support/binary_run.h"
#include "support/test_paths.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class CommandLineTest : public ::testing::Test {
protected:
    fs::path data() const { return dir / "data"; }

    // Runs the binary through the shell, "$D" in `args` standing for the test's folder.
    BinaryRun Run(std::string args) {
        for (size_t at = args.find("$D"); at != std::string::npos; at = args.find("$D", at))
            args.replace(at, 2, dir.string());
        return RunBinary(args, dir / "stderr.txt");
    }

    // Overwrites the store with noise, as a failing disk or a stray write would: the database
    // file and its write-ahead log (which may hold every page of a killed session).
    void DamageStore() {
        std::mt19937 rng(11);
        for (const char* file : {"progress.db", "progress.db-wal"}) {
            if (!fs::exists(data() / file)) continue;
            std::ofstream f(data() / file, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 8192; ++i) f.put(static_cast<char>(rng()));
        }
        fs::remove(data() / "progress.db-shm");
    }

    TestFolder folder{"tolvane-cli"};
    const fs::path& dir = folder.path();
};

// One row per promise of the command line: the exit code, what standard error must say (or
// that it says nothing) and what standard output must carry. Each row starts from a fresh data
// directory ("--data-dir $D/data" is added unless the row names its own).
TEST_F(CommandLineTest, EveryFlagKeepsItsWord) {
    struct Row {
        std::string args;
        int exitCode;
        std::vector<std::string> err;  // each appears in standard error
        std::vector<std::string> out;  // each appears in standard output
        bool errOnce = false;          // the first `err` text appears exactly once
        bool errEmpty = false;
    };
    const Row rows[] = {
        // Numbers a person can mistype: the flag and what it expects, never a range of 309 digits.
        {"--levels -1", 2, {"--levels expects a whole number from 1, got '-1'"}, {}},
        {"--levels abc", 2, {"--levels expects a whole number from 1"}, {}},
        {"--levels 0", 2, {"--levels expects a whole number from 1"}, {}},
        {"--frames 0", 2, {"--frames expects a whole number from 1"}, {}},
        {"--frames -5", 2, {"--frames expects a whole number from 1"}, {}},
        {"--frames 2.5", 2, {"--frames expects a whole number from 1"}, {}},
        {"--seconds nan", 2, {"--seconds expects a number of game seconds above 0, got 'nan'"}, {}},
        {"--seconds inf", 2, {"--seconds expects a number of game seconds above 0"}, {}},
        {"--seconds 0", 2, {"--seconds expects a number of game seconds above 0"}, {}},
        {"--seconds -1", 2, {"--seconds expects a number of game seconds above 0"}, {}},
        {"--seed minus", 2, {"--seed expects a whole number from 0"}, {}},
        {"--size 10x10", 2, {"--size expects WxH between 64x64 and 8192x8192"}, {}},
        {"--at nan --screenshot $D/x.png", 2, {"--at expects a number of game seconds from 0, got 'nan'"}, {}},
        {"--at -1 --screenshot $D/x.png", 2, {"--at expects a number of game seconds from 0"}, {}},
        // Asked for, but could never happen.
        {"--headless --at 3", 2, {"--at needs --screenshot"}, {}},
        {"--headless --seconds 5 --screenshot $D/x.png --at 6", 2, {"--at 6 is after the end of the run (--seconds 5)"}, {}},
        {"--headless --frames 60 --screenshot $D/x.png --at 2", 2, {"--at 2 is after the end of the run (--frames 60"}, {}},
        {"--headless --screenshot $D/x.png --at 901", 2, {"after the safety cap", "--seconds"}, {}},
        {"--headless --screenshot $D/no/such/x.png", 2, {"cannot write '", "does not exist"}, {}},
        {"--headless --screenshot $D", 2, {"is a folder"}, {}},
        {"--data-dir ''", 2, {"--data-dir expects a path, got an empty one"}, {}},
        {"--bot --input $D/script.txt", 2, {"--bot and --input both steer the soldier"}, {}},
        {"--store-set Coin=1.5", 2, {"'Coin' holds a whole number; '1.5' is not one"}, {}},
        {"--store-set FireRate=fast", 2, {"'FireRate' holds a float"}, {}},
        {"--store-set FireRate=nan", 2, {"'FireRate' holds a float"}, {}},
        // A screenshot that cannot be written, or that the run ends before: an error, not a quiet 0.
        {"--headless --quiet --screenshot /proc/tolvane-shot.png --at 0", 1, {"tolvane-shot.png"}, {}},
        {"--headless --quiet --bot --levels 1 --screenshot $D/late.png --at 800", 1, {"late.png"}, {}},
        // Runs always end: a level left on the start screen or on an unclaimed result screen
        // stops at the safety cap; a run that asked for levels and did not get them fails.
        {"--headless --quiet", 0, {}, {R"("reason":"time cap")", R"("game_seconds":900.0)", R"("scene":"Level1")"}},
        {"--headless --quiet --levels 1", 1, {"0 of 1 levels played"}, {R"("reason":"time cap")"}},
        // --store-set describes the store before boot, also where there is none yet.
        {"--headless --frames 5 --quiet --dump-store --store-set Coin=9999 --store-set FireRate=7", 0, {},
         {R"("Coin":9999)", R"("FireRate":7.0)", R"("FirstOpened22":1)"}},
        // A marker given explicitly still runs its migration: three weapons count as unlocked.
        {"--headless --frames 5 --quiet --dump-store --store-set playerWeapon=3 --store-set FirstClientv1=0", 0, {},
         {R"("2open":1)", R"("SelectedWeaponLevel":3)", R"("FirstClientv1":1)"}},
        // Messages: a remote key no code reads is named once with the key meant; --quiet holds
        // for the warning that progress will not be saved.
        {"--headless --frames 3 --remote $D/remote.json", 0, {"'forwardSpeed' is not a key the game reads", "did you mean 'forwardspeed'"}, {}, true},
        {"--headless --frames 3 --data-dir /proc/tolvane-data", 0, {"progress will not be saved"}, {R"("event":"exit")"}},
        {"--headless --frames 3 --data-dir /proc/tolvane-data --quiet", 0, {}, {R"("event":"exit")"}, false, true},
        // A content check that cannot read its folder, or a file the game needs, fails.
        {"--check-content --quiet --assets $D/nonexistent", 1, {"nonexistent", "cannot be read"},
         {R"("event":"content_check")", R"("result":"failed")"}},
        {"--check-content --quiet --assets $D/partial", 1, {"scenes/Kontrol.json: cannot be read", "settings/services.json"},
         {R"("result":"failed")"}},
    };
    {
        std::ofstream(dir / "remote.json") << R"({"forwardSpeed": 10})";
        std::ofstream(dir / "script.txt") << "1.0 tap 270 480\n";
        for (const char* sub : {"scenes", "resources", "models", "settings"}) fs::create_directories(dir / "partial" / sub);
        fs::copy_file(fs::path(TestPaths::Assets()) / "settings" / "layers.json", dir / "partial" / "settings" / "layers.json");
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        fs::remove_all(data());
        const bool ownDataDir = row.args.find("--data-dir") != std::string::npos;
        const BinaryRun r = Run((ownDataDir ? "" : "--data-dir $D/data ") + row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
        for (const std::string& e : row.err) EXPECT_NE(r.err.find(e), std::string::npos) << "stderr lacks: " << e << "\n" << r.err;
        for (const std::string& o : row.out) EXPECT_NE(r.out.find(o), std::string::npos) << "stdout lacks: " << o << "\n" << r.out;
        if (row.errOnce) { EXPECT_EQ(Count(r.err, row.err.front()), 1u) << r.err; }
        if (row.errEmpty) { EXPECT_EQ(r.err, ""); }
        // Refused command lines say so before anything runs.
        if (row.exitCode == 2) { EXPECT_EQ(r.out.find(R"("event":"exit")"), std::string::npos) << r.out; }
    }
}

// Three won levels, then the store is damaged: the restored store has "Level" 4 and the coins
// of the three results. Once after a clean exit, once after a kill in the middle of the fourth
// level (whose progress is the only thing lost).
TEST_F(CommandLineTest, DamagedStoreComesBackWithEveryFinishedLevel) {
    auto checkRestored = [&](const std::vector<eng::JsonValue>& ends) {
        ASSERT_GE(ends.size(), 3u);
        for (size_t i = 0; i < 3; ++i) ASSERT_EQ(ends[i]["result"].asString(), "win") << "the bot lost level " << i + 1;
        DamageStore();
        const BinaryRun dump = Run("--data-dir $D/data --dump-store");
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_NE(dump.err.find("restored the last good copy"), std::string::npos) << dump.err;
        const eng::JsonValue store = dump.Store();
        EXPECT_EQ(store["Level"].asInt(), 4) << dump.out;
        EXPECT_EQ(store["Coin"].asInt(), ends[2]["coins"].asInt()) << dump.out;
    };
    {
        SCOPED_TRACE("after a clean exit");
        const BinaryRun r = Run("--data-dir $D/data --headless --bot --levels 3 --quiet");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        checkRestored(EventLines(r.out, "level_end"));
    }
    SCOPED_TRACE("after a kill in the fourth level");
    fs::remove_all(data());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const std::string dataDir = data().string();
        execl(TestPaths::Binary().c_str(), TestPaths::Binary().c_str(), "--data-dir", dataDir.c_str(), "--headless", "--bot", "--levels", "6",
              "--quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Read the JSON lines up to the third level_end, then wait for the fourth level to start
    // (the analytics log says so) and kill the process without warning.
    std::string out;
    std::array<char, 4096> buf{};
    while (Count(out, R"("event":"level_end")") < 3) {
        const ssize_t n = read(fds[0], buf.data(), buf.size());
        if (n <= 0) break;
        out.append(buf.data(), static_cast<size_t>(n));
    }
    bool started = false;
    for (int i = 0; i < 20000 && !started; ++i) {
        started = ReadText(data() / "analytics.jsonl").find(R"("event":"level_started","name":"level_started","level":4)") !=
                  std::string::npos;
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) out.append(buf.data(), static_cast<size_t>(n));
    close(fds[0]);
    ASSERT_TRUE(started) << out;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill:\n" << out;
    const std::vector<eng::JsonValue> ends = EventLines(out, "level_end");
    ASSERT_EQ(ends.size(), 3u) << "the kill came after the fourth level's result:\n" << out;
    checkRestored(ends);
}

}  // namespace
