// Kill storm: a bot run of the real binary killed with SIGKILL again and again at random
// moments (while it boots, plays, shows a result screen or loads the next level), always on the
// same data directory. After every kill, before the game opens the store again:
//  - the database passes PRAGMA integrity_check and nothing was moved aside as damaged;
//  - no key committed before is missing (the game deletes keys only in its first-run wipe);
//  - "Level" never goes back, and neither do the coins (the runs start with the upgrade cards'
//    first-time hints seen, so the bot, which presses a hint's card, never spends any);
//  - every level the run reported finished is in the store: "Level" is past it, and the
//    coins hold at least what the previous levels paid.
// At the end the game boots and plays a whole level on the same store.
//
// TOLVANE_KILLS sets the number of kills (default 30, a few seconds); bench/kill_storm.sh runs
// 1,000 and prints the figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/json.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

struct StoreState {
    bool opened = false;
    std::string integrity;
    std::map<std::string, double> values;
    int Int(const char* key) const {
        auto it = values.find(key);
        return it == values.end() ? 0 : static_cast<int>(it->second);
    }
};

// Reads the store as the game left it, with SQLite itself (the recovery of a write-ahead log
// after a kill is SQLite's, so this is what the next boot sees).
StoreState ReadStore(const fs::path& db) {
    StoreState s;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return s;
    }
    s.opened = true;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(raw, "SELECT key, type, ival, fval FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            s.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                sqlite3_column_int(st, 1) == 0 ? sqlite3_column_int64(st, 2) : sqlite3_column_double(st, 3);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return s;
}

struct Ended {
    int level = 0, coins = 0, paid = 0;
    bool won = false;
};

// Starts the bot on `data` for `levels` levels, kills it after `killAfterMs` of wall time unless
// it ended before, and returns the level_end lines it printed.
std::vector<Ended> RunAndKill(const fs::path& data, int levels, int killAfterMs, unsigned seed, bool& killed,
                              int* exitCode = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const std::string dir = data.string(), s = std::to_string(seed), n = std::to_string(levels);
        execl(TestPaths::Binary().c_str(), TestPaths::Binary().c_str(), "--data-dir", dir.c_str(), "--headless", "--bot",
              "--levels", n.c_str(), "--seed", s.c_str(), "--store-set", "ParmakPower=1", "--store-set", "ParmakRate=1",
              "--quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::thread killer([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::milliseconds(killAfterMs), [&] { return ended; })) kill(pid, SIGKILL);
    });
    std::string out;
    std::array<char, 4096> buf{};
    for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) out.append(buf.data(), static_cast<size_t>(n));
    close(fds[0]);
    {
        std::lock_guard lock(m);
        ended = true;
    }
    cv.notify_one();
    killer.join();
    int status = 0;
    waitpid(pid, &status, 0);
    killed = WIFSIGNALED(status);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<Ended> ends;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        eng::JsonValue v = eng::JsonValue::Parse(std::string_view(out).substr(start, nl - start));
        if (v["event"].asString() != "level_end") continue;
        ends.push_back({v["level"].asInt(), v["coins"].asInt(), v["paid"].asInt(), v["result"].asString() == "win"});
    }
    return ends;
}

TEST(KillStorm, StoreSurvivesSigkillsAtRandomMomentsOfABotRun) {
    const char* env = std::getenv("TOLVANE_KILLS");
    const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 30;
    const fs::path dir = fs::temp_directory_path() / ("tolvane-killstorm-" + std::to_string(getpid()));
    const fs::path data = dir / "data", db = data / "progress.db";
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::mt19937 rng(1313);
    // Mostly within the first levels' play; some during boot, some well into a run.
    std::uniform_int_distribution<int> delay(5, 1200);
    int damaged = 0, lostKeys = 0, levelBack = 0, coinsBack = 0, unsaved = 0, killedRuns = 0, levelsReported = 0;
    StoreState last;
    const auto started = std::chrono::steady_clock::now();
    for (int k = 0; k < kills; ++k) {
        bool killed = false;
        const std::vector<Ended> ends = RunAndKill(data, 1000, delay(rng), static_cast<unsigned>(k), killed);
        killedRuns += killed;
        levelsReported += static_cast<int>(ends.size());
        if (!fs::exists(db)) continue;  // killed before the store was created
        const StoreState now = ReadStore(db);
        for (const auto& e : fs::directory_iterator(data))
            damaged += e.path().filename().string().find(".damaged-") != std::string::npos;
        if (!now.opened || now.integrity != "ok") {
            ++damaged;
            ADD_FAILURE() << "kill " << k << ": integrity_check says '" << now.integrity << "'";
            break;
        }
        for (const auto& [key, value] : last.values)
            if (!now.values.count(key)) {
                ++lostKeys;
                ADD_FAILURE() << "kill " << k << ": key '" << key << "' was lost";
            }
        if (now.Int("Level") < last.Int("Level")) {
            ++levelBack;
            ADD_FAILURE() << "kill " << k << ": Level went back from " << last.Int("Level") << " to " << now.Int("Level");
        }
        if (now.Int("Coin") < last.Int("Coin")) {
            ++coinsBack;
            ADD_FAILURE() << "kill " << k << ": Coin went back from " << last.Int("Coin") << " to " << now.Int("Coin");
        }
        for (size_t i = 0; i < ends.size(); ++i) {
            const Ended& e = ends[i];
            // The win's bookkeeping is saved when its screen opens, before the claim prints the
            // line; the payment of the last line may be in the frame the kill cut short.
            const bool levelSaved = !e.won || now.Int("Level") > e.level;
            const bool coinsSaved = now.Int("Coin") >= (i + 1 < ends.size() ? e.coins : e.coins - e.paid);
            if (!levelSaved || !coinsSaved) {
                ++unsaved;
                ADD_FAILURE() << "kill " << k << ": level " << e.level << " was reported finished (coins " << e.coins
                              << ") but the store holds Level " << now.Int("Level") << ", Coin " << now.Int("Coin");
            }
        }
        last = now;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The game boots and plays a whole level on the store the storm left.
    bool killed = true;
    int exitCode = -1;
    const std::vector<Ended> final = RunAndKill(data, 1, 240000, 7, killed, &exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(final.size(), 1u) << "one whole level on the stormed store";
    EXPECT_EQ(final[0].level, std::max(1, last.Int("Level")));
    const StoreState after = ReadStore(db);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_GE(after.Int("Level"), last.Int("Level"));
    std::printf("kill storm: %d runs (%d killed, %d levels reported finished) in %.1f s; damaged stores %d, lost keys %d, "
                "Level went back %d, coins went back %d, finished levels not saved %d; store ends at Level %d, Coin %d\n",
                kills, killedRuns, levelsReported, seconds, damaged, lostKeys, levelBack, coinsBack, unsaved,
                last.Int("Level"), last.Int("Coin"));
    // Every run is cut short (none can play its thousand levels). How many levels finish between
    // kills depends on the machine's speed, so it is printed above, not required.
    EXPECT_GT(killedRuns, kills / 2) << "most runs must be cut short, or the storm tests little";
    fs::remove_all(dir);
}

}  // namespace
