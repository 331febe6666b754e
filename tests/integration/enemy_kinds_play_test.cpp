// The enemy kinds on real content: the autopilot wins the level that holds every kind (shields,
// trenches, ropes, towers and the boss) and the result line counts its kills by kind; a soldier
// who runs past the boss within his reach without shooting him loses the level to his hammer,
// and the autopilot keeps out of the reach of one it cannot fell.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "boot/progress_keys.h"
#include "enemy/BossController.h"
#include "level_content_helpers.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
namespace Keys = Tolvane::Keys;

namespace {

// A session on the scene `name` of the level list, played as level `level`, past the loading panel.
struct KindsRun {
    Tolvane::App::GameSession s{Tolvane::App::HeadlessOptions()};
    bool booted = false;
    KindsRun(const std::string& name, int level) {
        Remote().Clear();
        const auto names = level_content::LevelNames();
        int index = -1;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) index = static_cast<int>(i);
        if (index < 0) return;
        for (const char* key : {Keys::FirstOpened22, Keys::FirstClientv1, Keys::FirstClientv2, Keys::Loading})
            s.store().SetInt(key, 1);
        s.store().SetInt(Keys::SceneIndex, index);
        s.store().SetInt(Keys::Level, level);
        booted = s.Boot(60);
    }
};

TEST(EnemyKindsPlay, TheAutopilotWinsTheLevelOfEveryKindAndCountsItsKills) {
    MachineOutput::SetEnabled(false);
    KindsRun run("Level11", 11);
    ASSERT_TRUE(run.booted);
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    Tolvane::App::Bot bot;
    for (int frame = 0; frame < 60 * 90 && !ui->resultShown(); ++frame) {
        bot.Think(run.s.world(), run.s.input());
        run.s.Step();
    }
    MachineOutput::SetEnabled(true);
    ASSERT_TRUE(ui->resultShown());
    EXPECT_TRUE(ui->_status) << "the autopilot lost the level of every kind";
    using K = Tolvane::Enemy::KillKind;
    const auto kills = [&](K k) { return ui->killsByKind[static_cast<size_t>(k)]; };
    EXPECT_EQ(kills(K::Boss), 1);
    EXPECT_GE(kills(K::Tower), 1);
    EXPECT_GE(kills(K::Rope), 1);
    EXPECT_GE(kills(K::Trench), 1);
    // Both shield kinds fire at him: he turns his gun on them as on any shooter.
    EXPECT_GE(kills(K::Shield), 1);
    EXPECT_GE(kills(K::ShieldPatrol), 1);
}

TEST(EnemyKindsPlay, RunningPastTheBossWithinHisReachEndsInAFail) {
    MachineOutput::SetEnabled(false);
    KindsRun run("Level8", 8);
    ASSERT_TRUE(run.booted);
    ASSERT_TRUE(run.s.TapToPlay());
    Tolvane::Player::PlayerController* player = run.s.player();
    auto* boss = run.s.world().FindObjectOfType<Tolvane::Enemy::BossController>();
    ASSERT_NE(boss, nullptr);
    // Just short of his 12 m, 2.5 m to his side: the bullets fly past him, his hammer does not.
    const Vector3 at = boss->transform()->position();
    player->transform()->SetPosition({at.x + 2.5f, 0, at.z - 14.0f});
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    for (int frame = 0; frame < 60 * 15 && !ui->resultShown(); ++frame) run.s.Step();
    MachineOutput::SetEnabled(true);
    ASSERT_TRUE(ui->resultShown());
    EXPECT_FALSE(ui->_status);
    EXPECT_FALSE(boss->_died);
}

// A boss the soldier cannot shoot down in passing: the autopilot shoots at him from afar and,
// once his hammer could reach, steers wide of him, as a person would.
TEST(EnemyKindsPlay, TheAutopilotKeepsOutOfReachOfABossStillStanding) {
    MachineOutput::SetEnabled(false);
    KindsRun run("Level11", 11);
    ASSERT_TRUE(run.booted);
    ASSERT_TRUE(run.s.TapToPlay());
    Tolvane::Player::PlayerController* player = run.s.player();
    auto* boss = run.s.world().FindObjectOfType<Tolvane::Enemy::BossController>();
    ASSERT_NE(boss, nullptr);
    run.s.Step();
    boss->_health = 1000000;
    const Vector3 at = boss->transform()->position();
    player->transform()->SetPosition({at.x, 0, at.z - 30.0f});
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    Tolvane::App::Bot bot;
    float nearest = 1e9f;
    for (int frame = 0; frame < 60 * 10 && player->transform()->position().z < at.z + 6.0f; ++frame) {
        bot.Think(run.s.world(), run.s.input());
        run.s.Step();
        nearest = std::min(nearest, Vector3::Distance(player->transform()->position(), boss->transform()->position()));
    }
    MachineOutput::SetEnabled(true);
    EXPECT_GT(player->transform()->position().z, at.z + 6.0f) << "he did not get past the boss";
    EXPECT_FALSE(ui->resultShown()) << "the boss's hammer ended the level";
    EXPECT_TRUE(player->gameOn);
    EXPECT_FALSE(boss->_died);
    EXPECT_GT(nearest, Tolvane::Enemy::BossController::kReach);
}

}  // namespace
