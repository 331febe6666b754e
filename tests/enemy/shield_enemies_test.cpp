// Shield enemies: the standing kind's shield drop at a fifth of his health and his bursts
// (101-frame phases, a shot every 20 frames, in front or behind within 30 m); the patrolling
// kind's split health, his approach cycle and his shield taking hits only while closed.
#include "enemy/ShieldControl.h"
#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"
#include "enemy/kill_kinds.h"
#include "enemy_kinds_fixture.h"

using namespace eng;
using Tolvane::Enemy::KillKind;
using Tolvane::Enemy::ShieldControl;
using Tolvane::Enemy::ShieldEnemyController;
using Tolvane::Enemy::ShieldPatrolEnemyController;

namespace {

class ShieldTest : public enemy_kinds::KindsTest {
protected:
    struct Shielded {
        enemy_kinds::BodyParts body;
        GameObject* shield = nullptr;
        Rigidbody* shieldBody = nullptr;
        ShieldControl* control = nullptr;
        GameObject* whole = nullptr;   // the shield as carried
        GameObject* broken = nullptr;  // and in pieces
    };

    template <class C>
    Shielded Build(C*& out, Vector3 at = {0, 0, 10}) {
        Shielded s;
        s.body = Body(at, Controller({"Fire", "ShieldOpen", "Run"}, {"APose"}));
        out = s.body.root->AddComponent<C>();
        s.shield = Child(s.body.hips, "Shield", {0, 0.2f, 0.4f});
        s.shield->tag = "Kalkan";
        s.shieldBody = s.shield->AddComponent<Rigidbody>();
        s.shield->AddComponent<BoxCollider>()->size = {0.6f, 1.1f, 0.05f};
        s.control = s.shield->AddComponent<ShieldControl>();
        s.whole = Child(s.shield, "Whole");
        s.broken = Child(s.shield, "Broken");
        s.broken->SetActive(false);
        s.control->_wholeShield = s.whole;
        s.control->_brokenShield = s.broken;
        out->_mainBone = s.body.hips;
        out->_anim = s.body.anim;
        out->_dummyColl = s.body.foot;
        out->_meshColider = s.body.hull;
        out->_enemyWeapon = s.body.weapon;
        out->_enemyFireParticle = s.body.flash;
        out->_healthUI = s.body.bar;
        out->_healthText = s.body.text;
        out->_enemyShield = s.shield;
        s.body.root->SetActive(true);
        Frame();  // Start
        return s;
    }
};

TEST_F(ShieldTest, StandingKindThrowsTheShieldAtAFifthOfHisHealth) {
    // Health 10: the shield goes once a hit leaves 2 or less; a killing hit throws it too.
    struct Row {
        std::vector<int> hits;
        int health;
        bool thrown, dead;
    } rows[] = {
        {{7}, 3, false, false},
        {{8}, 2, true, false},
        {{3, 3, 3}, 1, true, false},
        {{10}, 0, true, true},
    };
    for (const Row& r : rows) {
        ShieldEnemyController* e = nullptr;
        Shielded s = Build(e);
        ASSERT_EQ(e->_health, 10);
        for (int d : r.hits) e->OnHit(d, {0, 0, 1});
        SCOPED_TRACE(r.hits.size());
        EXPECT_EQ(e->_health, r.health);
        EXPECT_EQ(s.shield->transform()->parent() == nullptr, r.thrown);
        EXPECT_EQ(!s.shieldBody->isKinematic, r.thrown);
        EXPECT_EQ(e->died, r.dead);
        EXPECT_FALSE(s.control->BreakShield);  // the standing kind's shield keeps taking hits
        EXPECT_TRUE(s.whole->activeSelf());     // and he drops it whole
        EXPECT_FALSE(s.broken->activeSelf());
        EXPECT_EQ(std::count_if(e->_ragdollBodies.begin(), e->_ragdollBodies.end(),
                                [&](auto& b) { return b.get() == s.shieldBody; }), 0);
        EXPECT_EQ(e->_healthText->text, std::to_string(r.health));
        s.body.root->SetActive(false);
    }
    EXPECT_EQ(Kills(KillKind::Shield), 1);
}

TEST_F(ShieldTest, StandingKindFiresSixShotBurstsEveryOtherPhaseWithinThirtyMetres) {
    struct Row {
        float playerZ;
        int afterFirstPhase, afterBurst, afterRest;
    } rows[] = {
        {-15, 1, 6, 6},  // 25 m ahead of the soldier
        {35, 1, 6, 6},   // the soldier passed him 25 m ago: he still fires, along his facing
        {-21, 0, 0, 0},  // 31 m: out of range
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.playerZ);
        ShieldEnemyController* e = nullptr;
        Shielded s = Build(e);
        pool->gameObject()->SetActive(false);
        pool->gameObject()->SetActive(true);
        PlayerAt(r.playerZ);
        const int before = Shots();
        Frames(100);  // the Start frame was the first: phase ends on the 101st
        EXPECT_EQ(Shots() - before, r.afterFirstPhase);
        Frames(100);
        EXPECT_EQ(Shots() - before, r.afterBurst);
        Frames(101);  // a quiet phase
        EXPECT_EQ(Shots() - before, r.afterRest);
        s.body.root->SetActive(false);
    }
}

TEST_F(ShieldTest, PatrolShieldHasFourFifthsAndTakesHitsOnlyWhileClosed) {
    store->SetInt(Tolvane::Keys::DamageCount, 14);  // health 15: shield 12, body 3
    ShieldPatrolEnemyController* e = nullptr;
    Shielded s = Build(e);
    EXPECT_EQ(e->_shieldHealth, 12);
    EXPECT_EQ(e->_health, 3);
    EXPECT_EQ(e->_healthText->text, "15");

    e->ShieldHit(5, {0, 0, 1});  // closed: only the shield
    EXPECT_EQ(e->_shieldHealth, 7);
    EXPECT_EQ(e->_health, 3);
    EXPECT_EQ(e->_healthText->text, "10");

    e->shieldOpen = true;  // open: a body hit, the label shows the body alone
    e->ShieldHit(1, {0, 0, 1});
    EXPECT_EQ(e->_shieldHealth, 7);
    EXPECT_EQ(e->_health, 2);
    EXPECT_EQ(e->_healthText->text, "2");

    e->shieldOpen = false;
    e->ShieldHit(6, {0, 0, 1});  // one short of broken: still held, still whole
    EXPECT_NE(s.shield->transform()->parent(), nullptr);
    EXPECT_TRUE(s.whole->activeSelf());
    e->ShieldHit(1, {0, 0, 1});  // broken: thrown off in pieces, bullets pass it from now on
    EXPECT_TRUE(s.control->BreakShield);
    EXPECT_TRUE(e->shieldForce);
    EXPECT_EQ(s.shield->transform()->parent(), nullptr);
    EXPECT_FALSE(s.whole->activeSelf());
    EXPECT_TRUE(s.broken->activeSelf());
    EXPECT_FALSE(e->died);

    e->OnHit(2, {1, 0, 0});
    EXPECT_TRUE(e->died);
    EXPECT_EQ(e->_bulletForward, Vector3(1, 0, 0));
    EXPECT_EQ(board->manKilledAmount, 1);
    EXPECT_EQ(Kills(KillKind::ShieldPatrol), 1);
    EXPECT_EQ(uiManager->manKilledForCoin, 0);  // no coins for shield enemies

    // Shot down with his shield still held: it flies off whole.
    ShieldPatrolEnemyController* other = nullptr;
    Shielded t = Build(other, {3, 0, 10});
    other->OnHit(3, {0, 0, 1});
    EXPECT_TRUE(other->died);
    EXPECT_EQ(t.shield->transform()->parent(), nullptr);
    EXPECT_TRUE(t.whole->activeSelf());
    EXPECT_FALSE(t.broken->activeSelf());
}

TEST_F(ShieldTest, PatrolWithATotalUnderFiveStillHasABodyAndAShield) {
    // A fifth of 3 is nothing: he would show "0" and fall to any graze. Each part keeps a point.
    struct Row {
        int damageCount, shield, body;
    } rows[] = {{0, 1, 1}, {2, 1, 1}, {4, 4, 1}, {9, 8, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.damageCount);
        store->SetInt(Tolvane::Keys::DamageCount, r.damageCount);
        ShieldPatrolEnemyController* e = nullptr;
        Shielded s = Build(e);
        EXPECT_EQ(e->_shieldHealth, r.shield);
        EXPECT_EQ(e->_health, r.body);
        EXPECT_EQ(e->_healthText->text, std::to_string(r.shield + r.body));
        e->ShieldHit(1, {0, 0, 1});  // the first hit on a closed shield never reaches the body
        EXPECT_FALSE(e->died);
        s.body.root->SetActive(false);
    }
}

TEST_F(ShieldTest, PatrolAdvancesThreeMetresAndFiresTwicePerCycleFromFortyMetres) {
    ShieldPatrolEnemyController* e = nullptr;
    Shielded s = Build(e, {0, 0, 50});
    player->gameOn = true;
    PlayerAt(9);  // 41 m: waits
    Frames(10);
    EXPECT_FALSE(e->running);
    EXPECT_FALSE(s.body.bar->activeSelf());
    PlayerAt(10);
    Frame();
    EXPECT_TRUE(e->running);
    EXPECT_TRUE(s.body.bar->activeSelf());

    const int before = Shots();
    // Closed for the step (0.25 s + a frame + 1 s), then open for 0.25 + 0.15 s before the shots.
    Seconds(1.0f);
    EXPECT_FALSE(e->shieldOpen);
    Seconds(0.6f);
    EXPECT_TRUE(e->shieldOpen);
    EXPECT_NEAR(s.body.root->transform()->position().z, 47.0f, 0.05f);
    Seconds(0.75f);  // the cycle ends at 2.3 s (and a frame)
    EXPECT_EQ(Shots() - before, 2);
    Seconds(2.3f);
    EXPECT_EQ(Shots() - before, 4);
    EXPECT_NEAR(s.body.root->transform()->position().z, 44.0f, 0.2f);

    e->OnHit(100, {0, 0, 1});
    const float z = s.body.root->transform()->position().z;
    Seconds(2.5f);  // the cycle ends with him
    EXPECT_EQ(Shots() - before, 4);
    EXPECT_NEAR(s.body.root->transform()->position().z, z, 0.01f);
}

}  // namespace
