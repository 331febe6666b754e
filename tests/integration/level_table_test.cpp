// Every scene of the level list at every level number it can meet, through the real binary and
// the bot. The level number and the scene index both advance on a win and the index wraps, so a
// list of n scenes brings each scene at levels i + 1, i + 1 + n, ...; with another list (remote
// settings, new scenes) any scene can come at any level number. So each scene is played at every
// level number from 1 to four times the list's length (every remainder by four: one or two
// weapon steps per gate, the weapon cap and gold enemies of every fourth level; and the health
// growth up to there), each run starting from the saved progress of a player who won every
// level before, and the bot must win every one. A loss names the scene and the level.
//
// One test case per scene and block of level numbers, so ctest runs them side by side; the table
// grows with the list.
// Under the sanitizers (several times slower) each scene is played at its four remainders only.
#include <gtest/gtest.h>

#include "support/binary_run.h"
#include "support/test_paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.h"

namespace fs = std::filesystem;
using eng::JsonValue;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReducedTable = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReducedTable = true;
#else
constexpr bool kReducedTable = false;
#endif
#else
constexpr bool kReducedTable = false;
#endif

// The built-in level list, in play order (the boot scene's own list).
std::vector<std::string> LevelList() {
    std::ifstream f(TestPaths::Assets() + "/scenes/Kontrol.json");
    std::stringstream ss;
    ss << f.rdbuf();
    const JsonValue scene = JsonValue::Parse(ss.str());
    std::vector<std::string> names;
    const JsonValue objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        const JsonValue comps = objects[i]["components"];
        for (size_t c = 0; c < comps.size(); ++c)
            if (comps[c]["type"].asString() == "Kontrol") {
                const JsonValue list = comps[c]["fields"]["_levelName"];
                for (size_t k = 0; k < list.size(); ++k) names.push_back(list[k].asString());
            }
    }
    return names;
}

// One case of the table: a scene and a block of level numbers (the whole table is split in
// blocks of kBlock levels so that each ctest case stays short and the cases run side by side).
constexpr int kBlock = 8;

struct Scene {
    int index;
    std::string name;
    int first, last;  // level numbers of this case
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name << " " << s.first << ".." << s.last; }

std::vector<int> LevelNumbers(int index, int listLength);

std::vector<Scene> Scenes() {
    std::vector<Scene> out;
    const std::vector<std::string> names = LevelList();
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i) {
        const std::vector<int> levels = LevelNumbers(i, n);
        for (size_t k = 0; k < levels.size(); k += kBlock)
            out.push_back({i, names[static_cast<size_t>(i)], levels[k], levels[std::min(levels.size(), k + kBlock) - 1]});
    }
    return out;
}

// The level numbers a scene is played at in this table.
std::vector<int> LevelNumbers(int index, int listLength) {
    std::vector<int> out;
    if (kReducedTable) {
        // One level number at each remainder by four, spread over the table's range: the r-th
        // time the scene comes up, moved on to the next number with the r-th remainder.
        for (int r = 0; r < 4; ++r) {
            int level = index + 1 + r * listLength;
            while (level % 4 != (index + 1 + r) % 4) ++level;
            out.push_back(level);
        }
    } else {
        for (int level = 1; level <= 4 * listLength; ++level) out.push_back(level);
    }
    return out;
}

class LevelTable : public ::testing::TestWithParam<Scene> {
protected:
    // One level from the saved progress of a player who has won levels 1 .. level - 1 without
    // buying anything: the scene index, the level number, and what the wins added (the first
    // win's fire power and rate, the counters of enemy and door health).
    JsonValue Play(int sceneIndex, int level) {
        fs::remove_all(dir / "data");
        char progress[160];
        std::snprintf(progress, sizeof progress,
                      " --store-set DamageForLevel=%d --store-set RateForLevel=%.2f --store-set DamageCount=%d"
                      " --store-set FireRate=%.1f --store-set Multi=%.1f",
                      level, 4.0 + 0.12 * (level - 1), level >= 2 ? 2 : 1, level >= 2 ? 4.1 : 4.0,
                      1.0 + 0.3 * std::max(0, level - 2));
        const BinaryRun run = RunBinary("--headless --bot --levels 1 --quiet --data-dir " + (dir / "data").string() +
                                            " --store-set FirstOpened22=1 --store-set Level=" + std::to_string(level) +
                                            " --store-set sname=" + std::to_string(sceneIndex) + progress,
                                        dir / "err.txt");
        return run.Last("level_end");
    }
    TestFolder folder{"tolvane-table"};
    const fs::path& dir = folder.path();
};

TEST_P(LevelTable, TheBotWinsTheSceneAtEveryLevelNumber) {
    const Scene& scene = GetParam();
    const int n = static_cast<int>(LevelList().size());
    std::vector<std::string> losses;
    for (int level : LevelNumbers(scene.index, n)) {
        if (level < scene.first || level > scene.last) continue;
        const JsonValue end = Play(scene.index, level);
        if (!end.isObject()) {
            losses.push_back("level " + std::to_string(level) + ": no level end");
            continue;
        }
        EXPECT_EQ(end["scene"].asString(), scene.name) << "level " << level;
        EXPECT_EQ(end["level"].asInt(), level);
        if (end["result"].asString() != "win")
            losses.push_back("level " + std::to_string(level) + ": lost at z " + end["z"].Dump() + " on tier " +
                             end["weapon_tier"].Dump() + " item " + end["weapon_item"].Dump() + " after " +
                             end["shots"].Dump() + " shots and " + end["levelDownCount"].Dump() + " hits");
    }
    std::string report;
    for (const auto& l : losses) report += "\n  " + scene.name + " at " + l;
    EXPECT_TRUE(losses.empty()) << losses.size() << " losses:" << report;
}

INSTANTIATE_TEST_SUITE_P(Scenes, LevelTable, ::testing::ValuesIn(Scenes()), [](const ::testing::TestParamInfo<Scene>& info) {
    return info.param.name + "_" + std::to_string(info.param.first) + "_" + std::to_string(info.param.last);
});

}  // namespace
