// Every shipped level played by the autopilot from a fresh store ends in its final stage: it
// runs through a door pair and a cylinder row on the way and wins the target line (shooting
// dummies down), the waves (every final enemy), the run to the finish or the bonus run to the
// safe; at a fork it turns into a side track and wins that track's target line. And a soldier
// who runs into a whole flag is knocked back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "barrier/DoubleDoorController.h"
#include "barrier/PaperController.h"
#include "barrier/SilindirManager.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "final/DoubleFinalController.h"
#include "final/FinalManager.h"
#include "platform/content.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"
#include "level_content_helpers.h"

using namespace eng;

namespace {

struct Outcome {
    bool ended = false, won = false;
    bool hasGates = false;  // the scene holds a door pair and a cylinder row
    std::string final;
    bool fork = false;  // the road ends at a fork into two side tracks
    int turn = 0;       // the side track taken
    bool onSideTrack = false;
    int dummies = 0, finalEnemies = 0, doors = 0, cylinders = 0;
};

Tolvane::App::GameSession* Fresh(std::unique_ptr<Tolvane::App::GameSession>& s, int index) {
    Remote().Clear();
    s = std::make_unique<Tolvane::App::GameSession>(Tolvane::App::HeadlessOptions());
    for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2})
        s->store().SetInt(key, 1);
    s->store().SetInt(Tolvane::Keys::SceneIndex, index);
    s->store().SetInt(Tolvane::Keys::Level, index + 1);
    return s->Boot(60) ? s.get() : nullptr;
}

Outcome Play(int index) {
    Outcome r;
    std::unique_ptr<Tolvane::App::GameSession> session;
    Tolvane::App::GameSession* s = Fresh(session, index);
    if (!s) return r;
    r.hasGates = s->world().FindObjectOfType<Tolvane::Barrier::DoubleDoorController>(true) &&
                 s->world().FindObjectOfType<Tolvane::Barrier::SilindirManager>(true);
    r.fork = s->world().FindObjectOfType<Tolvane::Final::DoubleFinalController>(true);
    Tolvane::App::Bot bot;
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    for (int frame = 0; frame < 60 * 100 && ui && !ui->resultShown(); ++frame) {
        bot.Think(s->world(), s->input());
        s->Step();
    }
    if (!ui || !ui->resultShown()) return r;
    r.ended = true;
    r.won = ui->_status;
    r.final = Tolvane::Final::FinalManager::StageKind(s->world());
    if (auto* p = s->world().FindObjectOfType<Tolvane::Player::PlayerController>()) {
        r.turn = p->turnSide;
        auto* track = p->transform()->parent();
        r.onSideTrack = track && std::fabs(track->forward().x) > 0.99f;
    }
    r.dummies = Tolvane::Final::FinalManager::DummiesDown(s->world());
    r.finalEnemies = ui->bossKilledForCoin;
    r.doors = ui->doorsPassed;
    r.cylinders = ui->varilKilledForCoin;
    return r;
}

}  // namespace

TEST(GatesAndFinal, TheAutopilotWinsEveryLevelThroughItsGatesAndItsFinalStage) {
    MachineOutput::SetEnabled(false);
    const auto names = level_content::LevelNames();
    ASSERT_GE(names.size(), 3u);
    std::vector<std::string> kinds;
    int forks = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i] + " as level " + std::to_string(i + 1));
        const Outcome r = Play(static_cast<int>(i));
        ASSERT_TRUE(r.ended) << "no result screen";
        EXPECT_TRUE(r.won);
        kinds.push_back(r.final);
        EXPECT_TRUE(r.hasGates) << "no door pair or no cylinder row";
        EXPECT_GE(r.doors, 1) << "no door pair passed";
        EXPECT_GE(r.cylinders, 1) << "no cylinder shot down";
        if (r.final == "targets") { EXPECT_GE(r.dummies, 1) << "not one dummy down"; }
        if (r.final == "waves") { EXPECT_EQ(r.finalEnemies, 5) << "the waves are won by felling them all"; }
        forks += r.fork;
        if (r.fork) {
            EXPECT_NE(r.turn, 0) << "the fork was not taken";
            EXPECT_TRUE(r.onSideTrack) << "he did not end on a side track";
        } else {
            EXPECT_EQ(r.turn, 0);
        }
    }
    for (const char* kind : {"targets", "waves", "run", "bonus"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "no level ends in " << kind;
    EXPECT_GE(forks, 1) << "no level ends at a fork";
    MachineOutput::SetEnabled(true);
}

TEST(GatesAndFinal, RunningIntoAWholeFlagKnocksTheSoldierBack) {
    MachineOutput::SetEnabled(false);
    std::unique_ptr<Tolvane::App::GameSession> session;
    Tolvane::App::GameSession* s = Fresh(session, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->TapToPlay());
    Tolvane::Player::PlayerController* p = s->player();
    p->fireable = false;  // he runs straight on without a shot
    std::vector<Tolvane::Barrier::PaperController*> flags;
    s->world().FindObjectsOfType(flags);
    ASSERT_FALSE(flags.empty());
    float doorZ = 1e9f;
    for (auto* f : flags) doorZ = std::min(doorZ, f->transform()->position().z);
    // Straight down the middle, into the doors.
    p->transform()->SetPosition({0.0f, 0, doorZ - 12.0f});
    float furthest = 0;
    bool knocked = false;
    for (int frame = 0; frame < 60 * 4 && !knocked; ++frame) {
        s->Step();
        const float z = p->transform()->position().z;
        furthest = std::max(furthest, z);
        knocked = furthest - z > 3.0f;
    }
    EXPECT_TRUE(knocked) << "he went through a whole flag";
    EXPECT_LT(furthest, doorZ + 0.5f);
    int bumps = 0;
    for (auto* f : flags) bumps += f->sekmeCount;
    EXPECT_GE(bumps, 1);
    MachineOutput::SetEnabled(true);
}
