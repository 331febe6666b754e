// What a level sounds like, counted on the silent device of a headless session: the autopilot's
// level plays its shots, hits, gate chimes, the fanfare and the coins of the payout; with the
// sound muted it plays nothing; and the pre-run screen's switch is saved and holds across a
// restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "platform/audio.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "shop/ToggleController.h"
#include "ui/UIManager.h"

namespace fs = std::filesystem;
using namespace eng;
namespace Sounds = Tolvane::Sounds;

namespace {

class SoundPlay : public ::testing::Test {
protected:
    void SetUp() override {
        Remote().Clear();
        MachineOutput::SetEnabled(false);
        dir = fs::temp_directory_path() /
              ("tolvane-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        MachineOutput::SetEnabled(true);
        fs::remove_all(dir);
    }

    // A store past its first start, the upgrade hints seen (so no hint holds the switch).
    static void Settle(Tolvane::App::GameSession& s) {
        for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2,
                                Tolvane::Keys::ParmakRate, Tolvane::Keys::ParmakPower})
            if (!s.store().HasKey(key)) s.store().SetInt(key, 1);
    }

    // The autopilot plays the level to its payout, then the coins fly into the counter.
    static bool PlayLevel(Tolvane::App::GameSession& s) {
        Tolvane::App::Bot bot;
        for (int frame = 0; frame < 60 * 150 && s.levelEnds() < 1; ++frame) {
            bot.Think(s.world(), s.input());
            s.Step();
        }
        s.Step(180);
        return s.levelEnds() >= 1;
    }

    static ToggleController* Switch(Tolvane::App::GameSession& s) {
        GameObject* o = s.world().Find("SoundSwitch");
        return o ? o->GetComponent<ToggleController>() : nullptr;
    }

    static int Shots() {
        int n = 0;
        for (const char* name : {Sounds::ShotPistol, Sounds::ShotRifle, Sounds::ShotHeavy, Sounds::ShotMinigun})
            n += Audio::Get().Played(name);
        return n;
    }

    fs::path dir;
};

TEST_F(SoundPlay, ABotLevelIsHeardFromTheFirstShotToTheCoins) {
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    Settle(s);
    ASSERT_TRUE(s.Boot(60));
    s.Step();  // the screens' first frame
    EXPECT_STREQ(Audio::Get().device()->name(), "silent");
    EXPECT_EQ(Audio::Get().music(), Sounds::MusicMenu);
    ASSERT_TRUE(PlayLevel(s));
    Audio& a = Audio::Get();
    ASSERT_TRUE(s.player());
    EXPECT_EQ(Shots(), s.player()->shotsFired);  // one shot sound for every shot
    EXPECT_EQ(a.Played(Sounds::Casing), s.player()->shotsFired);
    int hits = 0;
    for (const char* name : {Sounds::HitFlesh, Sounds::HitHelmet, Sounds::HitArmor, Sounds::HitWood, Sounds::HitMetal,
                             Sounds::HitPaper, Sounds::HitGlass, Sounds::HitConcrete})
        hits += a.Played(name);
    EXPECT_GT(hits, 10);
    EXPECT_GT(a.Played(Sounds::GateChime), 3);
    EXPECT_EQ(a.Played(Sounds::WinFanfare), 1);
    EXPECT_EQ(a.Played(Sounds::FailSting), 0);
    EXPECT_GT(a.Played(Sounds::Coin), 3);
    EXPECT_GT(a.Played(Sounds::ButtonTap), 0);
    EXPECT_EQ(a.Played(Sounds::MusicRun), 1);
    EXPECT_EQ(a.Played(Sounds::MusicMenu), 2);  // the pre-run screen, then the second result panel
    EXPECT_EQ(a.music(), Sounds::MusicMenu);
}

TEST_F(SoundPlay, MutedTheLevelPlaysNothing) {
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.mute = true;
    Tolvane::App::GameSession s(o);
    Settle(s);
    ASSERT_TRUE(s.Boot(60));
    ASSERT_TRUE(PlayLevel(s));
    EXPECT_GT(s.player()->shotsFired, 0);
    EXPECT_EQ(Audio::Get().TotalPlayed(), 0);
    // --mute leaves the player's own setting as it was.
    EXPECT_EQ(s.store().GetInt(Tolvane::Keys::Mute, 0), 0);
}

TEST_F(SoundPlay, TheSwitchIsSavedAndHoldsAcrossARestart) {
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.dataDir = dir.string();
    {
        Tolvane::App::GameSession s(o);
        Settle(s);
        ASSERT_TRUE(s.Boot(60));
        s.Step(300);  // past the loading panel of the first level of a launch
        ToggleController* toggle = Switch(s);
        ASSERT_TRUE(toggle);
        EXPECT_TRUE(toggle->isOn);
        Tolvane::App::TapOn(toggle->GetComponent<Button>(), s.input());
        s.Step(30);  // the handle slides across
        EXPECT_FALSE(toggle->isOn);
        EXPECT_EQ(s.store().GetInt(Tolvane::Keys::Mute, 0), 1);
        EXPECT_TRUE(Audio::Get().muted());
        s.Stop("test");
    }
    {
        Tolvane::App::GameSession s(o);
        ASSERT_TRUE(s.Boot(60));
        EXPECT_TRUE(Audio::Get().muted());
        s.Step(300);
        ToggleController* toggle = Switch(s);
        ASSERT_TRUE(toggle);
        EXPECT_FALSE(toggle->isOn);  // shows the saved setting
        ASSERT_TRUE(s.TapToPlay());
        s.Step(900);
        EXPECT_GT(s.player()->shotsFired, 0);
        EXPECT_EQ(Audio::Get().TotalPlayed(), 0);
        s.Stop("test");
    }
    {
        // Switched on again, the next launch plays.
        Tolvane::App::GameSession s(o);
        ASSERT_TRUE(s.Boot(60));
        s.Step(300);
        ToggleController* toggle = Switch(s);
        ASSERT_TRUE(toggle);
        Tolvane::App::TapOn(toggle->GetComponent<Button>(), s.input());
        s.Step(30);
        EXPECT_TRUE(toggle->isOn);
        EXPECT_EQ(s.store().GetInt(Tolvane::Keys::Mute, 1), 0);
        ASSERT_TRUE(s.TapToPlay());
        s.Step(900);
        EXPECT_GT(Shots(), 0);
    }
}

}  // namespace
