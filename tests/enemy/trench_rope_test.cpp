// Trench enemies: the lean cycle by Yon (where he leans out, where he hides again, the 1 s
// firing window, the bar only while out) and his end at death; rope enemies: the arrival by
// GelisYonu, the climb before the first shot, the 26-frame cadence and the finishGame win.
#include "enemy/RopeEnemyController.h"
#include "enemy/TrenchEnemyController.h"
#include "enemy/kill_kinds.h"
#include "enemy_kinds_fixture.h"

using namespace eng;
using Tolvane::Enemy::KillKind;
using Tolvane::Enemy::RopeEnemyController;
using Tolvane::Enemy::TrenchEnemyController;
using Yon = TrenchEnemyController::Yon;
using GelisYonu = RopeEnemyController::GelisYonu;

namespace {

class TrenchTest : public enemy_kinds::KindsTest {
protected:
    TrenchEnemyController* Trench(Yon yon, enemy_kinds::BodyParts* parts = nullptr) {
        player->gameOn = false;
        PlayerAt(-60);
        enemy_kinds::BodyParts b = Body({0, 0, 50}, Controller({"DuckRight", "DuckLeft"}, {"APose"}));
        b.root->transform()->SetLocalPosition({1, 0, 50});
        auto* e = b.root->AddComponent<TrenchEnemyController>();
        e->_yon = yon;
        e->leftX = -0.5f;
        e->rightX = 2.2f;
        e->_mainBone = b.hips;
        e->_dummyColl = b.foot;
        e->_enemyWeapon = b.weapon;
        e->_enemyFireParticle = b.flash;
        e->_healthUI = b.bar;
        e->_healthText = b.text;
        b.root->SetActive(true);
        Frame();
        if (parts) *parts = b;
        return e;
    }
};

TEST_F(TrenchTest, LeansOutBySideFiresForASecondAndHidesAgain) {
    // Sampled at the middle of each cycle's firing window and after its return; a cycle is 3.8 s.
    struct Row {
        Yon yon;
        float outX[2];   // where he fires from in the first and the second cycle
        float backX[2];  // where he hides after each
    } rows[] = {
        {Yon::Right, {-0.5f, -0.5f}, {1.0f, 1.0f}},
        {Yon::Left, {2.2f, 2.2f}, {0.7f, 0.7f}},
        {Yon::Double, {-0.5f, 2.2f}, {0.7f, 0.7f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.yon));
        enemy_kinds::BodyParts b;
        TrenchEnemyController* e = Trench(r.yon, &b);
        player->gameOn = true;
        PlayerAt(9);  // 41 m
        Frames(5);
        EXPECT_FALSE(e->started);
        PlayerAt(10);
        Frame();
        ASSERT_TRUE(e->started);
        const int before = Shots("HeawyBullet");
        for (int cycle = 0; cycle < 2; ++cycle) {
            Seconds(1.3f);  // leaning out, not firing yet
            EXPECT_FALSE(e->shoting);
            EXPECT_TRUE(b.bar->activeSelf());
            Seconds(0.7f);  // 2.0 s: the window (1.45 .. 2.45 s) is open
            EXPECT_TRUE(e->shoting);
            EXPECT_NEAR(b.root->transform()->localPosition().x, r.outX[cycle], 0.01f);
            Seconds(1.77f);  // 3.77 s: back in cover, the bar hidden
            EXPECT_FALSE(e->shoting);
            EXPECT_FALSE(b.bar->activeSelf());
            EXPECT_NEAR(b.root->transform()->localPosition().x, r.backX[cycle], 0.02f);
            Seconds(0.03f);
        }
        // One shot per window: the first at once, the next would need 61 frames.
        EXPECT_EQ(Shots("HeawyBullet") - before, 2);
        b.root->SetActive(false);
    }
}

TEST_F(TrenchTest, ADeadTrenchEnemyStopsLeaningAndFiring) {
    enemy_kinds::BodyParts b;
    TrenchEnemyController* e = Trench(Yon::Double, &b);
    player->gameOn = true;
    PlayerAt(20);
    Frame();
    Seconds(1.8f);  // inside the firing window
    ASSERT_TRUE(e->shoting);
    e->OnHit(e->_health, {0, 0, 1});
    EXPECT_TRUE(e->died);
    EXPECT_FALSE(e->shoting);
    EXPECT_FALSE(b.bar->activeSelf());
    EXPECT_FALSE(b.hipsBody->isKinematic);
    EXPECT_EQ(Kills(KillKind::Trench), 1);
    const int shots = Shots("HeawyBullet");
    const float x = b.root->transform()->localPosition().x;
    Seconds(6.0f);
    EXPECT_EQ(Shots("HeawyBullet"), shots);
    EXPECT_FLOAT_EQ(b.root->transform()->localPosition().x, x);
}

class RopeTest : public enemy_kinds::KindsTest {
protected:
    struct Rope {
        RopeEnemyController* e;
        enemy_kinds::BodyParts b;
        GameObject* slider;
        GameObject* rope;
    };
    Rope Make(GelisYonu side, bool finish = false) {
        Rope r;
        player->gameOn = false;
        PlayerAt(-60);
        r.b = Body({0, 0, 50}, Controller({"Fire"}, {"Climb", "APose"}));
        r.e = r.b.root->AddComponent<RopeEnemyController>();
        r.slider = Child(r.b.root, "Slider", {1.5f, 0, 0});
        r.b.hips->transform()->SetParent(r.slider->transform(), false);
        r.rope = Child(r.b.root, "Rope");
        r.e->_gelisYonu = side;
        r.e->finishGame = finish;
        r.e->_mainBone = r.b.hips;
        r.e->_dummyColl = r.b.foot;
        r.e->_enemyWeapon = r.b.weapon;
        r.e->_enemyFireParticle = r.b.flash;
        r.e->_healthUI = r.b.bar;
        r.e->_healthText = r.b.text;
        r.e->_rootObject = r.slider->transform();
        r.e->_hiddenObjectArray = {Ref<GameObject>(r.rope)};
        r.e->_rope = r.rope;
        r.b.root->SetActive(true);
        Frame();
        return r;
    }
    float SliderX(const Rope& r) { return r.slider->transform()->localPosition().x; }
};

TEST_F(RopeTest, ArrivesFromHisSideClimbsAndFiresEveryTwentySixFrames) {
    struct Row {
        GelisYonu side;
        float waitX;
    } rows[] = {{GelisYonu::Sag, 20.0f}, {GelisYonu::Sol, -20.0f}, {GelisYonu::Orta, 1.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.side));
        Rope r = Make(row.side);
        EXPECT_FLOAT_EQ(SliderX(r), row.waitX);
        EXPECT_FALSE(r.rope->activeSelf());
        player->gameOn = true;
        PlayerAt(10);
        Frame();
        EXPECT_TRUE(r.rope->activeSelf());
        const int before = Shots();
        Seconds(1.0f);
        EXPECT_NEAR(SliderX(r), 1.5f + (row.waitX - 1.5f) * 0.5f, 0.2f);  // half way along
        Seconds(1.1f);
        EXPECT_NEAR(SliderX(r), 1.5f, 1e-3f);
        Seconds(1.35f);  // 3.45 s: still climbing
        EXPECT_EQ(Shots() - before, 0);
        int waited = 0;  // the first shot leaves at 3.5 s, at once
        while (Shots() - before == 0 && waited < 10) Frame(), ++waited;
        EXPECT_LT(waited, 10);
        EXPECT_EQ(Shots() - before, 1);
        Frames(25);
        EXPECT_EQ(Shots() - before, 1);
        Frames(1);
        EXPECT_EQ(Shots() - before, 2);
        EXPECT_TRUE(r.b.bar->activeSelf());
        r.b.root->SetActive(false);
    }
}

TEST_F(RopeTest, KillingAFinishGameRopeEnemyWinsTheLevelAtOnce) {
    struct Row {
        bool finish;
        int level;
        bool won, ropeKept;
    } rows[] = {{false, 2, false, true}, {true, 1, true, false}};
    for (const Row& row : rows) {
        store->SetInt(Tolvane::Keys::Level, row.level);
        Rope r = Make(GelisYonu::Sag, row.finish);
        player->gameOn = true;
        PlayerAt(-20);  // far away: he has not started, and still takes the hit
        r.rope->SetActive(true);
        r.e->OnHit(r.e->_health, {0, 0, 1});
        EXPECT_TRUE(r.e->died);
        EXPECT_EQ(player->gameOn, !row.won);
        EXPECT_EQ(uiManager->_status, row.won);
        EXPECT_EQ(r.rope->activeSelf(), row.ropeKept);  // the rope goes with him on level 1
        r.b.root->SetActive(false);
    }
    EXPECT_EQ(Kills(KillKind::Rope), 2);
}

}  // namespace
