// Bullets and their pool: the pool hands out its oldest object again, a soldier's bullet
// reacts to what its two rays meet (every tag of the wall and hit tables), shields, paper doors
// and walls follow their counting rules, and only the soldier's bullets retire by distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "barrier/Barrel.h"
#include "barrier/PaperController.h"
#include "barrier/SilindirController.h"
#include "barrier/Wall.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyColliderParent.h"
#include "enemy/ScoutTowerController.h"
#include "enemy/ShieldControl.h"
#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"
#include "final/FinalTargetController.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/store.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "shop/WeaponChess.h"
#include "ui/NotificationManager.h"

using namespace eng;
using Tolvane::Manager::ObjectPooling;
using Tolvane::Weapon::BulletController;
namespace Barrier = Tolvane::Barrier;
namespace Enemy = Tolvane::Enemy;

namespace {

// Every target double writes what it was told here.
std::vector<std::string> calls;

// The doubles override the handlers a bullet calls and log a fixed string, so a test can compare
// the whole list, order included. Here Fire, Die and ToggleRagdoll do nothing, which leaves a hit
// with no side effects beyond the log.
struct FakeEnemy : Enemy::AbstractEnemy {
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
    void OnHit(int damage, Vector3 dir) override {
        calls.push_back("enemy.OnHit " + std::to_string(damage));
        lastDir = dir;
    }
    // Kept apart from the log because a direction carries random spread and has to be compared
    // with a tolerance, not as text.
    Vector3 lastDir;
};
struct FakeShieldEnemy : Enemy::ShieldEnemyController {
    void OnHit(int damage, Vector3) override { calls.push_back("shieldEnemy.OnHit " + std::to_string(damage)); }
};
// Records ShieldHit rather than OnHit, so the log tells a patrol owner from a plain shield owner
// when one shield has both.
struct FakePatrol : Enemy::ShieldPatrolEnemyController {
    void ShieldHit(int damage, Vector3) override { calls.push_back("patrol.ShieldHit " + std::to_string(damage)); }
};
// DestroyWall only logs, so the wall object stays in the world after it breaks and its hole count
// and hole list can still be read.
struct FakeWall : Barrier::Wall {
    void DestroyWall() override { calls.push_back("wall.DestroyWall"); }
};
struct FakeCylinder : Barrier::SilindirController {
    void OnHit(int damage) override { calls.push_back("cylinder.OnHit " + std::to_string(damage)); }
};
struct FakeDummy : Tolvane::Final::FinalTargetController {
    void OnHit(int damage) override { calls.push_back("dummy.OnHit " + std::to_string(damage)); }
};
struct FakeBarrel : Barrier::Barrel {
    void Detonate() override { calls.push_back("barrel.Detonate"); }
};
struct FakeTower : Enemy::ScoutTowerController {
    void OnHit() override { calls.push_back("tower.OnHit"); }
};
struct FakePaper : Barrier::PaperController {
    void InstantiateFlagBullet(Vector3, int damage, Vector3) override {
        calls.push_back("paper.InstantiateFlagBullet " + std::to_string(damage));
    }
};
struct FakeChest : Tolvane::Weapon::WeaponChess {
    void OnHit() override { calls.push_back("chest.OnHit"); }
};

// Layer numbers, not masks: Box stores them as they are, while BulletTemplate shifts them into
// bits, so 16 becomes 65536 and 9 becomes 512. Passing one form where the other is expected would
// make the rays miss.
constexpr int kWallLayer = 16;
constexpr int kEnemyLayer = 9;
// This value reappears as the trailing 7 in the expected log strings, so changing it means
// changing those strings too.
constexpr int kDamage = 7;

class BulletTest : public ::testing::Test {
public:
    // Time, input, haptic counts, the current store, the current world and the call log live
    // outside the fixture and would carry over from the previous test. The templates world has its
    // lifecycle switched off and is not driven by the loop, so prefabs stay inert while the pool
    // copies them.
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        World::SetCurrent(&world);
        templates.lifecycleEnabled = false;
        calls.clear();
        Haptics::Get().ResetCounts();
    }
    // The store is owned by the fixture and dies with it, so the global pointer is cleared first
    // and is not left dangling between tests.
    void TearDown() override { SetCurrentStore(nullptr); }

    GameObject* BulletTemplate(const char* name) {
        GameObject* t = GameObject::Create(name, &templates);
        auto* b = t->AddComponent<BulletController>();
        // Two masks for the two rays: one looks for walls, the other for things that can be hit.
        // The same tag can therefore act differently depending on the layer its box is on.
        b->_wallMask = 1 << kWallLayer;
        b->_enemyMask = 1 << kEnemyLayer;
        holeTemplate = GameObject::Create("hole", &templates);
        impactTemplate = GameObject::Create("impact", &templates);
        b->_bulletHolePrefab = holeTemplate;
        b->_shieldImpact = impactTemplate;
        return t;
    }
    ObjectPooling* MakePool(int size) {
        // Set up while inactive, as a scene does: the pool reads its lists when it wakes.
        GameObject* go = GameObject::Create("Pools", &world);
        go->SetActive(false);
        auto* pool = go->AddComponent<ObjectPooling>();
        // The three lists run in parallel: index 0 gives the tag, prefab and size of the soldier's
        // queue, index 1 those of the enemy's. They must keep equal length and order.
        pool->poolTags = {"HeawyBullet", "EnemyBullet"};
        pool->poolPrefabs = {BulletTemplate("bullet"), BulletTemplate("enemyBullet")};
        pool->poolSizes = {size, size};
        go->SetActive(true);
        Frame();  // the pool fills on its first frame
        return pool;
    }
    // Takes a bullet from the soldier's queue and fires it straight ahead. Fire has to follow the
    // spawn, because taking a bullet from the pool resets its flight. The bullet does not move or
    // cast its rays until the test runs a Frame. The default height of 1 matches the centre of the
    // boxes made by Box.
    BulletController* Shoot(ObjectPooling* pool, bool fever = false, Vector3 from = {0, 1, 0}) {
        GameObject* go = pool->SpawnFromPool("HeawyBullet", from, Quaternion::identity());
        auto* b = go->GetComponent<BulletController>();
        b->Fire(kDamage, Vector3::forward(), fever);
        return b;
    }
    // A solid box target centred at z, on the wall or the enemy layer.
    GameObject* Box(const char* tag, float z, int layer, float depth = 1.0f, bool trigger = false) {
        GameObject* go = GameObject::Create(tag, &world);
        go->tag = tag;
        go->layer = layer;
        go->transform()->SetPosition({0, 1, z});
        auto* box = go->AddComponent<BoxCollider>();
        // The box spans one unit to either side of the lane, so the small random spread cannot
        // carry a shot past it. Depth sets the near face: centre 2 with depth 1 puts it at 1.5,
        // within reach of the first frame's ray.
        box->size = {2, 2, depth};
        box->isTrigger = trigger;
        return go;
    }
    // A fixed step with untouched input, which makes distances predictable: at 145 units a second
    // the soldier's bullet covers about 2.42 units per call.
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }

    World world;
    World templates;
    // Holds a reference to world, so world must stay declared above it to be built first and
    // destroyed last.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    GameObject* holeTemplate = nullptr;
    GameObject* impactTemplate = nullptr;
};

TEST_F(BulletTest, PoolHandsOutItsOldestObjectAgain) {
    // Thirty objects and 31 spawns: the last spawn is the first that has to reuse one, which makes
    // index 30 meet index 0 again.
    ObjectPooling* pool = MakePool(30);
    ASSERT_EQ(pool->PoolCount("HeawyBullet"), 30);
    std::vector<GameObject*> out;
    for (int i = 0; i < 31; ++i) {
        GameObject* b = pool->SpawnFromPool("HeawyBullet", {0, 1, static_cast<float>(i)}, Quaternion::identity());
        ASSERT_NE(b, nullptr);
        // The first bullet alone is fired, so that when it comes back there is a flight in
        // progress for the reuse to reset.
        if (i == 0) b->GetComponent<BulletController>()->Fire(kDamage, Vector3::forward(), false);
        out.push_back(b);
    }
    for (int i = 1; i < 30; ++i) EXPECT_NE(out[static_cast<size_t>(i)], out[0]) << i;
    // The 31st shot takes the first bullet back, although it is still flying, and moves it.
    EXPECT_EQ(out[30], out[0]);
    EXPECT_TRUE(out[30]->activeSelf());
    EXPECT_EQ(out[30]->transform()->position(), (Vector3{0, 1, 30}));
    EXPECT_FALSE(out[30]->GetComponent<BulletController>()->fireON) << "reuse resets the flight";
    // Pools of other tags are separate queues.
    EXPECT_NE(pool->SpawnFromPool("EnemyBullet", {}, Quaternion::identity()), out[0]);
}

TEST_F(BulletTest, UnknownPoolTagHandsOutNothingAndWarns) {
    ObjectPooling* pool = MakePool(2);
    Log::BeginCapture();
    EXPECT_EQ(pool->SpawnFromPool("Rocket", {}, Quaternion::identity()), nullptr);
    EXPECT_EQ(pool->SpawnFromPool("Rocket", {}, Quaternion::identity()), nullptr);
    auto lines = Log::EndCapture();
    // Two failed requests leave one line in the log: the warning is given once for a tag, not once
    // per call, so a weapon with a wrong tag does not flood the log.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Havuzda Rocket taginda eleman yok")), 1);
}

// What one frame of flight does when the first thing ahead (2 units) carries each tag.
TEST_F(BulletTest, HitTableByTag) {
    // One case of the hit table. The flags flying and finish are separate on purpose: a wall stops
    // the bullet with finish false, an enemy stops it with finish true, and a target that lets it
    // through leaves it flying with finish false.
    struct Row {
        const char* name;
        std::function<void(BulletTest&)> build;
        std::vector<std::string> expectCalls;
        bool flying;          // the bullet is still active afterwards
        bool finish;          // the hit ray consumed it
        int holesOnTarget;    // holes made children of the target
        int impacts;          // shield impacts made children of the target
    };
    // Gives the target its tag as both name and tag. The row lambdas hold this helper by
    // reference, so it has to be declared before the table and outlive it.
    auto target = [](BulletTest& t, const char* tag, int layer) { return t.Box(tag, 2.0f, layer); };
    const Row rows[] = {
        {"Wall", [&](BulletTest& t) { target(t, "Wall", kWallLayer)->AddComponent<FakeWall>(); },
         {}, false, false, 1, 0},
        {"Silindir", [&](BulletTest& t) { target(t, "Silindir", kWallLayer)->AddComponent<FakeCylinder>(); },
         {"cylinder.OnHit 7"}, false, false, 1, 0},
        {"FinalKukla fireable",
         [&](BulletTest& t) { target(t, "FinalKukla", kWallLayer)->AddComponent<FakeDummy>()->_fireable = true; },
         {"dummy.OnHit 7"}, false, false, 1, 0},
        {"FinalKukla not yet fireable",
         [&](BulletTest& t) { target(t, "FinalKukla", kWallLayer)->AddComponent<FakeDummy>(); }, {}, true, false, 0, 0},
        {"untagged on the wall layer", [&](BulletTest& t) { target(t, "Untagged", kWallLayer); }, {}, true, false, 0, 0},
        {"Enemy",
         [&](BulletTest& t) {
             // The tagged box has no enemy component itself. It hangs under a root that does, so
             // the hit must find the enemy by going up the hierarchy.
             GameObject* body = t.Box("Enemy", 2.0f, kEnemyLayer);
             GameObject* enemy = GameObject::Create("EnemyRoot", &t.world);
             enemy->AddComponent<FakeEnemy>();
             body->transform()->SetParent(enemy->transform());
         },
         {"enemy.OnHit 7"}, false, true, 0, 0},
        {"EnemyAir",
         [&](BulletTest& t) {
             // Here limb and enemy are unrelated in the hierarchy, and _boneAbstractParent is the
             // sole link between them. A search through the parents would find nothing.
             GameObject* limb = t.Box("EnemyAir", 2.0f, kEnemyLayer);
             GameObject* enemy = GameObject::Create("EnemyRoot", &t.world);
             limb->AddComponent<Enemy::EnemyColliderParent>()->_boneAbstractParent = enemy->AddComponent<FakeEnemy>();
         },
         {"enemy.OnHit 7"}, false, true, 0, 0},
        {"Barrel", [&](BulletTest& t) { target(t, "Barrel", kEnemyLayer)->AddComponent<FakeBarrel>(); },
         {"barrel.Detonate"}, false, true, 0, 0},
        {"Finish", [&](BulletTest& t) { target(t, "Finish", kEnemyLayer); }, {}, false, true, 0, 0},
        {"BombTower", [&](BulletTest& t) { target(t, "BombTower", kEnemyLayer)->AddComponent<FakeTower>(); },
         {"tower.OnHit"}, false, true, 0, 0},
        {"Kalkan held",
         [&](BulletTest& t) {
             GameObject* s = target(t, "Kalkan", kEnemyLayer);
             // Both owners are filled in, and both are told, the plain enemy before the patrol.
             // The impact effect appears once even so.
             auto* shield = s->AddComponent<Enemy::ShieldControl>();
             shield->_parentEnemy = GameObject::Create("E", &t.world)->AddComponent<FakeShieldEnemy>();
             shield->_parentPatrolEnemy = GameObject::Create("P", &t.world)->AddComponent<FakePatrol>();
         },
         {"shieldEnemy.OnHit 7", "patrol.ShieldHit 7"}, false, false, 0, 1},
        {"Kalkan thrown off",
         [&](BulletTest& t) {
             auto* shield = target(t, "Kalkan", kEnemyLayer)->AddComponent<Enemy::ShieldControl>();
             // With BreakShield set the shield no longer counts: its owner is present but gets no
             // call, no impact is made and the bullet flies on.
             shield->BreakShield = true;
             shield->_parentEnemy = GameObject::Create("E", &t.world)->AddComponent<FakeShieldEnemy>();
         },
         {}, true, false, 0, 0},
        {"KagitFireTrigger", [&](BulletTest& t) { t.Box("KagitFireTrigger", 2.0f, kEnemyLayer, 1.0f, true)->AddComponent<FakePaper>(); },
         {"paper.InstantiateFlagBullet 7"}, true, false, 0, 0},
        {"sandik", [&](BulletTest& t) { target(t, "sandik", kEnemyLayer)->AddComponent<FakeChest>(); },
         {"chest.OnHit"}, false, false, 0, 0},
        {"untagged on the enemy layer", [&](BulletTest& t) { target(t, "Untagged", kEnemyLayer); }, {}, true, false, 0, 0},
    };
    // Four bullets serve fifteen rows, so they come round again and the table also checks that
    // reuse resets them. The bullet that ends EnemyAir with _finish true is the one fired at the
    // held shield four rows later, where _finish must be false.
    ObjectPooling* pool = MakePool(4);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared before the target is built, so the comparison below sees this row's calls and
        // nothing from the one before.
        calls.clear();
        r.build(*this);
        BulletController* b = Shoot(pool);
        Frame();
        EXPECT_EQ(calls, r.expectCalls);
        EXPECT_EQ(b->gameObject()->activeSelf(), r.flying);
        EXPECT_EQ(b->fireON, r.flying) << "an inactive bullet has stopped flying";
        EXPECT_EQ(b->_finish, r.finish);
        // Holes and impacts are children of the hit object.
        int holes = 0, impacts = 0;
        // Counts by name prefix, and only objects that have a parent. The prefabs do not show up
        // because they live in the templates world. The counts stay per row because the clean-up
        // below removes the targets together with the marks attached to them.
        for (const auto& o : world.objects()) {
            if (o->destroyed() || !o->transform()->parent()) continue;
            if (o->name.starts_with("hole")) ++holes;
            if (o->name.starts_with("impact")) ++impacts;
        }
        EXPECT_EQ(holes, r.holesOnTarget);
        EXPECT_EQ(impacts, r.impacts);
        // Clear the lane for the next row.
        for (const auto& o : world.objects())
            if (o->name != "Pools" && o->name != "HeawyBullet" && o->name != "EnemyBullet" && !o->transform()->parent() &&
                !o->GetComponent<BulletController>())
                Destroy(o.get());
        // In rows where the bullet passes its target it is still flying, and would otherwise reach
        // the next row's box as well.
        b->gameObject()->SetActive(false);
        // Lets the destruction finish before the next row puts a new box in the same place.
        Frame();
    }
}

TEST_F(BulletTest, BarrelHitShakesNotifiesAndSwitchesItsBoxOff) {
    GameObject* note = GameObject::Create("Notifications", &world);
    // The notification manager is optional for a barrel hit: the Barrel row of the hit table runs
    // without one.
    auto* notifications = note->AddComponent<Tolvane::UI::NotificationManager>();
    ObjectPooling* pool = MakePool(2);
    GameObject* barrel = Box("Barrel", 2.0f, kEnemyLayer);
    barrel->AddComponent<FakeBarrel>();
    Shoot(pool);
    Frame();
    EXPECT_EQ(Haptics::Get().Count(HapticType::Heavy), 1);
    EXPECT_EQ(notifications->opened, 1);
    // The double does not remove the barrel, so the switched-off box can be read here. That change
    // comes from the bullet's hit and not from Detonate.
    EXPECT_FALSE(barrel->GetComponent<BoxCollider>()->enabled());
}

TEST_F(BulletTest, AWallBreaksAtTheTenthHoleOrAtOnceForAFeverBullet) {
    for (bool fever : {false, true}) {
        SCOPED_TRACE(fever ? "fever" : "normal");
        calls.clear();
        // Larger than the ten shots needed, so no bullet is reused within a pass.
        ObjectPooling* pool = MakePool(12);
        GameObject* w = Box("Wall", 2.0f, kWallLayer);
        auto* wall = w->AddComponent<FakeWall>();
        // A normal wall takes ten shots, one hole for each. A fever bullet needs a single shot and
        // leaves neither a count nor a hole.
        const int shots = fever ? 1 : 10;
        for (int i = 0; i < shots; ++i) {
            // At index 9 nine bullets have landed and the tenth is not fired yet, which pins the
            // limit from below. The exact list after the loop pins it from above and shows that
            // the wall is told once.
            if (!fever && i == 9) { EXPECT_TRUE(calls.empty()) << "nine holes do not break it"; }
            Shoot(pool, fever);
            Frame();
        }
        EXPECT_EQ(calls, std::vector<std::string>{"wall.DestroyWall"});
        EXPECT_EQ(wall->_bulletCount, fever ? 0 : 10);
        EXPECT_EQ(wall->_bulletHoleList.size(), fever ? 0u : 10u);
        // The wall and its pool go before the second pass, or the fever bullet would meet a wall
        // that already carries ten holes.
        Destroy(w);
        Destroy(pool->gameObject());
        Frame();
    }
}

TEST_F(BulletTest, ABulletPassesAThrownOffShieldAndHitsTheEnemyBehind) {
    ObjectPooling* pool = MakePool(2);
    auto* shield = Box("Kalkan", 2.0f, kEnemyLayer, 0.3f)->AddComponent<Enemy::ShieldControl>();
    shield->BreakShield = true;
    // The shield has a live owner on purpose: if the thrown-off shield still took the hit,
    // shieldEnemy.OnHit would appear in the log and the exact comparison would fail.
    shield->_parentEnemy = GameObject::Create("E", &world)->AddComponent<FakeShieldEnemy>();
    GameObject* body = Box("Enemy", 8.0f, kEnemyLayer);
    GameObject* enemy = GameObject::Create("EnemyRoot", &world);
    auto* fake = enemy->AddComponent<FakeEnemy>();
    body->transform()->SetParent(enemy->transform());
    BulletController* b = Shoot(pool);
    // The enemy's near face is at 7.5. With a 3.5 ray and steps of about 2.42, the casts reach
    // 3.5, 5.9 and 8.3, so the third frame hits. Six is just an upper bound that keeps a miss from
    // looping on.
    for (int i = 0; i < 6 && b->fireON; ++i) Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"enemy.OnHit 7"});
    EXPECT_GT(fake->lastDir.z, 0.99f) << "the hit carries the bullet's direction";
    EXPECT_FALSE(b->fireON);
}

TEST_F(BulletTest, APaperDoorCountsEachBulletOnce) {
    ObjectPooling* pool = MakePool(2);
    // A thin flag 3 units ahead: the ray (3.5 long) meets it on the first frame and, one frame
    // (2.4 units) later, again before the bullet crosses it.
    Box("KagitFireTrigger", 3.1f, kEnemyLayer, 0.2f, true)->AddComponent<FakePaper>();
    BulletController* b = Shoot(pool);
    // Six frames carry the bullet about 14.5 units, well past the door, so a second count on
    // either side of the crossing would show in the log.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"paper.InstantiateFlagBullet 7"});
    EXPECT_TRUE(b->fireON) << "a paper door does not stop the bullet";
    // The next bullet through the same door counts again.
    calls.clear();
    // The pool of two hands out the other bullet, so this shows that the memory of having counted
    // belongs to the bullet and not to the door.
    Shoot(pool);
    Frame();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BulletTest, OnlyTheSoldiersBulletsRetireByDistance) {
    ObjectPooling* pool = MakePool(2);
    BulletController* mine = Shoot(pool);
    GameObject* e = pool->SpawnFromPool("EnemyBullet", {0, 1, 0}, Quaternion::identity());
    auto* theirs = e->GetComponent<BulletController>();
    // Both bullets start at the same point in the same direction, so the difference in their fate
    // comes from the way they were fired, not from their path.
    theirs->FireEnemy(Vector3::forward());
    // 145 units/s: 40 units of z take 16.6 frames; the check follows the move.
    for (int i = 0; i < 16; ++i) Frame();
    // After 16 frames the bullet is at about 38.7, short of 40. The next frame takes it to about
    // 41.1, and it retires.
    EXPECT_TRUE(mine->fireON) << mine->transform()->position().z;
    Frame();
    EXPECT_FALSE(mine->fireON);
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    for (int i = 0; i < 60; ++i) Frame();
    // By now 17 + 60 = 77 frames have passed and the enemy bullet is near 128, far beyond the
    // soldier's limit. The bound of 75 below is deliberately loose.
    EXPECT_TRUE(theirs->fireON);
    EXPECT_GT(theirs->transform()->position().z, 75.0f);  // 100 units/s for 77 frames
}

TEST_F(BulletTest, ShotFormsSpreadAsTheirGunDoes) {
    ObjectPooling* pool = MakePool(2);
    GameObject* go = pool->SpawnFromPool("HeawyBullet", {}, Quaternion::identity());
    auto* b = go->GetComponent<BulletController>();
    // The spread is random, so one shot proves little. Fifty rounds make a value outside the
    // bounds likely to show.
    for (int i = 0; i < 50; ++i) {
        b->Fire(1, Vector3::forward(), false);
        // Sideways and vertical spread have different limits, and a normal shot may go either way.
        // The minigun range below lies wholly above zero and does not overlap this one.
        EXPECT_LE(std::fabs(b->_randDirection.y), 0.015f);
        EXPECT_LE(std::fabs(b->_randDirection.x), 0.01f);
        b->FireMinigun(1, Vector3::forward(), false);
        EXPECT_GE(b->_randDirection.y, 0.03f);  // the minigun's stream climbs
        EXPECT_LE(b->_randDirection.y, 0.055f);
    }
    // The bullet's forward axis follows the aim; an enemy shot keeps damage and start.
    b->Fire(9, Vector3::right(), true);
    EXPECT_GT(Vector3::Dot(go->transform()->forward(), Vector3::right()), 0.999f);
    EXPECT_TRUE(b->_feverBullet);
    b->FireEnemyForward(Vector3::back());
    EXPECT_TRUE(b->_enemyBullet);
    // FireEnemyForward takes a direction and no damage, so the 9 from the preceding Fire is still
    // in place.
    EXPECT_EQ(b->damage, 9);
    EXPECT_LT(b->_randDirection.z, -0.99f);
}

}  // namespace
