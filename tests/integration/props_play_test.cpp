// The autopilot on the levels of the track props and the fever: a fourth level played into
// the fever and out of it at the win, the demolition level won through its wall pairs and
// barrels, the lift level won on the deck one floor up past its knife sentry, wall pair,
// barrel and spikes, and the vault level. Each through the game session the binary runs, on
// the shipped content; after every sprint and vault the soldier is seen running on with his gun
// raised and firing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "barrier/MiniGameController.h"
#include "boot/progress_keys.h"
#include "platform/animator.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "player/FeverAnimEvents.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Player::PlayerController;

namespace {

struct Played {
    bool ended = false, won = false;
    int feverRuns = 0;
    float feverSeconds = 0;
    bool feverOnAtEnd = true;
    bool glowOffAtEnd = false;
    int walls = 0, barrels = 0;
    int floor = 0;
    bool safeOpened = false;
    float y = 0;
    int feverFrames = 0;  // frames of the run with the fever on
    int feverHandFrames = 0;     // frames with the fever hand shown in the soldier's place
    bool magazineOut = false;    // a fever gun's magazine was seen in the free hand
    bool magazinesHome = false;  // at the end every fever magazine sits in its gun
    bool feverGroupShown = false;   // the fever's entry swapped the enemy groups
    int knifeKills = 0;
    bool knifeHandShown = false;    // the overlay hand with the knife came out
    bool knifeStabSeen = false;     // and played its stab
    bool slid = false;              // the legs of the slide under the spikes showed
    bool finalAfterSlide = false;   // and the final stage's aiming followed
    // Scripted moves that gave the run back (a sprint's end, a vault's landing), and those after
    // which, half a second on, he ran in his run cycle, gun in hand, firing.
    int movesEnded = 0, movesRanOnFiring = 0;
    // The camera's distance from the soldier: nearest while the fever hand reloads, and one
    // second after the reload.
    float cameraNearestInReload = 1e9f, cameraAfterReload = 0;
    float cameraBeforeReload = 0;
};

// Half a second after a sprint or a vault handed the run back: running, the run cycle on, the
// guns out of the holster with their animators on, allowed to fire and firing.
struct RunOnCheck {
    int dueFrame = -1;
    int shotsAtEnd = 0;

    void Arm(int frame, const PlayerController& p) {
        dueFrame = frame + 30;
        shotsAtEnd = p.shotsFired;
    }
    bool Due(int frame) const { return frame == dueFrame; }
    static bool RunsOnFiring(const PlayerController& p, int shotsBefore) {
        if (!p.gameOn || !p.run || !p.fireable || !p.control || p._isRunning) return false;
        if (!p._anim || !p._anim->enabled() || !p._anim->GetBool("Run")) return false;
        for (const auto& root : p._weapons) {
            if (!root) continue;
            if (p.gunHandParent && root->parent() == p.gunHandParent.get()) return false;
            auto* a = root->gameObject()->GetComponent<Animator>();
            if (a && !a->enabled()) return false;
        }
        return p.shotsFired > shotsBefore;
    }
};

// How many of the fever guns' magazines hang in `parent`, and how many sit in their own home.
int MagazinesIn(const FeverAnimEvents& e, const Transform* parent) {
    int n = 0;
#define TOLVANE_COUNT_IN(stem, handEvent, gunEvent) n += e._##stem##Sarsor && e._##stem##Sarsor->parent() == parent;
    TOLVANE_FEVER_RELOADS(TOLVANE_COUNT_IN)
#undef TOLVANE_COUNT_IN
    return n;
}
int MagazinesHome(const FeverAnimEvents& e) {
    int n = 0;
#define TOLVANE_COUNT_HOME(stem, handEvent, gunEvent) \
    n += e._##stem##Sarsor && e._##stem##Transform && e._##stem##Sarsor->parent() == e._##stem##Transform.get();
    TOLVANE_FEVER_RELOADS(TOLVANE_COUNT_HOME)
#undef TOLVANE_COUNT_HOME
    return n;
}

Played Play(const char* scene, int sceneIndex, int level) {
    Played r;
    Remote().Clear();
    MachineOutput::SetEnabled(false);
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2})
        s.store().SetInt(key, 1);
    s.store().SetInt(Tolvane::Keys::SceneIndex, sceneIndex);
    s.store().SetInt(Tolvane::Keys::Level, level);
    EXPECT_TRUE(s.Boot(60));
    Tolvane::App::Bot bot;
    auto* ui = Tolvane::Manager::UIManager::Instance.get();
    EXPECT_EQ(s.world().sceneName(), scene);
    bool wasSprinting = false, bodyWasOff = false;
    int reloadEndFrame = -1;
    RunOnCheck check;
    for (int frame = 0; frame < 60 * 120 && ui && !ui->resultShown(); ++frame) {
        bot.Think(s.world(), s.input());
        s.Step();
        PlayerController* p = s.player();
        if (p) {
            if (p->_customHand && p->_customHand->activeInHierarchy()) r.knifeHandShown = true;
            if (p->_customAnimation && p->_customAnimation->IsInState("Knife")) r.knifeStabSeen = true;
            if (p->askerBacak && p->askerBacak->activeInHierarchy()) r.slid = true;
            if (r.slid && p->_finalControl) r.finalAfterSlide = true;
            // A sprint ends when its guns are back in hand; a vault when his body collider is
            // switched on again after the jump.
            auto* body = p->GetComponent<BoxCollider>();
            const bool bodyOff = body && !body->enabled();
            if ((wasSprinting && !p->_isRunning) || (bodyWasOff && !bodyOff && p->gameOn)) {
                ++r.movesEnded;
                check.Arm(frame, *p);
            }
            wasSprinting = p->_isRunning;
            bodyWasOff = bodyOff;
            if (check.Due(frame) && RunOnCheck::RunsOnFiring(*p, check.shotsAtEnd)) ++r.movesRanOnFiring;
        }
        if (p && p->fearOn) ++r.feverFrames;
        const Camera* cam = Camera::MainIn(s.world());
        const float camDist = p && cam ? Vector3::Distance(cam->transform()->position(), p->transform()->position()) : 0;
        if (p && r.feverHandFrames == 0) r.cameraBeforeReload = camDist;
        if (p && r.feverHandFrames > 0 && reloadEndFrame < 0 && !p->_feverHand->activeInHierarchy())
            reloadEndFrame = frame;
        if (frame == reloadEndFrame + 60) r.cameraAfterReload = camDist;
        if (p && p->_feverHand && p->_feverHand->activeInHierarchy()) {
            r.cameraNearestInReload = std::min(r.cameraNearestInReload, camDist);
            ++r.feverHandFrames;
            if (auto* events = p->_feverHand->GetComponent<FeverAnimEvents>())
                r.magazineOut = r.magazineOut || MagazinesIn(*events, events->hand.get()) > 0;
        }
    }
    if (auto* mini = Tolvane::Barrier::MiniGameController::Instance.get())
        r.feverGroupShown = mini->_feverEnemies && mini->_feverEnemies->activeSelf() && mini->_normalEnemies &&
                            !mini->_normalEnemies->activeSelf();
    s.Step(60);  // the win's exits settle
    MachineOutput::SetEnabled(true);
    if (!ui || !ui->resultShown()) return r;
    r.ended = true;
    r.won = ui->_status;
    r.walls = ui->wallsBroken;
    r.barrels = ui->barrelsBlown;
    if (PlayerController* p = s.player()) {
        r.feverRuns = p->feverRuns;
        r.knifeKills = p->knifeKills;
        r.floor = p->_floor;
        r.safeOpened = p->safeOpened;
        r.y = p->transform()->position().y;
        r.feverSeconds = p->feverSeconds;
        r.feverOnAtEnd = p->fearOn;
        if (auto* events = p->_feverHand ? p->_feverHand->GetComponent<FeverAnimEvents>() : nullptr)
            r.magazinesHome = MagazinesHome(*events) == 19;
        const PlayerController::FeverRow row = p->FeverWeaponRow(p->WeaponLevel - 3);
        r.glowOffAtEnd = row.meshes && !row.meshes->empty() && (*row.meshes)[0] &&
                         (*row.meshes)[0]->sharedMaterial == *row.normal;
    }
    return r;
}

}  // namespace

TEST(PropsPlay, AFourthLevelRunsIntoTheFeverAndTheWinEndsIt) {
    const Played r = Play("Level4", 3, 4);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.feverRuns, 1);
    EXPECT_GT(r.feverSeconds, 5.0f);
    EXPECT_FALSE(r.feverOnAtEnd);
    EXPECT_TRUE(r.glowOffAtEnd) << "the gun's glow is put out";
    // The entry swaps in the fever hand for a second (0.75 + 0.25 s and a frame, about 61 frames).
    EXPECT_GE(r.feverHandFrames, 55);
    EXPECT_LE(r.feverHandFrames, 65);
    EXPECT_TRUE(r.magazineOut) << "the reload takes the magazine out";
    EXPECT_TRUE(r.magazinesHome) << "and seats it again";
    EXPECT_TRUE(r.feverGroupShown) << "the fever crowd took the place of the group ahead";
    // The camera comes in over his shoulder on the reload and goes back to the run's framing.
    EXPECT_LT(r.cameraNearestInReload, 0.5f * r.cameraBeforeReload);
    EXPECT_NEAR(r.cameraAfterReload, r.cameraBeforeReload, 0.3f);
}

TEST(PropsPlay, TheDemolitionLevelIsWonThroughItsWallsAndItsSafe) {
    const Played r = Play("Level9", 8, 9);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.won);
    EXPECT_GE(r.walls, 2) << "one wall of each pair at least";
    EXPECT_GE(r.barrels, 2) << "the barrels go up with the groups round them";
    EXPECT_EQ(r.feverRuns, 0) << "level 9 is no fever level";
    EXPECT_TRUE(r.safeOpened) << "its bonus run ends at the safe";
}

TEST(PropsPlay, TheLiftLevelIsWonPastItsKnifeWallsBarrelAndSpikesOneFloorUp) {
    const Played r = Play("Level10", 9, 10);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.knifeKills, 1) << "the sentry at the start, before the soldier can fire";
    EXPECT_TRUE(r.knifeHandShown);
    EXPECT_TRUE(r.knifeStabSeen);
    EXPECT_EQ(r.floor, 1);
    EXPECT_GE(r.y, 16.2f) << "on the deck (a heavy gun lifts him a little more)";
    EXPECT_LT(r.y, 16.6f);
    EXPECT_GE(r.walls, 1) << "the wall pair on the deck";
    EXPECT_GE(r.barrels, 1);
    EXPECT_TRUE(r.slid) << "under the spikes";
    EXPECT_TRUE(r.finalAfterSlide) << "into the final stage";
    EXPECT_GE(r.movesEnded, 1) << "the sprint into the lift";
    EXPECT_EQ(r.movesRanOnFiring, r.movesEnded) << "every sprint gave him his gun back, running and firing";
}

TEST(PropsPlay, AfterTheVaultHeRunsOnWithHisGunRaisedAndFiring) {
    const Played r = Play("Level5", 4, 5);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.won);
    EXPECT_GE(r.movesEnded, 1) << "the jump wall";
    EXPECT_EQ(r.movesRanOnFiring, r.movesEnded);
}
