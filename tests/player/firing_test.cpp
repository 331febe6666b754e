// The soldier's shots and his look-ahead: where a shot starts and which form it takes by tier,
// the casing it throws, what the forward ray does with walls, cylinders, the end dummy and the
// video stop, the once-per-cylinder darkening, the lift rays, and the choice of the nearest
// final enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barrier/LiftController.h"
#include "barrier/SilindirController.h"
#include "barrier/Wall.h"
#include "boot/progress_keys.h"
#include "platform/camera.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "player/BulletController.h"
#include "player/CasingController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::ObjectPooling;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
using Tolvane::Weapon::BulletController;
using Tolvane::Weapon::CasingController;

namespace {

// Layer numbers, turned into masks with 1 << n. The track layer is left out of the soldier's ray
// mask and used for the casings' ground mask, so the road stops casings but not his forward ray.
constexpr int kObstacleLayer = 16;
constexpr int kTriggerLayer = 13;
constexpr int kTrackLayer = 12;

// Replaces the wall's destruction with a counter, so a test can tell one call from none or
// several, and the wall object stays in place to be inspected.
struct FakeWall : Tolvane::Barrier::Wall {
    void DestroyWall() override { ++destroyed; }
    int destroyed = 0;
};
// Counts the reports from the soldier's long ray instead of acting on them, so repeated reports
// over several frames show up as a number above 1.
struct FakeLift : Tolvane::Barrier::LiftController {
    void PlayerFearableControl() override { ++reported; }
    int reported = 0;
};

// Places a soldier on demand and lets each test put objects in his lane. Spawn is called by the
// tests rather than by SetUp, because pools, stored level and remote values have to be ready
// before he starts.
class FiringTest : public ::testing::Test {
public:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        // A global switch, like the remote values and the current store; TearDown turns it back on
        // for the tests that follow.
        MachineOutput::SetEnabled(false);
        // The prefabs live in this world and must not run their own start-up or updates, so the
        // lifecycle is off before the first one is created in MakePools.
        templates.lifecycleEnabled = false;

        GameObject* uiGo = GameObject::Create("UI", &world);
        ui = uiGo->AddComponent<UIManager>();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }

    // Call before Spawn in tests that fire through the pool. With a size of 1 the same bullet and
    // casing serve each shot, which is what lets Pooled return an unambiguous object.
    void MakePools(int bullets, int casings) {
        GameObject* bullet = GameObject::Create("bullet", &templates);
        bullet->AddComponent<BulletController>();
        GameObject* casing = GameObject::Create("casing", &templates);
        casing->AddComponent<CasingController>()->groundMask = 1 << kTrackLayer;
        GameObject* go = GameObject::Create("Pools", &world);
        // The pool object stays inactive while its lists are filled and is then switched on, so it
        // wakes up with complete data. The three lists are parallel: entry 0 is the bullet's tag,
        // prefab and size, entry 1 the casing's.
        go->SetActive(false);
        auto* pool = go->AddComponent<ObjectPooling>();
        pool->poolTags = {"HeawyBullet", "BosKovan"};
        pool->poolPrefabs = {bullet, casing};
        pool->poolSizes = {bullets, casings};
        go->SetActive(true);
        pooling = pool;
    }
    Transform* Point(const char* name, Vector3 local) {
        GameObject* go = GameObject::Create(name, &world);
        // Hangs the point under the soldier and places it in his local space, so it moves and
        // turns with him. The player field must already be set, which is why Spawn assigns it
        // before the first point.
        go->transform()->SetParent(player->transform(), false);
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }
    // The soldier at the origin facing +z, with his gun's muzzle 1 unit ahead.
    PlayerController* Spawn() {
        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        player = go->AddComponent<PlayerController>();
        // The mask covers solid obstacles and trigger volumes, the two kinds of object the tests
        // put in front of him.
        player->_rayTrigger = (1 << kObstacleLayer) | (1 << kTriggerLayer);
        // The fire points have deliberately different heights, 1.2, 1.6 and 0.95, so a bullet's y
        // tells which gun it took its height from.
        player->_mainFirePoss = Point("MainFire", {0.3f, 1.2f, 0.9f});
        player->_glockFirePoss = Point("GlockFire", {0.3f, 1.2f, 1.0f});
        player->_glockKovanPoss = Point("GlockKovan", {0.4f, 1.3f, 0.5f});
        player->_m249FirePoss = Point("M249Fire", {0.3f, 1.6f, 1.4f});
        player->_m249KovanPoss = Point("M249Kovan", {0.4f, 1.4f, 0.6f});
        player->_megagunKovanPoss = Point("MegaKovan", {0.4f, 1.4f, 0.6f});
        player->_minigunFirePoss = Point("MinigunFire", {0.3f, 0.95f, 1.5f});
        player->_minigunKovanPoss = Point("MinigunKovan", {0.4f, 1.0f, 0.6f});
        Frame();  // Start: the muzzle distance from the tier's fire point
        return player;
    }
    void Run() {
        // PlayButton starts the run as well as the game, so run is switched off after it; the
        // other way round he would set off.
        player->PlayButton();
        player->run = false;  // stand still in front of what is being tested
    }
    // The collider becomes a trigger by its layer, not by a separate argument. The default box is
    // 0.4 deep, so one centred at z = 1 has its near face at 0.8, inside the ray's 1.2, while one
    // at z = 3 starts at 2.8, out of reach.
    GameObject* Box(const char* tag, Vector3 pos, int layer, Vector3 size = {2, 2, 0.4f}) {
        GameObject* go = GameObject::Create(tag, &world);
        go->tag = tag;
        go->layer = layer;
        go->transform()->SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = layer == kTriggerLayer;
        return go;
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void Frames(float seconds) {
        // Counts frames instead of comparing times. The added 0.5 makes the cast round to the
        // nearest frame, so 2 s is 120 frames even if the product falls just short.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }
    // The one active object of a single-object pool.
    template <class T>
    T* Pooled() {
        // Returns the first live, active match, or null if nothing was taken from the pool. With a
        // larger pool the answer would depend on object order.
        for (const auto& o : world.objects())
            if (!o->destroyed() && o->activeSelf())
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }

    World world;
    // Separate from the world the loop steps and Pooled searches, so a prefab can never be
    // mistaken for a fired bullet or a thrown casing.
    World templates;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    ObjectPooling* pooling = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(FiringTest, ShotStartsAndSpreadsByTier) {
    // Tier 20 has its own casing point but leaves from the main height, unlike its neighbours 19
    // and 21. Tier 0 throws its casing at half size.
    struct Row {
        int tier;
        float startY;  // height the bullet leaves from
        bool minigun;
        float casingScale;
    } rows[] = {{0, 1.2f, false, 0.5f}, {19, 1.6f, false, 1.0f}, {20, 1.2f, false, 1.0f}, {21, 0.95f, true, 1.0f}};
    MakePools(1, 1);
    Spawn();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tier);
        player->WeaponLevel = r.tier;
        // Read again for each row, as the counter keeps rising across the tiers on the same
        // soldier.
        const int shots = player->shotsFired;
        player->Fire();
        EXPECT_EQ(player->shotsFired, shots + 1);
        auto* bullet = Pooled<BulletController>();
        ASSERT_NE(bullet, nullptr);
        // x and z always from the main fire point; the height from the gun on tiers 19 and 21.
        const Vector3 p = bullet->transform()->position();
        EXPECT_NEAR(p.x, 0.3f, 1e-4f);
        EXPECT_NEAR(p.y, r.startY, 1e-4f);
        EXPECT_NEAR(p.z, 0.9f, 1e-4f);
        EXPECT_TRUE(bullet->fireON);
        EXPECT_EQ(bullet->damage, player->_playerDamage);
        // The minigun's shots must tilt upwards by at least 0.03; the other guns scatter within
        // 0.015 either way. The direction is random, so bounds are checked and not values.
        if (r.minigun) EXPECT_GE(bullet->_randDirection.y, 0.03f);
        else EXPECT_LE(std::fabs(bullet->_randDirection.y), 0.015f);
        EXPECT_GT(bullet->_randDirection.z, 0.99f);

        auto* casing = Pooled<CasingController>();
        ASSERT_NE(casing, nullptr);
        EXPECT_FLOAT_EQ(casing->transform()->localScale().x, r.casingScale);
        // The exact comparison works because no frame runs between Fire and this line, so the
        // casing has not moved yet.
        EXPECT_EQ(casing->transform()->position(), player->kovanPos);
        const Vector3 v = casing->velocity();
        EXPECT_TRUE(v.x > 0 && v.y > 0 && v.z > 0) << "thrown to the right, up and forward";
    }
}

// A casing flies without a physics body: it falls onto the ground under it, bounces lower each
// time, rolls to a stop lying on the ground and then costs nothing; one thrown where there is no
// ground within reach (off the deck's edge) drops out of sight and leaves.
TEST_F(FiringTest, CasingBouncesOnTheGroundAndComesToRest) {
    // Centred at -0.1 and 0.2 high, the road has its top at y = 0, so a resting casing's centre
    // lies at exactly its radius. It spans x from -4 to 4, which puts the first row over it and
    // the second, at x = 30, well off it.
    Box("Road", {0, -0.1f, 0}, kTrackLayer, {8, 0.2f, 40});
    struct Row {
        const char* what;
        Vector3 from;
        bool lands;
    } rows[] = {{"over the road", {0.4f, 1.3f, 0.5f}, true}, {"past the deck's edge", {30.0f, 1.3f, 0.5f}, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GameObject* go = GameObject::Create("casing", &world);
        go->transform()->SetPosition(r.from);
        auto* casing = go->AddComponent<CasingController>();
        casing->groundMask = 1 << kTrackLayer;
        casing->Throw({2.0f, 2.0f, 2.0f});
        // The peak starts below the ground, so a casing that never bounces cannot pass the height
        // check by accident.
        float lowest = r.from.y, highestAfterBounce = -1.0f;
        bool bounced = false;
        int frames = 0;
        // Capped at 600 frames, 10 simulated seconds, so a casing that never settles fails the
        // checks below instead of hanging the test.
        for (; frames < 600 && casing->flying(); ++frames) {
            Frame();
            const float y = go->transform()->position().y;
            // Tested before the flag is set, so the frame of the impact itself does not count
            // towards the peak.
            if (bounced) highestAfterBounce = std::max(highestAfterBounce, y);
            // The throw also starts upwards, so rising alone is no proof of a bounce; the casing
            // must be rising while below the height it was thrown from.
            if (!bounced && casing->velocity().y > 0 && y < r.from.y) bounced = true;
            lowest = std::min(lowest, y);
        }
        EXPECT_FALSE(casing->flying()) << "still moving after " << frames << " frames";
        EXPECT_LT(frames, 300) << "it should settle within five seconds";
        if (r.lands) {
            EXPECT_TRUE(go->activeSelf());
            EXPECT_TRUE(bounced);
            EXPECT_GT(highestAfterBounce, casing->radius + 0.01f) << "it leaves the ground again";
            EXPECT_LT(highestAfterBounce, r.from.y) << "each bounce is lower than the fall";
            EXPECT_NEAR(go->transform()->position().y, casing->radius, 1e-4f) << "lying on the road";
            EXPECT_GE(lowest, casing->radius - 1e-4f) << "never sinks into the road";
            // Coming to rest switches off the component, not the object: the casing stays visible
            // on the road.
            EXPECT_FALSE(casing->enabled()) << "at rest it takes no more frames";
            EXPECT_GT(go->transform()->position().x, r.from.x) << "thrown to the right";
        } else {
            EXPECT_FALSE(go->activeSelf());
        }
    }
}

TEST_F(FiringTest, SniperScopeFeverShootsFromTheCamera) {
    MakePools(1, 1);
    Spawn();
    GameObject* camGo = GameObject::Create("Camera", &world);
    camGo->tag = "MainCamera";
    camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 5, -3});
    // Pitching the camera 20 degrees separates its direction from the soldier's +z. A shot along
    // +z would give a dot product of about 0.94 and fail the 0.999 limit, which allows about 2.6
    // degrees.
    camGo->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    // The sniper state is set by hand, without the fever routine, so the shot is tested with no
    // timing involved.
    player->feverModeSniperScope = player->feverFire = true;
    player->fearOn = true;
    player->Fire();
    auto* bullet = Pooled<BulletController>();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->transform()->position(), (Vector3{0, 5, -3}));
    EXPECT_GT(Vector3::Dot(bullet->_randDirection.normalized(), camGo->transform()->forward()), 0.999f);
    EXPECT_TRUE(bullet->_feverBullet);
}

TEST_F(FiringTest, ForwardRayReactsToWhatIsRightAhead) {
    enum class End { None, Fail, Win };
    // Each row is one approach with its starting state and its outcome. An obstacle that fails him
    // loses its collider; the video stop also fails him but keeps it, and the knock-back leaves it
    // on for the second approach.
    struct Row {
        const char* name;
        const char* tag;
        float z;          // centre of the object ahead (the ray reaches 1.2)
        int level;
        bool jumpOption;  // remote "SilindirJump"
        int jumpsUsed;
        bool rayable;
        End end;
        bool colliderOff;
        bool knockedBack;
    } rows[] = {
        {"wall ahead", "Wall", 1.0f, 3, true, 0, true, End::Fail, true, false},
        {"wall out of reach", "Wall", 3.0f, 3, true, 0, true, End::None, false, false},
        {"cylinder on level 1", "Silindir", 1.0f, 1, true, 0, true, End::None, false, false},
        {"cylinder, first time", "Silindir", 1.0f, 2, true, 0, true, End::None, false, true},
        {"cylinder, second time", "Silindir", 1.0f, 2, true, 1, true, End::Fail, true, false},
        {"cylinder without the jump", "Silindir", 1.0f, 2, false, 0, true, End::Fail, true, false},
        {"cylinder during the jump-back", "Silindir", 1.0f, 2, true, 0, false, End::None, false, false},
        {"end dummy", "KuklaTrigger", 1.0f, 3, true, 0, true, End::Win, false, false},
        {"video stop", "Video", 1.0f, 3, true, 0, true, End::Fail, false, false},
        {"untagged", "Untagged", 1.0f, 3, true, 0, true, End::None, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Level and jump option are in place before the soldier is created, so he sees the row's
        // values from his first frame on.
        store->SetInt(Tolvane::Keys::Level, r.level);
        Remote().Set("SilindirJump", r.jumpOption);
        Spawn();
        Run();
        // Set after the start and before the box exists, so the first ray that can hit something
        // already works with the row's values.
        player->_jumpCount = r.jumpsUsed;
        player->_rayable = r.rayable;
        const int layer = std::string(r.tag) == "KuklaTrigger" || std::string(r.tag) == "Video" ? kTriggerLayer
                                                                                                 : kObstacleLayer;
        GameObject* ahead = Box(r.tag, {0, 0, r.z}, layer);
        FakeWall* wall = std::string(r.tag) == "Wall" ? ahead->AddComponent<FakeWall>() : nullptr;
        Frame();
        if (r.knockedBack) {
            EXPECT_FALSE(player->run);
            EXPECT_FALSE(player->_rayable);
            while (!player->run && Time::time < 5.0) Frame();
            EXPECT_NEAR(player->transform()->localPosition().z, -10.0f, 0.2f) << "jumped 10 back";
            EXPECT_EQ(player->_jumpCount, 1);
            EXPECT_TRUE(player->_rayable);
            player->run = false;  // the second approach is its own case below
        }
        // The wall is broken exactly once when he runs into it, and stays whole when it is out of
        // reach.
        if (wall) { EXPECT_EQ(wall->destroyed, r.end == End::Fail ? 1 : 0); }
        EXPECT_EQ(!ahead->GetComponent<BoxCollider>()->enabled(), r.colliderOff);
        if (r.end != End::None) { EXPECT_FALSE(player->gameOn); }
        Frames(2.0f);  // the fail screen opens 1.75 s after the fail
        // Checked after two further seconds as well, so a single contact cannot quietly use up a
        // second knock-back.
        EXPECT_EQ(player->_jumpCount, r.jumpsUsed + (r.knockedBack ? 1 : 0)) << "knock-backs used";
        EXPECT_EQ(ui->resultShown(), r.end != End::None);
        // Asked only when a result is shown; otherwise the status says nothing about this row.
        if (r.end != End::None) { EXPECT_EQ(ui->_status, r.end == End::Win); }

        // A fresh soldier, screen and lane for the next row.
        Destroy(player->gameObject());
        Destroy(ahead);
        Destroy(ui->gameObject());
        // One frame lets the destroyed objects go before the new screen is made, so the next row
        // does not meet the old ones.
        Frame();
        ui = GameObject::Create("UI", &world)->AddComponent<UIManager>();
        // The wait for the knock-back above is capped by absolute time, 5 s, so the clock has to
        // start from zero in each row.
        Time::Reset();
    }
}

TEST_F(FiringTest, AKnockedBackSoldierFailsAtTheSameCylinderNextTime) {
    store->SetInt(Tolvane::Keys::Level, 2);
    Spawn();
    // Here he keeps running, unlike in the tests that use Run, because the second approach has to
    // happen by itself.
    player->PlayButton();
    GameObject* cylinder = Box("Silindir", {0, 0, 3.0f}, kObstacleLayer);
    Frames(8.0f);  // runs in, bounces 10 back, runs in again
    EXPECT_EQ(player->_jumpCount, 1);
    EXPECT_FALSE(cylinder->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(ui->resultShown());
    EXPECT_FALSE(ui->_status);
}

TEST_F(FiringTest, EachCylinderDarkensTheScreenOnce) {
    Remote().Set("SilindirDistance", 3.5);
    store->SetInt(Tolvane::Keys::Level, 1);  // the cylinder is no threat on level 1
    Spawn();
    Run();
    GameObject* c = Box("Silindir", {0, 0, 1.0f}, kObstacleLayer);
    auto* cylinder = c->AddComponent<Tolvane::Barrier::SilindirController>();
    Log::BeginCapture();
    // Five frames with the cylinder in range, but the log line may appear once: the vignetteOpen
    // flag on the cylinder marks it as done.
    for (int i = 0; i < 5; ++i) Frame();
    auto lines = Log::EndCapture();
    EXPECT_TRUE(cylinder->vignetteOpen);
    EXPECT_TRUE(player->_foundSilindir);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("acti")), 1);

    // While the forward ray is off (the jump-back) the darkening is not checked either.
    Destroy(c);
    Frame();
    // A new cylinder is needed, as the first one's flag is already set. The ray is switched off
    // before any frame sees it, so a flag still false afterwards means the check was skipped.
    auto* second = Box("Silindir", {0, 0, 1.0f}, kObstacleLayer)->AddComponent<Tolvane::Barrier::SilindirController>();
    player->_rayable = false;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(second->vignetteOpen);
}

TEST_F(FiringTest, LiftRaysLowerTheGunNearAndReportALiftFarAhead) {
    Spawn();
    Run();
    // He stands still, so the distance stays at 40: far enough for the long check to report the
    // lift, too far for the one that lowers the gun.
    GameObject* far = Box("EnvoirmentTriggerTag", {0, 1, 40.0f}, kTriggerLayer);
    auto* lift = far->AddComponent<FakeLift>();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(lift->reported, 1) << "the long check fires once per run";
    EXPECT_TRUE(player->liftFeverClamped);
    EXPECT_TRUE(player->fireable) << "40 units is beyond the sprint range";

    // The same lift is moved closer instead of making a new one, so the report count of 1 further
    // down shows that the long check does not fire again.
    far->transform()->SetPosition({0, 1, 10.0f});
    Log::BeginCapture();
    for (int i = 0; i < 5; ++i) Frame();
    auto lines = Log::EndCapture();
    EXPECT_FALSE(player->fireable);
    EXPECT_FLOAT_EQ(player->_forwardSpeed, 13.0f);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("elevatorBeforeElevatorRun")), 5)
        << "the sprint is asked for in every frame the lift is in range";
    EXPECT_EQ(lift->reported, 1);
    // A gun raised again while the lift is still ahead goes down again at once.
    player->StartRoutine(player->ElevatorRun(false));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(player->fireable);
    EXPECT_TRUE(player->_isRunning);
}

TEST_F(FiringTest, ClosestEnemyAmongThoseWithABoxCollider) {
    Spawn();
    // Creates a candidate with either a box, switched on or off, or a sphere collider, and returns
    // the kind of reference the search takes.
    auto at = [&](const char* name, Vector3 pos, bool box, bool boxEnabled = true) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetPosition(pos);
        if (box) go->AddComponent<BoxCollider>()->SetEnabled(boxEnabled);
        else go->AddComponent<SphereCollider>();
        return Ref<Transform>(go->transform());
    };
    Ref<Transform> noBoxNear = at("sphere", {0, 0, 1}, false);
    Ref<Transform> far = at("far", {0, 0, 9}, true);
    // Both ties are 5 units from the origin (3, 4, 5), against 1 for the sphere, 2 for the
    // switched-off box and 9 for the far one.
    Ref<Transform> tieA = at("tieA", {3, 0, 4}, true);
    Ref<Transform> tieB = at("tieB", {-3, 0, 4}, true);
    Ref<Transform> disabled = at("disabled", {0, 0, 2}, true, false);
    struct Row {
        const char* name;
        std::vector<Ref<Transform>> list;
        Transform* expected;
    } rows[] = {
        {"empty", {}, nullptr},
        {"no box colliders", {noBoxNear, Ref<Transform>()}, nullptr},
        {"nearest box wins over a nearer sphere", {far, noBoxNear, tieA}, tieA.get()},
        {"equal distances: the earlier entry", {tieB, tieA}, tieB.get()},
        {"a switched-off box still counts", {tieA, disabled}, disabled.get()},
    };
    for (const Row& r : rows) EXPECT_EQ(player->GetClosestEnemy(r.list), r.expected) << r.name;
}

}  // namespace
