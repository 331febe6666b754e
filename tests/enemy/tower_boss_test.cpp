// Scout towers: the charge hit blows the tower (the first barrel goes off, the others vanish, the
// pieces fly, the scout falls), a tower blown early never fires, the 8 m spotting and the aim
// at ground level. The boss: the strike inside and outside 4.3 m and during fever, death.
// BossControllerRemote: the variant by "hardFail".
#include "barrier/Barrel.h"
#include "boot/tuning_keys.h"
#include "enemy/BossController.h"
#include "enemy/BossControllerRemote.h"
#include "enemy/ScoutTowerController.h"
#include "enemy/kill_kinds.h"
#include "enemy_kinds_fixture.h"

using namespace eng;
using Tolvane::Enemy::BossController;
using Tolvane::Enemy::BossControllerRemote;
using Tolvane::Enemy::KillKind;
using Tolvane::Enemy::ScoutTowerController;

namespace {

// Checks the scout tower and the boss, built from the shared enemy body, by calling their hit and
// strike methods directly or by moving the soldier to a set distance and stepping frames.
// TowerTest puts the scout under a tower with a whole and a broken model, a loose piece and
// barrels that count detonations in place of exploding. Outcomes are read from the controllers'
// flags, the soldier's gameOn and the kill counters. The last test checks which of two child
// objects a remote setting leaves active.
struct CountingBarrel : Tolvane::Barrier::Barrel {
    void Detonate() override { ++detonations; }
    int detonations = 0;
};

class TowerTest : public enemy_kinds::KindsTest {
protected:
    struct Tower {
        ScoutTowerController* t;
        enemy_kinds::BodyParts scout;
        GameObject* normal;
        GameObject* broken;
        Rigidbody* piece;
        std::vector<CountingBarrel*> barrels;
    };
    // Assembles the tower while it is inactive, fills the controller's fields, then wakes it and
    // runs one frame. The order of _bombBarrel matters: its first entry is the barrel expected to
    // go off.
    Tower Make(int barrels = 2) {
        Tower w;
        w.scout = Body({0, 3.3f, 40}, Controller({}, {"FirePos", "Die"}));
        GameObject* root = GameObject::Create("Tower", &world);
        root->SetActive(false);
        root->transform()->SetPosition({0, 0, 40});
        root->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        root->tag = "BombTower";
        root->AddComponent<BoxCollider>();
        w.t = root->AddComponent<ScoutTowerController>();
        // `true` keeps the world position, so the scout placed at a height of 3.3 m stays there.
        w.scout.root->transform()->SetParent(root->transform(), true);
        w.normal = Child(root, "Normal");
        w.broken = Child(root, "Broken");
        w.broken->SetActive(false);
        GameObject* plank = Child(w.broken, "Plank", {0, 2, 0});
        plank->AddComponent<BoxCollider>();
        w.piece = plank->AddComponent<Rigidbody>();
        w.piece->isKinematic = true;
        w.piece->useGravity = false;
        for (int i = 0; i < barrels; ++i) {
            GameObject* b = Child(root, "Barrel", {1.5f - 3.0f * i, 0, 0});
            w.barrels.push_back(b->AddComponent<CountingBarrel>());
            w.t->_bombBarrel.emplace_back(w.barrels.back());
        }
        // The tower is turned by 180 degrees, so this local point is world (-1.6, -3.3, 41.4). The
        // drop of 3.3 m equals the height at which the scout stands.
        GameObject* landing = Child(root, "Landing", {1.6f, -3.3f, -1.4f});
        w.t->_mainBone = w.scout.hips;
        w.t->_anim = w.scout.anim;
        w.t->_enemyFireParticle = w.scout.flash;
        w.t->_normalKule = w.normal;
        w.t->_parcalanmisKule = w.broken;
        w.t->_meshCollider = w.scout.hull;
        w.t->_diePositon = landing->transform();
        // His parent is still inactive, so he does not wake yet; activating the root wakes both
        // with their fields set.
        w.scout.root->SetActive(true);
        root->SetActive(true);
        Frame();
        return w;
    }
};

TEST_F(TowerTest, AChargeHitBlowsTheTowerTheFirstBarrelAndThrowsTheScoutDown) {
    Tower w = Make(3);
    PlayerAt(0);
    w.t->OnHit();
    EXPECT_TRUE(w.t->_died);
    EXPECT_FALSE(w.t->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(w.normal->activeSelf());
    EXPECT_TRUE(w.broken->activeSelf());
    EXPECT_FALSE(w.piece->isKinematic);
    EXPECT_TRUE(w.piece->useGravity);
    EXPECT_EQ(w.barrels[0]->detonations, 1);
    for (size_t i = 1; i < w.barrels.size(); ++i) {
        EXPECT_EQ(w.barrels[i]->detonations, 0);
        EXPECT_FALSE(w.barrels[i]->gameObject()->activeSelf());
    }
    EXPECT_EQ(Kills(KillKind::Tower), 1);
    // The scout's fall: a jump of 1 s to the landing point, then his ragdoll.
    EXPECT_TRUE(w.scout.hipsBody->isKinematic);
    // 72 frames cover the 1 s jump with some to spare. The tower's own transform makes the move,
    // so the position checks read w.t and not the scout.
    Seconds(1.2f);
    EXPECT_NEAR(w.t->transform()->position().x, -1.6f, 0.05f);
    EXPECT_NEAR(w.t->transform()->position().y, -3.3f, 0.05f);
    EXPECT_FALSE(w.scout.hipsBody->isKinematic);
    EXPECT_FALSE(w.scout.anim->enabled());
    w.t->ExploidTower();  // a blown tower blows once
    EXPECT_EQ(w.barrels[0]->detonations, 1);
    EXPECT_EQ(Kills(KillKind::Tower), 1);
}

TEST_F(TowerTest, TheScoutFiresFromEightMetresAtGroundLevelUntilTheSoldierDrawsLevel) {
    struct Row {
        bool blownFirst;
        int shots;
    } rows[] = {{false, 3}, {true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.blownFirst);
        // The row before can leave the soldier at z = 40, level with the scout, so he is moved
        // away before a new tower wakes.
        PlayerAt(0);
        Tower w = Make();
        if (r.blownFirst) w.t->ExploidTower();
        Frames(30);  // the cadence fills while he watches
        PlayerAt(31.5f);  // 8.5 m
        Frames(5);
        EXPECT_FALSE(w.t->_playerWasted);
        const int before = Shots();
        PlayerAt(32.5f);
        // The distance is sqrt(2 x 2 + 7.5 x 7.5) = 7.76 m, inside the 8 m, and he stands to one
        // side so that the turn shows in the aim.
        player->transform()->SetPosition({2.0f, 0, 32.5f});
        Frame();
        EXPECT_EQ(w.t->_playerWasted, !r.blownFirst);
        std::vector<int> at;  // frames of the shots after he spotted the soldier
        // The limit of 70 frames ends the loop for the blown tower, which has to stay at no shots.
        for (int f = 1; f <= 70 && Shots() - before < 3; ++f) {
            const int n = Shots();
            Frame();
            if (Shots() > n) at.push_back(f);
        }
        EXPECT_EQ(Shots() - before, r.shots);
        if (r.shots) { EXPECT_EQ(at, (std::vector<int>{1, 21, 41})); }  // the first at once, then every 20 frames
        if (!r.blownFirst) {
            // He turned the tower to the soldier's feet: the tower stays upright.
            const Vector3 f = w.t->transform()->forward();
            EXPECT_NEAR(f.y, 0.0f, 1e-4f);
            // Aiming straight at him gives 2 / 7.76 = 0.26.
            EXPECT_GT(f.x, 0.1f);
            player->transform()->SetPosition({2.0f, 0, 40.0f});  // level with him
            // One frame more than the 20 between shots, so a scout still firing would add one.
            Frames(21);
            EXPECT_TRUE(w.t->_died);
            EXPECT_EQ(Shots() - before, r.shots);
        }
        // Switched off so that this tower does not fire into the next row's count.
        w.t->gameObject()->SetActive(false);
    }
}

class BossTest : public enemy_kinds::KindsTest {
protected:
    BossController* Boss() {
        enemy_kinds::BodyParts b = Body({0, 0, 40}, Controller({}, {"Hit", "Win", "Death"}, {"BossHit"}));
        auto* e = b.root->AddComponent<BossController>();
        e->_anim = b.anim;
        e->_healthUI = b.bar;
        e->_healthText = b.text;
        e->coll = b.hull;
        b.root->SetActive(true);
        Frame();
        return e;
    }
};

// The diagonal rows show that the straight distance counts: 3.1 m is within 4.3 on either axis,
// yet at 4.38 m in all the strike misses. Fever protects the soldier even at 2 m.
TEST_F(BossTest, AStrikeWithinReachFailsTheLevelUnlessTheSoldierIsInFever) {
    struct Row {
        float dx, dz;
        bool fever;
        bool fails;
    } rows[] = {
        {0, -4.2f, false, true},
        {3.0f, -3.0f, false, true},  // 4.24 m
        {0, -4.4f, false, false},
        {3.1f, -3.1f, false, false},  // 4.38 m
        {0, -2.0f, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.dx) + " " + std::to_string(r.dz));
        BossController* boss = Boss();
        // Set again for each row, because a strike that lands switches it off.
        player->gameOn = true;
        player->fearOn = r.fever;
        player->transform()->SetPosition({r.dx, 0, 40 + r.dz});
        boss->HitPlayerControl();
        EXPECT_EQ(!player->gameOn, r.fails);
        player->fearOn = false;
        boss->gameObject()->SetActive(false);
    }
}

// The 12 m are measured over both axes: sqrt(25 + 121) = 12.08 is outside and sqrt(25 + 100) =
// 11.18 inside. Health goes from 10 to 6 to 0, and a hit on the dead boss must not count a second
// kill.
TEST_F(BossTest, HeFacesTheSoldierWithinTwelveMetresAndFallsToHisHealth) {
    BossController* boss = Boss();
    EXPECT_EQ(boss->_health, 10);
    player->transform()->SetPosition({5, 0, 29});  // 12.1 m
    Frame();
    EXPECT_NEAR(boss->transform()->forward().z, -1.0f, 1e-3f);
    player->transform()->SetPosition({5, 0, 30});  // 11.2 m: he turns to him
    Frame();
    // Facing him fully gives 5 / 11.18 = 0.45, and one frame has to bring more than 0.3.
    EXPECT_GT(boss->transform()->forward().x, 0.3f);
    boss->OnHit(4, {0, 0, 1});
    EXPECT_FALSE(boss->_died);
    boss->OnHit(6, {0, 0, 1});
    EXPECT_TRUE(boss->_died);
    EXPECT_FALSE(boss->coll->enabled());
    EXPECT_EQ(board->manKilledAmount, 1);
    EXPECT_EQ(Kills(KillKind::Boss), 1);
    boss->OnHit(6, {0, 0, 1});
    EXPECT_EQ(board->manKilledAmount, 1);
}

// An unset value and 1 keep the boss, while both 2 and -1 pick the normal variant, so the choice
// is not a plain comparison with a limit.
TEST_F(BossTest, HardFailPicksTheBossOrTheNormalVariant) {
    struct Row {
        int hardFail;  // 0: not set
        bool boss;
    } rows[] = {{0, true}, {1, true}, {2, false}, {0 - 1, false}};
    for (const Row& r : rows) {
        Remote().Clear();
        if (r.hardFail) Remote().Set(Tolvane::Tuning::HardFail, r.hardFail);
        GameObject* root = GameObject::Create("Section", &world);
        // Inactive until both variants are assigned, since the choice is made on activation; the
        // checks follow without a frame in between.
        root->SetActive(false);
        auto* pick = root->AddComponent<BossControllerRemote>();
        GameObject* bossMode = Child(root, "Boss");
        GameObject* normalMode = Child(root, "Normal");
        pick->_bossMode = bossMode;
        pick->_normalMode = normalMode;
        root->SetActive(true);
        EXPECT_EQ(bossMode->activeSelf(), r.boss) << r.hardFail;
        EXPECT_EQ(normalMode->activeSelf(), !r.boss) << r.hardFail;
    }
}

}  // namespace
