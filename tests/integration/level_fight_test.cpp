// A whole level in this process: the boot scene loads a small fight scene (the real level base
// and content, plus a barrier across the road), the soldier runs into the barrier at his lowest
// weapon step, and the level ends with a fail level_end line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/GameSession.h"
#include "platform/json.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// The project's assets with the fixture scenes added: every asset folder is linked, the scenes
// folder holds links to the real scenes and the fixture ones.
class FixtureAssets {
public:
    FixtureAssets() : dir_(fs::temp_directory_path() / ("tolvane-fight-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        const fs::path real(TestPaths::Assets());
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
        for (const auto& e : fs::directory_iterator(real / "scenes"))
            fs::create_symlink(e.path(), dir_ / "scenes" / e.path().filename());
        for (const auto& e : fs::directory_iterator(fs::path(TestPaths::Sources()) / "integration/fixtures/fight/scenes"))
            fs::create_symlink(e.path(), dir_ / "scenes" / e.path().filename());
        Resources::SetAssetDir(dir_.string());
    }
    ~FixtureAssets() {
        Resources::SetAssetDir(TestPaths::Assets());
        fs::remove_all(dir_);
    }

private:
    fs::path dir_;
};

JsonValue LastLevelEnd() {
    JsonValue found;
    for (const auto& line : MachineOutput::Lines()) {
        JsonValue v = JsonValue::Parse(line);
        if (v.isObject() && v["event"].asString() == "level_end") found = v;
    }
    return found;
}

TEST(LevelFight, RunningIntoABarrierAtTheLowestStepEndsInAFail) {
    FixtureAssets assets;
    Remote().Clear();
    // A remote level list must name at least as many scenes as the game has levels: the fight
    // scene in every place.
    std::string list = R"({"Items":[{"Level":[)";
    for (int i = 0; i < 32; ++i) list += std::string(i ? "," : "") + "\"FightTest\"";
    list += "]}]}";
    Remote().Set("LevelIndex", list);
    MachineOutput::SetEnabled(false);
    MachineOutput::ClearLines();

    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    ASSERT_TRUE(s.Boot(60));
    EXPECT_EQ(s.world().sceneName(), "FightTest");
    ASSERT_TRUE(s.TapToPlay());
    Tolvane::Player::PlayerController* p = s.player();
    EXPECT_EQ(p->WeaponLevel, p->_minLevel);
    EXPECT_EQ(p->WeaponItemLevel, 0);

    // 12 units at 6.7 per second, then the fail screen.
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    for (int i = 0; i < 60 * 8 && !ui->resultShown(); ++i) s.Step();
    ASSERT_TRUE(ui->resultShown()) << "no result screen";
    EXPECT_FALSE(ui->_status) << "the fail screen";
    EXPECT_FALSE(s.player()->gameOn);
    const int levelDowns = s.player()->levelDownCount;
    // Leaving the result screen (the fail screen's restart) reports the level.
    ui->RestartLevel();
    for (int i = 0; i < 30 && !LastLevelEnd().isObject(); ++i) s.Step();
    const JsonValue end = LastLevelEnd();
    ASSERT_TRUE(end.isObject()) << "no level_end line";
    EXPECT_EQ(end["result"].asString(), "fail");
    EXPECT_EQ(end["scene"].asString(), "FightTest");
    EXPECT_EQ(end["levelDownCount"].asInt(), 1);
    EXPECT_NEAR(end["z"].asNumber(), 11.5, 1.5) << "it ended at the barrier";
    EXPECT_EQ(levelDowns, 1);

    MachineOutput::SetEnabled(true);
    Remote().Clear();
}

}  // namespace
