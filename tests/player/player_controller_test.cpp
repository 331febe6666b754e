// The soldier's run: steering steps and their clamp, lateral bounds, leaning, tap-to-play,
// automatic fire rules, speeds from remote settings, the aim clamp, the camera follow and
// the temporary bounds of a Clamper.
#include <gtest/gtest.h>

#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "player/CameraController.h"
#include "player/Clamper.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Player::PlayerController;
using Tolvane::PlayerCamera::CameraController;

namespace {

// Time, input and the remote settings are shared by the whole process, so SetUp resets them, while
// the world, loop and raw input are members and come new with each test. Tests drive the game by
// editing raw and calling Frame. A table test that spawns a soldier per row destroys him and steps
// one more frame before the next.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
    }
    void TearDown() override {
        // The fixture owns the store and the game holds only a raw pointer to it, so the pointer
        // is cleared before the fixture's members are destroyed.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    // The swipe speed is written before the frame that runs Start. Store and remote values a test
    // depends on have to be set before this call for the same reason.
    PlayerController* Spawn(float swipeSpeed = 40.0f) {
        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        auto* p = go->AddComponent<PlayerController>();
        p->_swipeSpeed = swipeSpeed;
        Frame();  // Start
        return p;
    }
    // Press, release and key flags last for one frame and are cleared after the step. The held
    // flag and the pointer stay as they are, so a test must lift the finger itself.
    void Frame() { loop.Frame(1.0f / 60.0f, raw); raw.pressed = raw.released = false; raw.keysPressed.reset(); }
    void Press(float x, float y) {
        raw.pointer = {x, y};
        raw.pressed = raw.held = true;
        Frame();
    }
    void DragTo(float x, float y) {
        raw.pointer = {x, y};
        Frame();
    }
    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
};

// The rows fit a step of pixels × swipe speed / 60, cut to one unit: 30 × 1 / 60 = 0.5 passes
// through, -6 × 10 / 60 = -1 lands right on the limit, and 120 × 40 / 60 = 80 is cut to 1.
TEST_F(PlayerTest, DragStepIsClampedToOneUnitPerFrame) {
    struct Row {
        float dx, swipeSpeed, expected;
    } rows[] = {{120, 40, 1.0f}, {-120, 40, -1.0f}, {30, 1, 0.5f}, {-6, 10, -1.0f}, {0, 40, 0.0f}};
    for (const auto& r : rows) {
        World::SetCurrent(&world);
        PlayerController* p = Spawn(r.swipeSpeed);
        p->PlayButton();
        p->run = false;  // isolate the lateral step
        Press(270, 480);
        // Read after the press frame, so the difference below holds the drag frame alone.
        const float before = p->transform()->localPosition().x;
        DragTo(270 + r.dx, 480);
        EXPECT_NEAR(p->transform()->localPosition().x - before, r.expected, 1e-4f) << r.dx << " px at " << r.swipeSpeed;
        // Frame leaves held set, so without this the next row's soldier would spawn with the
        // finger already down.
        raw.held = false;
        raw.released = true;
        Frame();
        Destroy(p->gameObject());
        Frame();
    }
}

// The road reaches from -4.1 to 4, and 3.9 passes unchanged. With _changeClamp set, the bounds
// given to ChangeClamp replace these, so 5 ends at 1 instead of 4.
TEST_F(PlayerTest, LateralBoundsAreAsymmetricAndAClampOverridesThem) {
    struct Row {
        float x;
        bool clamp;
        float expected;
    } rows[] = {{5, false, 4}, {-5, false, -4.1f}, {3.9f, false, 3.9f}, {5, true, 1}, {-5, true, -1}};
    PlayerController* p = Spawn();
    p->PlayButton();
    p->run = false;
    for (const auto& r : rows) {
        p->ChangeClamp(-1, 1);
        // Written after ChangeClamp, so that the row's value stands whatever that call does to the
        // flag.
        p->_changeClamp = r.clamp;
        // No finger is down, so the position itself is being bounded here and not just the
        // steering step.
        p->transform()->SetLocalPosition({r.x, 0, 0});
        Frame();
        EXPECT_FLOAT_EQ(p->transform()->localPosition().x, r.expected) << r.x;
    }
}

TEST_F(PlayerTest, LeanFollowsTheDragUnlessTheLeanRateIsZero) {
    for (float lean : {1.0f, 0.0f}) {
        Remote().Set("egilmeSpeed", static_cast<double>(lean));
        PlayerController* p = Spawn(1.0f);
        p->PlayButton();
        p->run = false;
        Press(270, 480);
        // Three pixels a frame at swipe speed 1 is 0.05 units a step, 0.5 over the ten frames,
        // which keeps clear of both the step limit and the road's edge.
        for (int i = 0; i < 10; ++i) DragTo(270 + 3.0f * (i + 1), 480);
        // The angle to identity has no sign, so the check does not depend on which way he leans.
        const float roll = Quaternion::Angle(p->transform()->rotation(), Quaternion::identity());
        if (lean == 0.0f) EXPECT_EQ(roll, 0.0f);
        else EXPECT_GT(roll, 0.01f);
        raw.held = false;
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(PlayerTest, TapToPlayStartsTheRunOnceAndReportsTheLevel) {
    store->SetInt(Tolvane::Keys::Level, 3);
    PlayerController* p = Spawn();
    // The analytics list outlives a test, so the count is compared with its size just before the
    // tap. The second tap must add nothing.
    const size_t before = AnalyticsService().Recent().size();
    EXPECT_FALSE(p->gameOn);
    p->PlayButton();
    p->PlayButton();
    EXPECT_TRUE(p->gameOn && p->run && p->control);
    const auto& recent = AnalyticsService().Recent();
    ASSERT_EQ(recent.size(), before + 1);
    EXPECT_EQ(recent.back().level, 3);
}

// Sixty frames make one second, so the distance run equals the speed. The tolerance of 0.05 is
// less than one frame's travel (6.7 / 60 = 0.11), so even one lost frame shows. The 0 row leaves
// the setting unset to get the default, and has to come first because a set value stays until
// TearDown.
TEST_F(PlayerTest, RunsAtTheTunedForwardSpeed) {
    for (double speed : {0.0, 10.0}) {
        if (speed > 0) Remote().Set("forwardspeed", speed);
        PlayerController* p = Spawn();
        p->PlayButton();
        for (int i = 0; i < 60; ++i) Frame();
        const float expected = speed > 0 ? 10.0f : 6.7f;
        EXPECT_NEAR(p->transform()->position().z, expected, 0.05f);
        Destroy(p->gameObject());
        Frame();
    }
}

// On tier 0 the gun stays silent until item level 2. On tier 1 it fires from item level 0 when the
// start level is 0, but needs item level 1 when the start level is 1.
TEST_F(PlayerTest, AutomaticFireRulesByWeaponStep) {
    struct Row {
        int tier, item, startLevel;
        bool fires;
    } rows[] = {{0, 0, 0, false}, {0, 1, 0, false}, {0, 2, 0, true}, {1, 0, 1, false}, {1, 0, 0, true}, {1, 1, 1, true}};
    for (const auto& r : rows) {
        PlayerController* p = Spawn();
        p->PlayButton();
        // Set after Spawn and the tap, so neither can overwrite the row's values.
        p->WeaponLevel = r.tier;
        p->WeaponItemLevel = r.item;
        p->_startLevel = r.startLevel;
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_EQ(p->shotsFired > 0, r.fires) << r.tier << "/" << r.item << "/" << r.startLevel;
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(PlayerTest, FeverFiresFiveTimesAsOften) {
    PlayerController* p = Spawn();
    p->PlayButton();
    // This value acts as the seconds between shots: 0.25 divided by five in fever gives one shot
    // every 0.05 s, hence 40 in two seconds.
    p->_fireRatePerSecond = 0.25f;
    p->fearOn = true;
    p->shotsFired = 0;
    for (int i = 0; i < 120; ++i) Frame();  // 2 s
    // One shot per 0.05 s: every third frame of the fixed 1/60 s step.
    EXPECT_NEAR(p->shotsFired, 40, 2);
}

// A stored count of 0 gives the same damage as 1: on level 1 both rows come to 1 + 1 + 1 = 3.
// Level 0 earns no extra point, so a count of 4 gives 5. Damage is settled at spawn, with no tap
// needed.
TEST_F(PlayerTest, DamageIsFirePowerPlusOneAndOneMoreOnLevelOne) {
    struct Row {
        int damageCount, level, expected;
    } rows[] = {{1, 1, 3}, {1, 2, 2}, {4, 0, 5}, {0, 1, 3}};
    for (const auto& r : rows) {
        store->SetInt(Tolvane::Keys::DamageCount, r.damageCount);
        store->SetInt(Tolvane::Keys::Level, r.level);
        PlayerController* p = Spawn();
        EXPECT_EQ(p->_playerDamage, r.expected) << r.damageCount << "/" << r.level;
        Destroy(p->gameObject());
        Frame();
    }
}

// A setting of 0 is what lets the aim pitch. With 1, the same drag of 10 pixels across and 100
// along the screen's height turns him sideways only.
TEST_F(PlayerTest, FinalAimingPitchesOnlyWhenVerticalMoveIsAllowed) {
    for (int canMoveVertical : {0, 1}) {
        Remote().Set("CanMoveVertical", canMoveVertical);
        PlayerController* p = Spawn(1.0f);
        p->PlayButton();
        p->run = false;
        p->_finalControl = true;
        p->finalMode = 0;
        Press(270, 480);
        DragTo(280, 380);
        Vector3 e = p->transform()->localEulerAngles();
        // Euler angles may come back as 350 for a turn of -10, so they are wrapped to signed
        // values before comparing.
        float pitch = Mathf::WrapAngle(e.x), yaw = Mathf::WrapAngle(e.y);
        EXPECT_GT(yaw, 0.5f);
        if (canMoveVertical == 0) EXPECT_GT(std::fabs(pitch), 0.5f);
        else EXPECT_NEAR(pitch, 0.0f, 1e-3f);
        raw.held = false;
        Destroy(p->gameObject());
        Frame();
    }
}

// Bounds work both ways from zero, so -70 against 40 gives -40, and a bound of 0 locks its axis: a
// roll of 15 becomes 0.
TEST(ClampRotationTest, LimitsEachAxisToItsBound) {
    struct Row {
        Vector3 euler, expected;
    } rows[] = {{{10, 0, 0}, {10, 0, 0}}, {{0, 20, 0}, {0, 20, 0}}, {{50, 0, 0}, {30, 0, 0}}, {{0, -70, 0}, {0, -40, 0}}, {{0, 0, 15}, {0, 0, 0}}};
    for (const auto& r : rows) {
        // One axis at a time, as the aim applies them.
        Quaternion q = PlayerController::ClampRotation(Quaternion::Euler(r.euler), {30, 40, 0}).normalized();
        Vector3 e = q.eulerAngles();
        EXPECT_NEAR(Mathf::WrapAngle(e.x), r.expected.x, 0.05f);
        EXPECT_NEAR(Mathf::WrapAngle(e.y), r.expected.y, 0.05f);
        EXPECT_NEAR(Mathf::WrapAngle(e.z), r.expected.z, 0.05f);
    }
}

// The expected place is 20 times the two factors: 0.5 × 20 = 10 up and -1 × 20 = -20 behind.
TEST_F(PlayerTest, CameraSitsAtTheTurnedOffsetAndLooksAtTheTarget) {
    GameObject* target = GameObject::Create("target", &world);
    GameObject* camGo = GameObject::Create("cam", &world);
    auto* cam = camGo->AddComponent<CameraController>();
    cam->targetOnlyRotAxisY = target->transform();
    cam->rotationY = 0;
    cam->upward = 0.5f;
    cam->forward = -1;
    Frame();
    Vector3 p = camGo->transform()->position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.y, 10, 1e-4f);
    EXPECT_NEAR(p.z, -20, 1e-4f);
    Vector3 look = camGo->transform()->forward();
    EXPECT_NEAR(Vector3::Dot(look, (Vector3{0, 0, 0} - p).normalized()), 1.0f, 1e-4f);

    // A quarter turn carries the offset from -20 on z to -20 on x and leaves the height alone.
    target->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Frame();
    p = camGo->transform()->position();
    EXPECT_NEAR(p.x, -20, 1e-3f);
    EXPECT_NEAR(p.y, 10, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-3f);

    cam->closeCam = true;  // a sequence owns the camera now
    // Far from the follow position, so a camera that still followed would be moved away within the
    // frame.
    camGo->transform()->SetPosition({1, 2, 3});
    Frame();
    EXPECT_EQ(camGo->transform()->position(), (Vector3{1, 2, 3}));
}

// The clamp lasts 1 s without a collider and 1.5 s with one, and the collider goes off as the
// clamp begins.
TEST_F(PlayerTest, ClamperHoldsItsBoundsForItsTime) {
    struct Row {
        bool withCollider;
        float holdSeconds;
    } rows[] = {{false, 1.0f}, {true, 1.5f}};
    for (const auto& r : rows) {
        PlayerController* p = Spawn();
        GameObject* volume = GameObject::Create("clamp", &world);
        auto* c = volume->AddComponent<Clamper>();
        BoxCollider* box = nullptr;
        if (r.withCollider) {
            box = volume->AddComponent<BoxCollider>();
            box->isTrigger = true;
            c->_colider = box;
        }
        Frame();  // Start finds the soldier
        c->ClampX();
        Frame();  // the first wait is one frame
        EXPECT_TRUE(p->_changeClamp);
        if (box) { EXPECT_FALSE(box->enabled()); }
        // Timing starts once the clamp is seen on. The 3 s limit below ends the loop if the clamp
        // stays on, and the duration check then fails instead of the test hanging.
        const double start = Time::time;
        while (p->_changeClamp && Time::time - start < 3.0) Frame();
        EXPECT_NEAR(Time::time - start, r.holdSeconds, 1.5 / 60.0);
        if (box) { EXPECT_FALSE(box->enabled()); }  // stays off
        Destroy(p->gameObject());
        Destroy(volume);
        Frame();
    }
}

}  // namespace
