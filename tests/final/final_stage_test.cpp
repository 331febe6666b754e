// The final stage: the target line (order, opening, dying or bursting by level, the skin), the
// enemy waves (formation, groups of three, the win when the last one falls), the run-to-finish
// volume and the enemy-clear finisher, on small scenes built in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyController.h"
#include "final/FinalCollider.h"
#include "final/FinalManager.h"
#include "final/FinalTargetController.h"
#include "final/LevelFinisher.h"
#include "final/stopFinal.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Enemy::EnemyController;
using Tolvane::Final::FinalManager;
using Tolvane::Final::FinalTargetController;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
namespace Keys = Tolvane::Keys;

namespace {

struct StillEnemy : Tolvane::Enemy::AbstractEnemy {
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
    void OnHit(int, Vector3) override {}
};

// Gives each test its own world, in-memory store, UI, board and kinematic player, then drives them
// frame by frame. Tests must finish wiring an object before the first Frame() that is meant to see
// it, and destroy a line before building another in the same test.
class FinalStageTest : public ::testing::Test {
public:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        // Level 7 is not divisible by three, so dummies fall whole and raise the board's count
        // unless a test writes another level.
        store->SetInt(Keys::Level, 7);
        Remote().Clear();
        World::SetCurrent(&world);
        MachineOutput::SetEnabled(false);
        ui = GameObject::Create("UI", &world)->AddComponent<UIManager>();
        board = GameObject::Create("Board", &world)->AddComponent<LeaderBoard>();
        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        auto* body = go->AddComponent<Rigidbody>();
        // Kinematic and without gravity, the player is not pulled down by physics, so the z
        // positions the tests give him can be relied on.
        body->isKinematic = true;
        body->useGravity = false;
        go->AddComponent<BoxCollider>()->size = {0.8f, 1.8f, 0.8f};
        player = go->AddComponent<PlayerController>();
    }
    void TearDown() override {
        // The current store is a raw pointer into a fixture member, so it is dropped here, before
        // that member is destroyed.
        SetCurrentStore(nullptr);
        // Remote values are set outside the fixture, so a count or speed set by one test would
        // otherwise leak into the next.
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void Frames(float seconds) {
        // Adding 0.5 rounds to the nearest frame, which keeps a product that lands just under a
        // whole number from losing one: 0.1 s gives 6 frames and 1.6 s gives 96.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }

    // A line of `n` dummies with the given health, nearest last in hierarchy order, each with one
    // visible part and a broken version of two loose pieces.
    FinalManager* Line(std::vector<int> health) {
        GameObject* root = GameObject::Create("Line", &world);
        root->transform()->SetPosition({0, 0, 20});
        line = root->AddComponent<FinalManager>();
        // Dummies has to be created and parented before Spare: the first test expects child 0 of
        // the line to stay active and child 1 to be switched off.
        GameObject* dummies = GameObject::Create("Dummies", &world);
        dummies->transform()->SetParent(root->transform(), false);
        GameObject* spare = GameObject::Create("Spare", &world);
        spare->transform()->SetParent(root->transform(), false);
        for (size_t k = 0; k < health.size(); ++k) {
            GameObject* d = GameObject::Create("Dummy", &world);
            d->tag = "FinalKukla";
            d->transform()->SetParent(dummies->transform(), false);
            // With the line's root at z 20, dummy k stands at world z 30 - 3k: 30, 27 and 24 for
            // three of them, so the last one is nearest to a player at z 0.
            d->transform()->SetLocalPosition({0, 0, 10.0f - 3.0f * static_cast<float>(k)});
            d->AddComponent<BoxCollider>();
            auto* t = d->AddComponent<FinalTargetController>();
            t->_targetFireableManager = line;
            t->_xCount = health[k];
            GameObject* part = GameObject::Create("Part", &world);
            part->transform()->SetParent(d->transform(), false);
            t->_meshes.emplace_back(part->AddComponent<MeshRenderer>());
            GameObject* broken = GameObject::Create("Broken", &world);
            broken->transform()->SetParent(d->transform(), false);
            for (int p = 0; p < 2; ++p) {
                GameObject* piece = GameObject::Create("Piece", &world);
                piece->transform()->SetParent(broken->transform(), false);
                piece->AddComponent<MeshRenderer>();
                piece->AddComponent<BoxCollider>();
                auto* rb = piece->AddComponent<Rigidbody>();
                // The pieces start frozen, so the burst test can tell a burst by both flags having
                // flipped.
                rb->isKinematic = true;
                rb->useGravity = false;
            }
            t->_breakTarget = broken;
            // These are plain pointers to components owned by the world, and they dangle once the
            // line is destroyed.
            dummyList.push_back(t);
        }
        return line;
    }

    // The world is declared before the loop because the loop is built from a reference to it, and
    // members are destroyed in reverse order.
    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    LeaderBoard* board = nullptr;
    PlayerController* player = nullptr;
    FinalManager* line = nullptr;
    std::vector<FinalTargetController*> dummyList;
};

// ---- the target line ----

TEST_F(FinalStageTest, TheLineOpensFromItsLastDummyAndEachDeathStandsUpTheNext) {
    Line({4, 4, 4});
    Frame();
    ASSERT_EQ(line->_targetControllerList.size(), 3u);
    EXPECT_TRUE(line->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(line->transform()->GetChild(1)->gameObject()->activeSelf());
    for (auto* d : dummyList) EXPECT_FALSE(d->_meshes[0]->enabled()) << "hidden until its turn";

    // Opening the line picks index 2, the dummy at z 24, and makes it the one that can be shot.
    line->AdjustFireableTarget();
    EXPECT_EQ(line->_currentFinalTarget.get(), dummyList[2]);
    EXPECT_TRUE(dummyList[2]->_fireable);

    // A hit of 4 equals the full health, so one call kills. No frame runs before the checks, which
    // means the handover to the next dummy has to happen inside OnHit itself.
    dummyList[2]->OnHit(4);
    EXPECT_TRUE(dummyList[2]->dead);
    EXPECT_EQ(line->_currentFinalTarget.get(), dummyList[1]) << "the next one up the line";
    EXPECT_TRUE(dummyList[1]->_fireable);
    EXPECT_TRUE(dummyList[1]->_meshes[0]->enabled());
    EXPECT_FALSE(dummyList[0]->_fireable);
    EXPECT_EQ(ui->bossKilledForCoin, 0);

    dummyList[1]->OnHit(4);
    dummyList[0]->OnHit(4);
    EXPECT_FALSE(line->_currentFinalTarget) << "an empty line has no target";
    // Three deaths at level 7 raise the count by one each.
    EXPECT_EQ(board->listUpNum, 3);
}

TEST_F(FinalStageTest, ADummyDiesOnTheHitThatTakesItsHealthToZero) {
    Line({10});
    Frame();
    line->AdjustFireableTarget();
    FinalTargetController* d = dummyList[0];
    // Two hits of 4 leave 10 - 4 - 4 = 2. The third asks for more than is left, so death must not
    // depend on health landing exactly on zero.
    d->OnHit(4);
    d->OnHit(4);
    EXPECT_FALSE(d->dead);
    EXPECT_EQ(d->_health, 2);
    d->OnHit(4);
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(board->listUpNum, 1);
}

TEST_F(FinalStageTest, OnLevelsDivisibleByThreeADummyBurstsAndTheClimbIsNotRaised) {
    struct Row {
        int level;
        bool bursts;
    };
    // 6 and 9 divide by three and burst; 7 and 1 do not, and 1 also covers the lowest level.
    for (const Row row : {Row{6, true}, Row{7, false}, Row{9, true}, Row{1, false}}) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        store->SetInt(Keys::Level, row.level);
        dummyList.clear();
        // The board is built once per test and shared by the rows, so the count is reset for each.
        board->listUpNum = 0;
        Line({2});
        dummyList[0]->_fireable = true;  // the nearest dummy stands from the start
        Frame();
        FinalTargetController* d = dummyList[0];
        EXPECT_FALSE(d->_breakTarget->activeSelf()) << "the broken version waits hidden";
        EXPECT_EQ(d->_breakTarget->transform()->parent(), nullptr) << "it stays where the dummy stood";
        line->AdjustFireableTarget();
        d->OnHit(2);
        EXPECT_TRUE(d->dead);
        EXPECT_EQ(board->listUpNum, row.bursts ? 0 : 1);
        EXPECT_EQ(d->_breakTarget->activeSelf(), row.bursts);
        std::vector<Rigidbody*> pieces;
        // The second argument includes inactive objects. Without it the rows that do not burst
        // would find no pieces, because their broken version is still switched off, and the loop
        // would check nothing.
        d->_breakTarget->GetComponentsInChildren(pieces, true);
        for (Rigidbody* piece : pieces) {
            EXPECT_EQ(piece->isKinematic, !row.bursts);
            EXPECT_EQ(piece->useGravity, row.bursts);
        }
        EXPECT_EQ(d->_meshes[0]->enabled(), !row.bursts) << "a burst dummy vanishes into its pieces";
        Destroy(line->gameObject());
        // The broken version was detached from the dummy, so destroying the line does not reach it
        // and it needs its own call.
        Destroy(d->_breakTarget.get());
        Frame();
    }
}

TEST_F(FinalStageTest, TheSavedDummySkinPicksOneOfFiveTexturesAndAnOutOfRangeOneIsReset) {
    struct Row {
        int saved;
        int used;
    };
    // 4 is the last valid index. 7 and -1 fall outside on either side and both come back as 0.
    for (const Row row : {Row{0, 0}, Row{3, 3}, Row{4, 4}, Row{7, 0}, Row{-1, 0}}) {
        SCOPED_TRACE("kuklaMaterial " + std::to_string(row.saved));
        store->SetInt(Keys::KuklaMaterial, row.saved);
        dummyList.clear();
        Line({5});
        Frame();
        // The saved value itself must be rewritten, not just ignored while picking the skin.
        EXPECT_EQ(store->GetInt(Keys::KuklaMaterial), row.used);
        auto skin = Material::Load(FinalManager::SkinResource(row.used));
        // Without this check two missing textures would compare equal and the row would pass with
        // no skin at all.
        ASSERT_TRUE(skin && skin->mainTexture);
        EXPECT_EQ(dummyList[0]->_meshes[0]->sharedMaterial->mainTexture, skin->mainTexture);
        Destroy(line->gameObject());
        Frame();
    }
}

TEST_F(FinalStageTest, TheSoldierWinsOncePastTheStandingDummyOrAtOnceOnAnEmptyLine) {
    // No shot is fired here, and 1000 health keeps the dummy standing, so the win has to come from
    // the soldier's position.
    Line({1000});
    player->_finalManager = line->gameObject();
    Frame();
    player->PlayButton();
    // Set before NewFinishEvent, because the test needs that call to put the player into the
    // final.
    player->WeaponItemLevel = 2;  // strong enough for the final
    player->NewFinishEvent();
    ASSERT_TRUE(player->final);
    Frame();
    EXPECT_TRUE(player->gameOn) << "the dummy stands ahead of him";
    player->transform()->SetPosition({0, 0, 31});  // past the dummy at z 30
    Frame();
    EXPECT_FALSE(player->gameOn);

    // A line without dummies: the final is won the frame it starts.
    Destroy(line->gameObject());
    Frame();
    // The first win switched the game off, so it is turned back on by hand, and he returns to z 0
    // so that his position cannot explain the second win.
    player->gameOn = true;
    player->transform()->SetPosition({0, 0, 0});
    auto* empty = GameObject::Create("Empty", &world)->AddComponent<FinalManager>();
    player->_finalManager = empty->gameObject();
    Frame();
    empty->AdjustFireableTarget();
    EXPECT_FALSE(empty->_currentFinalTarget);
    Frame();
    EXPECT_FALSE(player->gameOn);
}

// ---- the enemy waves ----

class WavesTest : public FinalStageTest {
public:
    // Builds the stop while its object is inactive, so the depth marker, gather points, template
    // and speed are in place when it is switched on. The count goes into Remote first for the same
    // reason: the formation is already laid out when this returns, before any frame has run.
    stopFinal* Stop(int count) {
        Remote().Set(Tolvane::Tuning::FinalAdamSayisi, count);
        tpl = GameObject::Create("EnemyTemplate", &world);
        tpl->AddComponent<EnemyController>();
        tpl->SetActive(false);  // a template: its copies are made active below
        GameObject* go = GameObject::Create("Stop", &world);
        go->SetActive(false);
        auto* s = go->AddComponent<stopFinal>();
        GameObject* depth = GameObject::Create("Depth", &world);
        depth->transform()->SetParent(go->transform(), false);
        depth->transform()->SetLocalPosition({0, 0, 30});
        s->ZPosTransform = depth->transform();
        for (float x : {-3.0f, 0.0f, 3.0f}) {
            GameObject* place = GameObject::Create("Gather", &world);
            place->transform()->SetParent(go->transform(), false);
            place->transform()->SetLocalPosition({x, 0, 20});
            s->enemyStartMovePos.emplace_back(place);
        }
        s->dummy = tpl;
        s->enemySpeed = 2.0f;
        go->SetActive(true);
        return s;
    }
    GameObject* tpl = nullptr;
};

TEST_F(WavesTest, FiveFinalEnemiesStandInTwoColumnsAndGoInGroupsOfThreeThenTwo) {
    stopFinal* s = Stop(5);
    // Slot i takes x -6.15 when even and 0.45 when odd, and z 30 + 3 * (i / 2) counted from the
    // depth marker. Slot 4 is therefore alone in the third row, at z 36.
    const std::vector<Vector3> want = {{-6.15f, -3, 30}, {0.45f, -3, 30}, {-6.15f, -3, 33}, {0.45f, -3, 33},
                                       {-6.15f, -3, 36}};
    ASSERT_EQ(s->posList.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(s->posList[i], want[i]) << i;
    for (auto& t : s->enemyStartMovePos) t->SetActive(true);
    // This has to come before the frame, since the enemies are in the list once that frame has
    // run.
    tpl->SetActive(true);
    Frame();
    ASSERT_EQ(s->finalEnemies.size(), 5u);
    std::vector<EnemyController*> enemies;
    for (auto& e : s->finalEnemies) enemies.push_back(e->GetComponent<EnemyController>());
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_TRUE(enemies[i]->stopFinalEnemy && enemies[i]->_finalEnemy && enemies[i]->finalMode);
        EXPECT_EQ(enemies[i]->transform()->localPosition(), want[i]);
    }

    // The routine belongs to the stop but runs on the player. The checks that follow fall at about
    // 0.1, 1.7, 3.3 and 5.3 s after this start, each a little after the step it looks for.
    player->StartRoutine(s->sendEnemy());
    Frames(0.1f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(enemies[i]->_localMoved) << "first group gathers";
    for (int i = 3; i < 5; ++i) EXPECT_FALSE(enemies[i]->_localMoved) << "second group waits";
    for (auto* e : enemies) EXPECT_FALSE(e->_finalMove);
    Frames(1.6f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(enemies[i]->_finalMove && enemies[i]->canDie) << "released after 1.6 s";
        // The stop's speed is 2, so the bounds are 20 percent either side of it; the test holds
        // the range and not one exact value.
        EXPECT_GE(enemies[i]->_finalMoveSpeed, 1.6f);
        EXPECT_LE(enemies[i]->_finalMoveSpeed, 2.4f);
    }
    // At 1.7 s the second group has begun to gather, so its start follows the first group's
    // release, but its own wait is still running.
    for (int i = 3; i < 5; ++i) EXPECT_TRUE(enemies[i]->_localMoved && !enemies[i]->_finalMove);
    Frames(1.6f);
    for (int i = 3; i < 5; ++i) EXPECT_TRUE(enemies[i]->_finalMove);
    Frames(2.0f);
    EXPECT_TRUE(s->calledOnce);
}

TEST_F(WavesTest, TheLastFinalEnemyToFallStartsTheSoldiersWin) {
    stopFinal* s = Stop(2);
    Frame();
    ASSERT_EQ(s->finalEnemies.size(), 2u);
    player->PlayButton();
    // Entries are taken off the list directly and no enemy is killed, so this checks that the win
    // depends on what the list holds.
    s->finalEnemies.pop_back();
    s->checkWin();
    Frames(0.5f);
    EXPECT_TRUE(player->fireable) << "one enemy left: no win";
    s->finalEnemies.clear();
    s->checkWin();
    Frames(0.5f);
    EXPECT_FALSE(player->fireable) << "the win sequence holds the fire";
    // The result is not expected at once: it is looked for 2.5 s after the winning check, once the
    // sequence has had time to play.
    Frames(2.0f);
    EXPECT_TRUE(ui->resultShown());
}

// ---- the run to the finish and the enemy-clear finisher ----

TEST_F(FinalStageTest, TheRunStartsOnceEveryEnemyInTheVolumeIsDownOrBehind) {
    // An easily recognised speed, read back at the end as the player's forward speed.
    Remote().Set(Tolvane::Tuning::RunToFinalSpeed, 10.0);
    GameObject* vol = GameObject::Create("RunVolume", &world);
    vol->layer = 13;
    vol->transform()->SetPosition({0, 0, 60});  // stretched: z 10 to 110, ahead of the soldier
    vol->AddComponent<BoxCollider>()->isTrigger = true;
    auto* run = vol->AddComponent<FinalCollider>();
    std::vector<StillEnemy*> enemies;
    for (float z : {15.0f, 25.0f}) {
        GameObject* e = GameObject::Create("Enemy", &world);
        e->transform()->SetPosition({0, 0, z});
        e->AddComponent<BoxCollider>();
        enemies.push_back(e->AddComponent<StillEnemy>());
    }
    Frame();
    // The box keeps its unit size; the reach comes from the scale. A z scale of 100 around z 60
    // covers 10 to 110, which takes in the enemies at 15 and 25 but not the player at 0.
    EXPECT_EQ(vol->GetComponent<BoxCollider>()->size, Vector3(1, 1, 1));
    Frames(0.3f);
    EXPECT_FLOAT_EQ(vol->transform()->localScale().z, 100.0f) << "the volume stretches far ahead";
    ASSERT_EQ(run->enemies.size(), 2u);

    player->PlayButton();
    EXPECT_FALSE(run->_finalTrigger);
    // One metre inside the near edge at z 10 and still short of the first enemy at 15, so entering
    // the volume and passing an enemy are tested apart.
    player->transform()->SetPosition({0, 0, 11});
    Frame();
    EXPECT_TRUE(run->_finalTrigger) << "the soldier ran into the volume";
    // Twelve frames at this spot must remove nobody, so being in the volume is not enough to clear
    // an enemy.
    Frames(0.2f);
    EXPECT_EQ(run->enemies.size(), 2u) << "both enemies still ahead";
    EXPECT_FALSE(player->_finalFinishEnemies);
    enemies[0]->GetComponent<BoxCollider>()->SetEnabled(false);  // the first is down
    player->transform()->SetPosition({0, 0, 26});                // the second is behind
    Frame();
    // Both enemies already qualify in this frame, yet one stays on the list until the next, so the
    // run starts a frame later than the last enemy is cleared.
    EXPECT_EQ(run->enemies.size(), 1u) << "one removal per frame";
    Frame();
    EXPECT_TRUE(run->enemies.empty());
    EXPECT_TRUE(player->_finalFinishEnemies);
    EXPECT_FLOAT_EQ(player->_forwardSpeed, 10.0f);
    EXPECT_TRUE(run->calledOnce);
}

TEST_F(FinalStageTest, TheFinisherWinsOnceNoEnemyIsLeftAhead) {
    GameObject* e = GameObject::Create("Enemy", &world);
    e->transform()->SetPosition({0, 0, 10});
    auto* box = e->AddComponent<BoxCollider>();
    e->AddComponent<StillEnemy>();
    auto* finisher = GameObject::Create("Finisher", &world)->AddComponent<LevelFinisher>();
    finisher->player = player->transform();
    Frame();
    player->PlayButton();
    // The enemy at z 10 is ahead of the player at z 0, and twelve frames must pass without a win.
    Frames(0.2f);
    EXPECT_TRUE(player->gameOn);
    EXPECT_FALSE(ui->resultShown());
    // The enemy object stays where it is; switching off its collider is enough for it to stop
    // counting.
    box->SetEnabled(false);
    Frame();
    EXPECT_FALSE(player->gameOn);
    // Here the result is up within the same frame, unlike the wave win, which runs its sequence
    // first.
    EXPECT_TRUE(ui->resultShown());
    EXPECT_FALSE(finisher->enabled()) << "once per scene";
}

}  // namespace
