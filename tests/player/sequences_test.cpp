// How the soldier's run ends and how a hit shows: the fail sequence and its guard against a
// second ending, the hard fail on the track and in the final stage, the finish check, the win
// sequence's timing with its confetti, the red flash and the cylinder darkening on both
// quality settings, and the video stop with its melting gun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::GraphicSettings;
using Tolvane::Player::PlayerController;
namespace Keys = Tolvane::Keys;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Each delta is the vertex position negated, so full weight draws the whole box into its origin
// and half weight halves it. The mesh is a copy, which leaves the common box untouched, and it is
// built on the first call and shared by every part that melts.
std::shared_ptr<Mesh> MeltMesh() {
    static std::shared_ptr<Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>(*Mesh::Box());
        std::vector<Vector3> deltas;
        for (const Vertex& v : m->vertices) deltas.push_back(-v.position);
        m->AddBlendShape("melt", deltas);
        return m;
    }();
    return mesh;
}

// Table tests call SetUp and TearDown again for each row, on top of the calls the framework makes
// around the test. Both therefore have to work when repeated, and SetUp starts by emptying the
// world. Screens are counted through analytics events, and baseline marks where the current row's
// events begin.
class SequencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Earlier rows of a table leave nothing behind: every object goes, counts start afresh.
        std::vector<GameObject*> roots;
        // The roots are collected first because destroying objects changes the list being walked.
        // Children go along with their roots.
        for (const auto& o : world.objects())
            if (!o->transform()->parent()) roots.push_back(o.get());
        for (GameObject* o : roots) world.DestroyImmediate(o);
        // The limit is raised before baseline is taken. If old entries were dropped from the
        // front, that index would point at the wrong event.
        AnalyticsService().SetRecentLimit(100000);
        baseline = AnalyticsService().Recent().size();
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        store->SetInt(Keys::Level, 3);
        Remote().Clear();
        World::SetCurrent(&world);
        Haptics::Get().SetEnabled(true);
        Haptics::Get().ResetCounts();

        GameObject* uiGo = GameObject::Create("UI", &world);
        // The overlay has to hang under the UI object before the first frame, which is when the
        // soldier takes it over.
        GameObject* fake = GameObject::Create("fakePost", &world);
        fake->transform()->SetParent(uiGo->transform());
        fake->AddComponent<Image>();
        ui = uiGo->AddComponent<UIManager>();

        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        box = go->AddComponent<BoxCollider>();
        p = go->AddComponent<PlayerController>();
        laser = GameObject::Create("Laser", &world);
        hand = GameObject::Create("Hand", &world);
        p->_laser = laser;
        p->_hand = hand->transform();
        Frame();  // first frame: fakePost is taken from the screen flow and hidden
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    void Frame() { loop.Frame(kDt, raw); }
    void RunFor(float seconds) {
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }
    // Frames until `pred` holds (at most `limit` seconds); returns the game time it took.
    template <class Pred>
    double TimeUntil(Pred pred, float limit = 5.0f) {
        // The condition is tested before the first step, so one that already holds gives 0. At the
        // limit the loop gives up and returns about that long, which then fails the caller's
        // timing check.
        const double start = Time::time;
        while (!pred() && Time::time - start < limit) Frame();
        return Time::time - start;
    }
    // Counting starts at baseline, so events of earlier tests and rows are left out. A call
    // without a name counts each event of the given kind.
    int CountEvents(std::string_view event, std::string_view name = {}) const {
        int n = 0;
        const auto& recent = AnalyticsService().Recent();
        for (size_t i = baseline; i < recent.size(); ++i)
            if (recent[i].event == event && (name.empty() || recent[i].name == name)) ++n;
        return n;
    }
    int FailScreens() const { return CountEvents("level_failed"); }
    int WinScreens() const { return CountEvents("level_completed"); }
    // It neither starts by itself nor loops, so if it is found playing, the sequence under test
    // has started it.
    ParticleSystem* MakeParticle(const char* name) {
        GameObject* go = GameObject::Create(name, &world);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->looping = false;
        ps->duration = 0.05f;
        return ps;
    }
    // Switches the soldier to the vignette path after he has started on the scene's first frame.
    // The intensity begins at 0, so a rise can be measured.
    PostProcessVolume* HighQuality() {
        auto* v = GameObject::Create("Volume", &world)->AddComponent<PostProcessVolume>();
        v->vignetteIntensity = 0.0f;
        p->_graphicSettings = GraphicSettings::_high;
        p->_postVignette = v;
        return v;
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    PlayerController* p = nullptr;
    BoxCollider* box = nullptr;
    GameObject* laser = nullptr;
    GameObject* hand = nullptr;
    size_t baseline = 0;
};

// Everything up to the delay happens inside StartRoutine, which is why the checks follow it
// without a frame. Only the fail screen waits, for 1.75 s.
TEST_F(SequencesTest, FailStopsTheSoldierAtOnceAndOpensTheFailScreenAfterTheDelay) {
    p->PlayButton();
    // The count becomes part of the event's name, so 3 is reported as 3_level_down_count_on_fail.
    p->levelDownCount = 3;
    const int failures = Haptics::Get().Count(HapticType::Failure);
    const int failScreens = FailScreens();

    p->StartRoutine(p->FailGameEvent());
    EXPECT_EQ(CountEvents("custom", "3_level_down_count_on_fail"), 1);
    EXPECT_FALSE(p->gameOn);
    EXPECT_FALSE(p->run);
    EXPECT_TRUE(p->_isDead);
    EXPECT_FALSE(laser->activeSelf());
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(Haptics::Get().Count(HapticType::Failure), failures + 1);
    EXPECT_EQ(FailScreens(), failScreens);

    const double waited = TimeUntil([&] { return FailScreens() > failScreens; });
    EXPECT_NEAR(waited, 1.75, kDt + 1e-4);
    EXPECT_TRUE(ui->normalFail);
    EXPECT_FALSE(ui->_failInGame);
}

// Each of the three calls reports its level-down count, but only the first may vibrate and ask for
// the screen.
TEST_F(SequencesTest, ASecondEndingOnlyReportsItself) {
    // A wall and the last level-down in the same frame, then the win check one frame later.
    p->PlayButton();
    const int failures = Haptics::Get().Count(HapticType::Failure);
    Log::BeginCapture();
    p->HardFail();
    p->StartRoutine(p->FailGameEvent());
    Frame();
    p->StartRoutine(p->FailGameEvent());
    EXPECT_EQ(CountEvents("custom", "0_level_down_count_on_fail"), 3);
    // Well past the 1.75 s delay, so a second sequence would have opened its screen by now.
    RunFor(3.0f);
    int opened = 0;
    // Adds one for each log line that is exactly DelayIn, the mark left when a sequence asks for
    // the fail screen.
    for (const auto& line : Log::EndCapture()) opened += line == "DelayIn";
    EXPECT_EQ(opened, 1);  // one sequence asked for the fail screen
    EXPECT_EQ(Haptics::Get().Count(HapticType::Failure), failures + 1);
    EXPECT_EQ(FailScreens(), 1);
    EXPECT_EQ(WinScreens(), 0);
}

// The soldier's failInGame and the screen's _failInGame take opposite values: on the track the
// first is true and the second false, in the final stage the other way round. normalFail goes with
// the soldier's flag.
TEST_F(SequencesTest, HardFailOnTheTrackAndInTheFinalStage) {
    struct Row {
        bool finalFail;
        const char* event;
        bool playerFailInGame, normalFail, uiFailInGame;
    } rows[] = {
        {false, "level_fail_in_game", true, true, false},
        {true, "level_fail_in_final", false, false, true},
    };
    for (const Row& r : rows) {
        SetUp();
        ParticleSystem* bomb = MakeParticle("Bomb");
        p->_bombParticle = bomb;
        p->PlayButton();
        p->finalFail = r.finalFail;
        p->HardFail();
        EXPECT_TRUE(bomb->isPlaying()) << r.event;
        EXPECT_EQ(CountEvents("custom", r.event), 1) << r.event;
        EXPECT_EQ(p->failInGame, r.playerFailInGame) << r.event;
        EXPECT_FALSE(hand->activeSelf()) << r.event;
        EXPECT_FALSE(laser->activeSelf()) << r.event;
        EXPECT_FALSE(p->gameOn) << r.event;
        // Just over the 1.75 s delay, so the fail screen has opened once.
        RunFor(1.8f);
        EXPECT_EQ(FailScreens(), 1) << r.event;
        EXPECT_EQ(ui->normalFail, r.normalFail) << r.event;
        EXPECT_EQ(ui->_failInGame, r.uiFailInGame) << r.event;
        TearDown();
    }
}

// Tier 0 needs item level 2 to go on, while tier 1 passes even with item level 0. Passing sets
// final and keeps the game on; failing ends it inside the call and opens the fail screen after the
// delay.
TEST_F(SequencesTest, ArrivingAtTheFinishTooWeakFails) {
    struct Row {
        int tier, item;
        bool fails;
    } rows[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {1, 0, false}};
    for (const Row& r : rows) {
        SetUp();
        p->PlayButton();
        p->WeaponLevel = r.tier;
        p->WeaponItemLevel = r.item;
        p->NewFinishEvent();
        EXPECT_EQ(p->final, !r.fails) << r.tier << "/" << r.item;
        EXPECT_EQ(p->gameOn, !r.fails) << r.tier << "/" << r.item;
        p->run = false;  // keep the soldier on the empty test track
        RunFor(1.8f);
        EXPECT_EQ(FailScreens(), r.fails ? 1 : 0) << r.tier << "/" << r.item;
        TearDown();
    }
}

// The screen opens 1.5 s after the start plus 0.1 s for each confetti system: five give 2.0, two
// give 1.7, none 1.5.
TEST_F(SequencesTest, WinScreenOpensAfterTheConfettiHaveBeenPlayedInOrder) {
    struct Row {
        int confetti;
        double opensAt;
    } rows[] = {{5, 2.0}, {0, 1.5}, {2, 1.7}};
    for (const Row& r : rows) {
        SetUp();
        std::vector<ParticleSystem*> confetti;
        for (int i = 0; i < r.confetti; ++i) {
            confetti.push_back(MakeParticle("Confetti"));
            p->_confetiArray.emplace_back(confetti.back());
        }
        p->PlayButton();
        p->levelUpCount = 7;
        p->gameOn = p->run = false;  // the finish check stops the soldier before the win sequence
        const int successes = Haptics::Get().Count(HapticType::Success);
        p->StartRoutine(p->FinalWinAction());
        EXPECT_EQ(Haptics::Get().Count(HapticType::Success), successes + 1);
        EXPECT_TRUE(p->fireable);

        // Stops one frame short of 0.3 s, so that this frame and the next pin the moment firing is
        // switched off.
        RunFor(0.3f - kDt);
        EXPECT_TRUE(p->fireable) << r.confetti;
        Frame();
        EXPECT_FALSE(p->fireable) << r.confetti;
        EXPECT_TRUE(p->_finalSwipe) << r.confetti;
        // One confetti system more every 0.1 s.
        for (int i = 0; i < r.confetti; ++i) {
            EXPECT_TRUE(confetti[i]->isPlaying()) << "confetti " << i;
            if (i + 1 < r.confetti) { EXPECT_FALSE(confetti[i + 1]->isPlaying()) << "confetti " << i + 1; }
            RunFor(0.1f);
        }
        // The clock has already run for 0.3 s and 0.1 s per system by here, so only the remaining
        // wait is measured and added.
        const double waited = 0.3 + 0.1 * r.confetti + TimeUntil([&] { return WinScreens() > 0; });
        EXPECT_NEAR(waited, r.opensAt, 2 * kDt) << r.confetti;
        EXPECT_EQ(CountEvents("custom", "7_level_up_count_on_win"), 1) << r.confetti;
        EXPECT_EQ(WinScreens(), 1);
        TearDown();
    }
}

// The overlay takes its colour from _oldfearColor and shows within the call. It is checked one
// frame before 0.2 s and one frame after, so the frame on the boundary itself may go either way.
TEST_F(SequencesTest, RedFlashOnLowQualityShowsTheOverlayForAFifthOfASecond) {
    p->_graphicSettings = GraphicSettings::_low;
    p->_oldfearColor = Color(0.9f, 0.1f, 0.1f, 0.4f);
    GameObject* fake = p->fakePost.get();
    ASSERT_NE(fake, nullptr);
    ASSERT_FALSE(fake->activeSelf());

    p->ScreenRedFlash();
    EXPECT_TRUE(fake->activeSelf());
    EXPECT_EQ(fake->GetComponent<Image>()->color, p->_oldfearColor);
    RunFor(0.2f - kDt);
    EXPECT_TRUE(fake->activeSelf());
    RunFor(2 * kDt);
    EXPECT_FALSE(fake->activeSelf());
}

// The samples fit a rise to 0.25 over 0.2 s, a hold until 0.4 s and a fall to 0 by 0.5 s: halfway
// up at 0.1 s and halfway down at 0.45 s both read 0.125.
TEST_F(SequencesTest, RedFlashOnHighQualityPulsesTheVignette) {
    PostProcessVolume* v = HighQuality();
    p->ScreenRedFlash();
    struct Row {
        float at, intensity;
    } rows[] = {{0.1f, 0.125f}, {0.2f, 0.25f}, {0.35f, 0.25f}, {0.45f, 0.125f}, {0.5f, 0.0f}, {0.8f, 0.0f}};
    double t0 = Time::time;
    for (const Row& r : rows) {
        // Each wait is worked out from the common start, so frame rounding in one sample does not
        // add to the next.
        RunFor(static_cast<float>(t0 + r.at - Time::time));
        EXPECT_NEAR(v->vignetteIntensity, r.intensity, 0.02f) << "at " << r.at;
    }
    EXPECT_FALSE(p->fakePost->activeSelf());
}

// Each row builds a new scene and samples it at a single moment, so one row's fade cannot run on
// into another.
TEST_F(SequencesTest, CylinderDarkeningOnBothQualities) {
    struct Row {
        bool high, active;
        float at;
        bool overlay;    // low quality: fakePost shows
        float vignette;  // high quality: intensity
    } rows[] = {
        // low, on: the overlay shows for 0.75 s
        {false, true, 0.0f, true, 0}, {false, true, 0.7f, true, 0}, {false, true, 0.8f, false, 0},
        // low, off: hidden at once
        {false, false, 0.0f, false, 0},
        // high, on: from the next frame up to 0.25 over 0.3 s, down over 0.15 s 0.75 s after that frame
        {true, true, kDt + 0.3f, false, 0.25f}, {true, true, kDt + 0.7f, false, 0.25f},
        {true, true, kDt + 0.75f + 0.16f, false, 0.0f},
        // high, off: down to 0 over 0.15 s
        {true, false, kDt + 0.16f, false, 0.0f},
    };
    for (const Row& r : rows) {
        SetUp();
        PostProcessVolume* v = nullptr;
        if (r.high) {
            v = HighQuality();
            // An off call starts from the full 0.25, so that there is a fall to see.
            v->vignetteIntensity = r.active ? 0.0f : 0.25f;
        } else {
            p->fakePost->SetActive(!r.active);  // an "off" call finds the overlay showing
        }
        p->StartRoutine(p->ScreenRedPauseable(r.active));
        // With a time of 0 this runs no frame at all, so those rows see the state StartRoutine
        // leaves behind.
        RunFor(r.at);
        EXPECT_EQ(p->fakePost->activeSelf(), r.overlay) << r.high << r.active << " at " << r.at;
        if (v) { EXPECT_NEAR(v->vignetteIntensity, r.vignette, 0.02f) << r.active << " at " << r.at; }
        TearDown();
    }
}

// One part takes 79 steps, which hold 15 full fives: 0.9875 - 15 × 0.0125 = 0.8. Two parts take
// 158 steps, 31 fives, giving 0.6. Seven parts would go below zero, and the scale stops at 0.
TEST_F(SequencesTest, VideoStopMeltsTheGunToTheEndThoughWeightsStopAtAHundred) {
    struct Row {
        int parts;
        float endScale;  // 0.9875 less 0.0125 for every fifth of the 79 steps each part takes
    } rows[] = {{1, 0.8f}, {2, 0.6f}, {7, 0.0f}};
    for (const Row& r : rows) {
        SetUp();
        GameObject* gun = GameObject::Create("Scar", &world);
        p->_scarWeapon = gun;
        std::vector<SkinnedMeshRenderer*> parts;
        for (int i = 0; i < r.parts; ++i) {
            auto* part = GameObject::Create("Part", &world)->AddComponent<SkinnedMeshRenderer>();
            part->mesh = MeltMesh();
            parts.push_back(part);
            p->_scarMeshArray.emplace_back(part);
        }
        GameObject* feverHand = GameObject::Create("FeverHand", &world);
        p->_feverHand = feverHand;

        Log::BeginCapture();
        p->StartRoutine(p->DelayForVideo());
        EXPECT_EQ(FailScreens(), 0);
        // The fail screen comes on the very next frame here, without the delay of the ordinary
        // fail sequence.
        Frame();
        EXPECT_EQ(FailScreens(), 1) << r.parts;
        EXPECT_FALSE(hand->activeSelf());
        EXPECT_FALSE(feverHand->activeSelf());
        EXPECT_FALSE(laser->activeSelf());

        RunFor(20 * kDt);
        // The first part's weight is already at its limit after 21 frames, while the steps and the
        // shrinking of the gun still go on.
        EXPECT_FLOAT_EQ(parts[0]->GetBlendShapeWeight(0), 100.0f);
        // Now 91 frames in, more than the 79 steps a part needs. Each part logs its end once, so
        // the number of lines shows that all of them finished.
        RunFor(70 * kDt);
        std::vector<std::string> log = Log::EndCapture();
        int ends = 0;
        for (const auto& line : log) ends += line.find("level dustu") != std::string::npos;
        EXPECT_EQ(ends, r.parts) << r.parts << " parts";
        EXPECT_NEAR(gun->transform()->localScale().x, r.endScale, 1e-4f) << r.parts << " parts";
        EXPECT_GE(gun->transform()->localScale().x, 0.0f);
        const float settled = gun->transform()->localScale().x;
        // Half a second more must change nothing, which shows that the shrinking has stopped and
        // not merely slowed.
        RunFor(0.5f);
        EXPECT_FLOAT_EQ(gun->transform()->localScale().x, settled);
        TearDown();
    }
}

}  // namespace
