// The scripted runs: the gun-down sprint and the gun's return to the hands, the wall vault with
// and without the sniper fever, the slide under the spikes into the final stage, the bonus
// run's watch over its enemies, the safe shot open (and a bonus level without a safe), the
// knife kill, and the turn at a fork into a side track with its own final.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemy/AbstractEnemy.h"
#include "final/DoubleFinalController.h"
#include "final/FinalManager.h"
#include "final/FinalTargetController.h"
#include "boot/progress_keys.h"
#include "platform/animator.h"
#include "platform/analytics.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/BonusLevelCollider.h"
#include "player/CameraController.h"
#include "player/KasaController.h"
#include "player/KnifeTrigger.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
using Tolvane::Final::DoubleFinalController;
using Tolvane::Final::FinalManager;
namespace Keys = Tolvane::Keys;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// An enemy that only records its hits.
class StubEnemy : public Tolvane::Enemy::AbstractEnemy {
public:
    // OnHit only records, so the enemy stands through a blow of any size, and the number of blows
    // and the last damage can be read afterwards.
    int hits = 0;
    int lastDamage = 0;
    void OnHit(int damage, Vector3) override {
        ++hits;
        lastDamage = damage;
    }
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
};

// SetUp builds a whole scene: the screen flow, a camera and soldier that point at each other, his
// legs, two guns in a hand and an empty holder at the hip. It then steps one frame and taps to
// play, so each test begins with him already running. Sequences are mostly started directly with
// StartRoutine, and their state is sampled at chosen moments as the clock is stepped on.
class RunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        store->SetInt(Keys::Level, 3);
        Remote().Clear();
        World::SetCurrent(&world);
        AnalyticsService().SetRecentLimit(100000);
        ui = GameObject::Create("UI", &world)->AddComponent<UIManager>();

        GameObject* camGo = GameObject::Create("Camera", &world);
        camGo->tag = "MainCamera";
        camGo->AddComponent<Camera>();
        cam = camGo->AddComponent<Tolvane::PlayerCamera::CameraController>();

        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        box = go->AddComponent<BoxCollider>();
        p = go->AddComponent<PlayerController>();
        p->_cameraController = cam;
        cam->_playerController = p;
        p->_laser = GameObject::Create("Laser", &world);
        p->_crosshair = GameObject::Create("Crosshair", &world);
        p->askerBacak = GameObject::Create("Legs", &world);
        p->askerBacak->transform()->SetParent(go->transform(), false);
        // Two guns hanging in the hand, and the sprint's holder at the hip.
        GameObject* hand = GameObject::Create("Hand", &world);
        hand->transform()->SetParent(go->transform(), false);
        hand->transform()->SetLocalPosition({0.3f, 1.2f, 0.4f});
        p->_hand = hand->transform();
        for (int k = 0; k < 2; ++k) {
            GameObject* gun = GameObject::Create("Gun", &world);
            gun->transform()->SetParent(hand->transform(), false);
            // The second gun hangs 0.1 higher than the first, so putting it back at the hand's
            // origin or in the first gun's place would not pass the sprint test.
            gun->transform()->SetLocalPosition({0, 0.1f * k, 0.2f});
            gun->AddComponent<Animator>();
            p->_weapons.emplace_back(gun->transform());
        }
        GameObject* hip = GameObject::Create("Hip", &world);
        hip->transform()->SetParent(go->transform(), false);
        hip->transform()->SetLocalPosition({0.4f, 0.8f, 0});
        // The holder is tilted by 60 degrees, so a gun that merely kept its world rotation when
        // moved here would show a local rotation other than identity.
        hip->transform()->SetLocalEulerAngles({60, 0, 0});
        p->gunHandParent = hip->transform();
        // One frame goes by before the tap, so that the components have started when PlayButton is
        // called.
        Frame();
        p->PlayButton();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    // The raw input is passed on unchanged and nothing is cleared afterwards, so a test that sets
    // pressed or released has to reset it after one frame.
    void Frame() { loop.Frame(kDt, raw); }
    void RunFor(float seconds) {
        // The end is pulled in by a microsecond because the summed frame times carry rounding.
        // Without it, 0.2 s could stop at 0.1999999 after 12 frames and take a thirteenth.
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }
    // Makes a trigger box in world space and returns its collider, which the tests hand straight
    // to a routine or to OnTriggerEnter instead of waiting for the soldier to run into it.
    BoxCollider* Volume(const char* tag, Vector3 at) {
        GameObject* go = GameObject::Create(tag, &world);
        go->tag = tag;
        go->transform()->SetPosition(at);
        auto* b = go->AddComponent<BoxCollider>();
        b->isTrigger = true;
        return b;
    }

    World world;
    // Built from world, so it has to be declared after it: members are constructed in the order of
    // their declaration.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    PlayerController* p = nullptr;
    BoxCollider* box = nullptr;
    Tolvane::PlayerCamera::CameraController* cam = nullptr;
};

// Lowering reparents the guns at once and swings them into place over the next frames. On the way
// back, firing and speed return within the first frame, while _isRunning stays set until the guns
// have settled.
TEST_F(RunsTest, SprintLowersTheGunsAndTheirReturnPutsThemBackInTheHands) {
    // The second gun's place in the hand, taken before the first request. Five requests in a row
    // must not change where it returns to: a place recorded again on a later request would be one
    // at the hip.
    const Vector3 gunAt = p->_weapons[1]->localPosition();
    // Asked for in every frame of a lift in sight.
    for (int k = 0; k < 5; ++k) {
        p->StartRoutine(p->ElevatorRun(true));
        Frame();
    }
    EXPECT_TRUE(p->_isRunning);
    EXPECT_FALSE(p->fireable);
    EXPECT_FALSE(p->_laser->activeSelf());
    // The holder is already the parent while the swing is still under way, so the distance left to
    // travel can be read from the gun's local position.
    EXPECT_EQ(p->_weapons[1]->parent(), p->gunHandParent.get());
    EXPECT_FALSE(p->_weapons[1]->GetComponent<Animator>()->enabled());
    RunFor(0.3f);
    EXPECT_NEAR(p->_weapons[1]->localPosition().magnitude(), 0.0f, 1e-4) << "the gun has swung into the holster";
    EXPECT_NEAR(Quaternion::Angle(p->_weapons[1]->localRotation(), Quaternion::identity()), 0.0f, 0.01f);

    // Moved off its starting value, so that the check for the reset below cannot pass by chance.
    p->_forwardSpeed = 13.0f;
    p->StartRoutine(p->ElevatorRun(false));
    Frame();
    EXPECT_TRUE(p->fireable);
    EXPECT_FLOAT_EQ(p->_forwardSpeed, p->_startForwardSpeed);
    // Half a second brings the guns back into the hand, but the settling time is still running.
    // The laser and the gun animators are looked at only after the further 0.25 s.
    RunFor(0.5f);
    EXPECT_EQ(p->_weapons[1]->parent(), p->_hand.get());
    EXPECT_NEAR((p->_weapons[1]->localPosition() - gunAt).magnitude(), 0.0f, 1e-4);
    EXPECT_TRUE(p->_isRunning) << "the guns settle for 0.22 s";
    RunFor(0.25f);
    EXPECT_FALSE(p->_isRunning);
    EXPECT_TRUE(p->_laser->activeSelf());
    EXPECT_TRUE(p->_weapons[1]->GetComponent<Animator>()->enabled());
}

// In a plain vault the camera rides along as the soldier's child with its own following switched
// off. During sniper fever it keeps its parent and goes on following. Either way the soldier ends
// up with control, firing and his collider restored, and the camera back under the parent it had.
TEST_F(RunsTest, VaultCarriesTheSoldierOverAndLeavesHimRunningAndFiring) {
    struct Row {
        const char* name;
        bool sniperFever;
    };
    for (const Row& r : {Row{"plain", false}, Row{"sniper fever firing", true}}) {
        SCOPED_TRACE(r.name);
        p->feverModeSniperScope = p->feverFire = r.sniperFever;
        // Remembered for each row, since the same camera goes through both vaults and must come
        // back to where it was each time.
        Transform* camParent = cam->transform()->parent();
        BoxCollider* wall = Volume("JumpWall", p->transform()->position() + Vector3{0, 0, 2});
        const float z0 = p->transform()->position().z;
        p->StartRoutine(p->JumpWall(Ref<Collider>(wall)));
        // No frame has passed yet: StartRoutine runs the sequence up to its first wait within the
        // call, so both colliders are off before the next step could bring them into contact.
        EXPECT_FALSE(box->enabled());
        EXPECT_FALSE(wall->enabled());
        RunFor(0.3f);
        EXPECT_FALSE(p->control || p->fireable);
        EXPECT_EQ(cam->transform()->parent(), r.sniperFever ? camParent : p->transform());
        EXPECT_EQ(cam->closeCam, !r.sniperFever);
        // Samples the jump 0.6 s after its start, when he has to be more than half a unit up.
        RunFor(0.3f);
        EXPECT_GT(p->transform()->position().y, 0.5f) << "in the air";
        RunFor(0.45f);  // 1.02 s after the start the camera is back
        EXPECT_TRUE(p->control && p->fireable && p->run);
        EXPECT_TRUE(box->enabled());
        EXPECT_EQ(cam->transform()->parent(), camParent);
        EXPECT_FALSE(cam->closeCam);
        // Control is back before the landing is checked: he can steer and fire at 1.05 s, while
        // his height is read at 1.35 s.
        RunFor(0.3f);
        EXPECT_NEAR(p->transform()->position().y, 0.0f, 1e-4) << "back on the road";
        EXPECT_GT(p->transform()->position().z - z0, 5.0f);
    }
}

// The slide sinks him by one unit at twice his speed, without control, then hands him over to the
// final stage with speed and height restored. The remote setting decides only whether the laser
// comes back; the crosshair returns in both rows.
TEST_F(RunsTest, SlideUnderTheSpikesEndsAiming) {
    struct Row {
        bool laser;
    };
    for (const Row& r : {Row{true}, Row{false}}) {
        SCOPED_TRACE(r.laser);
        Remote().Set("levelEndLazer", r.laser);
        // The first row leaves this set, so it is cleared to make the check after the second slide
        // mean something.
        p->_finalControl = false;
        BoxCollider* spikes = Volume("Diken", p->transform()->position() + Vector3{0, 0, 2});
        // Read anew for each row, because the slide is expected to double whatever speed he has
        // when it begins.
        const float speed = p->_forwardSpeed;
        p->StartRoutine(p->alttanGec(Ref<Collider>(spikes)));
        EXPECT_FALSE(spikes->enabled());
        EXPECT_FALSE(p->_crosshair->activeSelf());
        RunFor(0.5f);
        EXPECT_TRUE(p->askerBacak->activeSelf()) << "the legs show while he slides";
        EXPECT_NEAR(p->transform()->localPosition().y, -1.0f, 0.05f);
        EXPECT_FLOAT_EQ(p->_forwardSpeed, 2 * speed);
        EXPECT_FALSE(p->control);
        // Now 1.5 s after the start, which is past the end of the slide.
        RunFor(1.0f);
        EXPECT_FALSE(p->askerBacak->activeSelf());
        EXPECT_NEAR(p->transform()->localPosition().y, 0.0f, 0.05f);
        EXPECT_TRUE(p->_finalControl && p->control && p->fireable);
        EXPECT_FLOAT_EQ(p->_forwardSpeed, p->_startForwardSpeed);
        EXPECT_EQ(p->_laser->activeSelf(), r.laser);
        EXPECT_TRUE(p->_crosshair->activeSelf());
    }
}

// An enemy counts as gone when its collider is off. The watch removes at most one a frame, so
// three shot together take three frames: 3, 2, 1, 0. The frame that empties the list also clears
// started, and the sprint shows one frame later.
TEST_F(RunsTest, BonusRunLetsItsEnemiesGoOneAFrameThenSprints) {
    GameObject* go = GameObject::Create("BonusStart", &world);
    auto* bonus = go->AddComponent<Tolvane::Player::BonusLevelCollider>();
    std::vector<StubEnemy*> enemies;
    for (int k = 0; k < 3; ++k) {
        GameObject* e = GameObject::Create("Enemy", &world);
        e->transform()->SetPosition({0, 0, 20.0f + k});
        e->AddComponent<BoxCollider>();
        enemies.push_back(e->AddComponent<StubEnemy>());
        bonus->enemies.emplace_back(enemies.back());
    }
    Frame();
    // Set by hand in place of the soldier crossing the start volume. The frame after it shows that
    // enemies whose colliders are on stay in the list.
    bonus->started = true;
    Frame();
    EXPECT_EQ(bonus->enemies.size(), 3u);
    for (StubEnemy* e : enemies) e->GetComponent<BoxCollider>()->SetEnabled(false);  // all shot
    Frame();
    EXPECT_EQ(bonus->enemies.size(), 2u);
    Frame();
    EXPECT_EQ(bonus->enemies.size(), 1u);
    EXPECT_FALSE(p->_isRunning);
    Frame();
    EXPECT_TRUE(bonus->enemies.empty());
    EXPECT_FALSE(bonus->started);
    Frame();
    EXPECT_TRUE(p->_isRunning);
    EXPECT_FLOAT_EQ(p->_forwardSpeed, 12.0f);  // "FinalRunSpeed"
}

// Both rows go through the same firing phase and end with gameOn off. Only the row with a safe
// sets safeOpened and brings up the win screen.
TEST_F(RunsTest, TheSafeIsShotOpenAndTheWinScreenFollows) {
    for (bool withSafe : {false, true}) {  // the safe-less row first: a win screen stays up
        SCOPED_TRACE(withSafe ? "safe" : "no safe");
        GameObject* safe = nullptr;
        if (withSafe) {
            safe = GameObject::Create("Safe", &world);
            auto controller = std::make_shared<AnimatorController>();
            controller->AddTrigger("HitStart");
            controller->AddTrigger("Open");
            controller->AddState("Idle");
            std::string error;
            // A controller that does not resolve ends the test here, before the animator is given
            // it.
            ASSERT_TRUE(controller->Resolve(error));
            auto* anim = safe->AddComponent<Animator>();
            anim->controller = controller;
            safe->AddComponent<KasaController>();
        }
        // Haptic counts are shared and would otherwise add up over the two rows.
        Haptics::Get().ResetCounts();
        p->StartRoutine(p->BonusLevelWinEnumarator());
        RunFor(0.2f);
        EXPECT_TRUE(p->fearOn) << "five shots for one at the safe";
        EXPECT_TRUE(p->kasaHit);
        EXPECT_FALSE(p->run);
        // By 2.2 s the firing at the safe is over. Some twenty light pulses belong to it, with one
        // either way allowed for where the frames fall.
        RunFor(2.0f);
        EXPECT_FALSE(p->kasaHit);
        EXPECT_FALSE(p->fearOn);
        EXPECT_FALSE(p->gameOn);
        EXPECT_GE(Haptics::Get().Count(HapticType::Light), 19);
        EXPECT_LE(Haptics::Get().Count(HapticType::Light), 21);
        // Reaches 3.3 s after the start, by which time the win screen must be up if there was a
        // safe.
        RunFor(1.1f);
        EXPECT_EQ(ui->resultShown(), withSafe);
        EXPECT_EQ(p->safeOpened, withSafe);
        if (safe) Destroy(safe);
        Frame();
    }
}

// The volume starts as a child of the enemy, picks that enemy up in the first frame and then
// detaches itself. The kill shows the overlay hand first, and the blow lands later.
TEST_F(RunsTest, KnifeKillFinishesTheEnemyAfterTheStab) {
    GameObject* e = GameObject::Create("Enemy", &world);
    auto* enemy = e->AddComponent<StubEnemy>();
    GameObject* volume = GameObject::Create("Knife", &world);
    volume->transform()->SetParent(e->transform(), false);
    auto* knife = volume->AddComponent<KnifeTrigger>();
    auto* coll = volume->AddComponent<BoxCollider>();
    p->_customHand = GameObject::Create("OverlayHand", &world);
    p->_customHand->SetActive(false);
    Frame();
    EXPECT_EQ(knife->_abstractEnemy.get(), enemy);
    EXPECT_EQ(volume->transform()->parent(), nullptr) << "the volume stays where the enemy stood";

    p->StartRoutine(p->KnifeKill(Ref<Collider>(coll)));
    Frame();
    EXPECT_TRUE(p->_customHand->activeSelf());
    // With the single frame before it this makes about 0.37 s, and there is no blow yet. The next
    // 0.1 s must bring exactly one, so the stab falls between 0.37 and 0.47 s.
    RunFor(0.35f);
    EXPECT_EQ(enemy->hits, 0);
    RunFor(0.1f);
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(enemy->lastDamage, 10000);
}

// ---- the turn into a side track ----

// A fork at z 20: side tracks turned a quarter to the right and to the left of the junction,
// each with its final manager and a turn volume that names both.
class TurnTest : public RunsTest {
protected:
    // What a test needs of one side: the track that becomes the soldier's parent, the manager that
    // takes over his final, and the volume that starts the turn.
    struct Side {
        Transform* track = nullptr;
        FinalManager* manager = nullptr;
        BoxCollider* volume = nullptr;
    };
    // Adds a follow target to the base scene, so the camera tracks the soldier here. Its offset is
    // 11 times the two factors, about 2.9 up and 9.4 behind. He is put one unit short of the
    // junction, level with the turn volumes.
    void SetUp() override {
        RunsTest::SetUp();
        cam->targetOnlyRotAxisY = p->transform();
        cam->upward = 0.26f;
        cam->forward = -0.85f;
        cam->dstBetweenCamAndTarget = 11.0f;
        right = MakeSide("RightMove", 1.0f);
        left = MakeSide("LeftMove", -1.0f);
        p->transform()->SetPosition({1.5f, 0, kJunction - 1.0f});
    }
    // A side of 1 turns the track by 90 degrees, so its forward is the world's +x; -1 makes it -x.
    // The track's origin is at the junction, so a local z on it is the distance past the fork, and
    // a local x is the place across it.
    Side MakeSide(const char* tag, float side) {
        Side s;
        GameObject* track = GameObject::Create(std::string(tag) + "Track", &world);
        track->transform()->SetPosition({0, 0, kJunction});
        track->transform()->SetEulerAngles({0, 90.0f * side, 0});
        s.track = track->transform();
        GameObject* line = GameObject::Create("TargetLine", &world);
        line->transform()->SetParent(s.track, false);
        s.manager = line->AddComponent<FinalManager>();
        s.volume = Volume(tag, {side * 2.5f, 1.5f, kJunction - 1.0f});
        auto* fork = s.volume->gameObject()->AddComponent<DoubleFinalController>();
        fork->_parent = s.track;
        fork->_finalManager = s.manager;
        return s;
    }
    // Along the track the soldier runs on, in world space.
    static Vector3 Along(const Side& s) { return s.track->forward(); }

    static constexpr float kJunction = 20.0f;
    Side right, left;
};

TEST_F(TurnTest, TheSoldierEndsOnTheSideTrackRunningAlongItAndTheCameraFollows) {
    // Called directly, so the turn begins at a known moment whether or not the boxes overlap.
    p->OnTriggerEnter(*right.volume);
    Frame();
    EXPECT_FALSE(p->fireable);
    EXPECT_FALSE(p->_egilebilir) << "no leaning while he turns";
    EXPECT_FALSE(right.volume->enabled());
    EXPECT_EQ(p->_finalManager.get(), right.manager->gameObject()) << "the side track's final is his";
    EXPECT_EQ(cam->transform()->parent(), right.track);
    EXPECT_EQ(p->transform()->parent(), nullptr) << "he is handed over after 0.2 s";
    // The handover comes at 0.2 s, well before the turn ends. From then on his local position is
    // measured in the track's own axes.
    RunFor(0.2f);
    ASSERT_EQ(p->transform()->parent(), right.track);
    EXPECT_FALSE(p->fireable) << "not while he is still turning";
    // About 1.27 s after the trigger, when the turn has to be complete and firing and leaning
    // allowed again.
    RunFor(1.05f);
    EXPECT_TRUE(p->fireable);
    EXPECT_TRUE(p->_egilebilir);
    EXPECT_GT(Vector3::Dot(p->transform()->forward(), Along(right)), 0.999f) << "he faces along the side track";
    EXPECT_EQ(p->turnSide, 1);

    // He runs along it: a second carries him 6.7 units down the side track, none across it.
    const Vector3 before = p->transform()->position();
    RunFor(1.0f);
    const Vector3 moved = p->transform()->position() - before;
    EXPECT_NEAR(Vector3::Dot(moved, Along(right)), 6.7f, 0.2f);
    EXPECT_NEAR(Vector3::Dot(moved, right.track->right()), 0.0f, 1e-3f);

    // The camera sits behind him on the new heading, looking his way.
    const Vector3 back = cam->transform()->position() - p->transform()->position();
    // The offset puts the camera 0.85 × 11 = 9.35 units behind him, and the limit of 8 leaves room
    // for lag in the following.
    EXPECT_LT(Vector3::Dot(back, Along(right)), -8.0f);
    EXPECT_GT(Vector3::Dot(cam->transform()->forward(), Along(right)), 0.9f);
}

// Uses the left track, whose right-hand side is the world's +z, so steering still done along the
// world's x would fail both movement checks.
TEST_F(TurnTest, SteeringOnTheSideTrackMovesHimAcrossItAndTheLeanKeepsHisHeading) {
    p->OnTriggerEnter(*left.volume);
    RunFor(1.4f);
    ASSERT_EQ(p->transform()->parent(), left.track);
    const float across = p->transform()->localPosition().x;
    const Vector3 at = p->transform()->position();
    // A drag to the right for half a second, the finger held.
    raw.pointer = {270, 400};
    raw.pressed = raw.held = true;
    Frame();
    // Frame does not clear the flag in this fixture; left on, each drag frame would count as a new
    // press.
    raw.pressed = false;
    for (int k = 0; k < 30; ++k) {
        // Thirty frames of 4 pixels make a drag of 120 pixels, with the finger still down when the
        // lean is read.
        raw.pointer.x += 4.0f;
        Frame();
    }
    EXPECT_GT(p->transform()->localPosition().x, across + 1.0f) << "to the right of the track he runs on";
    EXPECT_GT(Vector3::Dot(p->transform()->position() - at, left.track->right()), 1.0f);
    // He leans into the drag about the track's forward axis and does not swing back to the
    // world's old heading.
    EXPECT_GT(Vector3::Dot(p->transform()->forward(), Along(left)), 0.99f);
    EXPECT_NE(p->transform()->localRotation().z, 0.0f) << "a lean into the drag";
    raw.held = false;
    raw.released = true;
    Frame();
    raw.released = false;
    // A second without the finger gives the lean time to run out while the heading along the track
    // is kept.
    RunFor(1.0f);
    EXPECT_GT(Vector3::Dot(p->transform()->up(), Vector3::up()), 0.999f) << "upright again once the finger is off";
    EXPECT_GT(Vector3::Dot(p->transform()->forward(), Along(left)), 0.999f);
}

// A soldier straddling the middle of the road touches both turn volumes: the first one
// decides the side, the other is ignored.
class ForkSideTest : public TurnTest, public ::testing::WithParamInterface<int> {};

// The second volume is entered one frame after the first, before the handover at 0.2 s, so the
// choice must already be fixed while he still has no track as parent.
TEST_P(ForkSideTest, TheFirstTurnVolumeChoosesTheSide) {
    const int side = GetParam();
    // The parameter's sign picks the volumes and is also the turnSide expected at the end, so one
    // body covers both orders.
    const Side& taken = side > 0 ? right : left;
    const Side& other = side > 0 ? left : right;
    p->OnTriggerEnter(*taken.volume);
    Frame();
    p->OnTriggerEnter(*other.volume);
    RunFor(1.5f);
    EXPECT_EQ(p->turnSide, side);
    EXPECT_EQ(p->transform()->parent(), taken.track);
    EXPECT_EQ(p->_finalManager.get(), taken.manager->gameObject());
    EXPECT_TRUE(other.volume->enabled()) << "the other turn never ran";
    EXPECT_GT(Vector3::Dot(p->transform()->forward(), Along(taken)), 0.999f);
}

INSTANTIATE_TEST_SUITE_P(Sides, ForkSideTest, ::testing::Values(1, -1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param > 0 ? "RightFirst" : "LeftFirst"; });

TEST_F(TurnTest, OnTheSideTrackHeWinsOncePastTheStandingDummy) {
    p->OnTriggerEnter(*right.volume);
    RunFor(1.4f);
    // The dummy that is up stands 10 units down the side track; the world's z does not grow
    // along it, so only the track's own z tells whether he has passed it.
    GameObject* dummy = GameObject::Create("Dummy", &world);
    // The line sits at the track's origin without a turn of its own, so the dummy's local z and
    // the soldier's are measured on the same axis.
    dummy->transform()->SetParent(right.manager->transform(), false);
    dummy->transform()->SetLocalPosition({0, 0, p->transform()->localPosition().z + 10.0f});
    right.manager->_currentFinalTarget = dummy->AddComponent<Tolvane::Final::FinalTargetController>();
    p->final = true;
    RunFor(1.0f);
    EXPECT_TRUE(p->gameOn) << "still 3.3 units short of it";
    // After 1.6 s in all he has covered 1.6 × 6.7 = 10.7 units, which is 0.7 past the dummy.
    RunFor(0.6f);
    EXPECT_FALSE(p->gameOn) << "past it: the final is won";
}

}  // namespace
