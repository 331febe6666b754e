// The scripted runs: the gun-down sprint and the gun's return to the hands, the wall vault with
// and without the sniper fever, the slide under the spikes into the final stage, the bonus
// run's watch over its enemies, the safe shot open (and a bonus level without a safe), and the
// knife kill.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemy/AbstractEnemy.h"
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
namespace Keys = Tolvane::Keys;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// An enemy that only records its hits.
class StubEnemy : public Tolvane::Enemy::AbstractEnemy {
public:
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
            gun->transform()->SetLocalPosition({0, 0.1f * k, 0.2f});
            gun->AddComponent<Animator>();
            p->_weapons.emplace_back(gun->transform());
        }
        GameObject* hip = GameObject::Create("Hip", &world);
        hip->transform()->SetParent(go->transform(), false);
        hip->transform()->SetLocalPosition({0.4f, 0.8f, 0});
        hip->transform()->SetLocalEulerAngles({60, 0, 0});
        p->gunHandParent = hip->transform();
        Frame();
        p->PlayButton();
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
    BoxCollider* Volume(const char* tag, Vector3 at) {
        GameObject* go = GameObject::Create(tag, &world);
        go->tag = tag;
        go->transform()->SetPosition(at);
        auto* b = go->AddComponent<BoxCollider>();
        b->isTrigger = true;
        return b;
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UIManager* ui = nullptr;
    PlayerController* p = nullptr;
    BoxCollider* box = nullptr;
    Tolvane::PlayerCamera::CameraController* cam = nullptr;
};

TEST_F(RunsTest, SprintLowersTheGunsAndTheirReturnPutsThemBackInTheHands) {
    const Vector3 gunAt = p->_weapons[1]->localPosition();
    // Asked for in every frame of a lift in sight.
    for (int k = 0; k < 5; ++k) {
        p->StartRoutine(p->ElevatorRun(true));
        Frame();
    }
    EXPECT_TRUE(p->_isRunning);
    EXPECT_FALSE(p->fireable);
    EXPECT_FALSE(p->_laser->activeSelf());
    EXPECT_EQ(p->_weapons[1]->parent(), p->gunHandParent.get());
    EXPECT_FALSE(p->_weapons[1]->GetComponent<Animator>()->enabled());
    RunFor(0.3f);
    EXPECT_NEAR(p->_weapons[1]->localPosition().magnitude(), 0.0f, 1e-4) << "the gun has swung into the holster";
    EXPECT_NEAR(Quaternion::Angle(p->_weapons[1]->localRotation(), Quaternion::identity()), 0.0f, 0.01f);

    p->_forwardSpeed = 13.0f;
    p->StartRoutine(p->ElevatorRun(false));
    Frame();
    EXPECT_TRUE(p->fireable);
    EXPECT_FLOAT_EQ(p->_forwardSpeed, p->_startForwardSpeed);
    RunFor(0.5f);
    EXPECT_EQ(p->_weapons[1]->parent(), p->_hand.get());
    EXPECT_NEAR((p->_weapons[1]->localPosition() - gunAt).magnitude(), 0.0f, 1e-4);
    EXPECT_TRUE(p->_isRunning) << "the guns settle for 0.22 s";
    RunFor(0.25f);
    EXPECT_FALSE(p->_isRunning);
    EXPECT_TRUE(p->_laser->activeSelf());
    EXPECT_TRUE(p->_weapons[1]->GetComponent<Animator>()->enabled());
}

TEST_F(RunsTest, VaultCarriesTheSoldierOverAndLeavesHimRunningAndFiring) {
    struct Row {
        const char* name;
        bool sniperFever;
    };
    for (const Row& r : {Row{"plain", false}, Row{"sniper fever firing", true}}) {
        SCOPED_TRACE(r.name);
        p->feverModeSniperScope = p->feverFire = r.sniperFever;
        Transform* camParent = cam->transform()->parent();
        BoxCollider* wall = Volume("JumpWall", p->transform()->position() + Vector3{0, 0, 2});
        const float z0 = p->transform()->position().z;
        p->StartRoutine(p->JumpWall(Ref<Collider>(wall)));
        EXPECT_FALSE(box->enabled());
        EXPECT_FALSE(wall->enabled());
        RunFor(0.3f);
        EXPECT_FALSE(p->control || p->fireable);
        EXPECT_EQ(cam->transform()->parent(), r.sniperFever ? camParent : p->transform());
        EXPECT_EQ(cam->closeCam, !r.sniperFever);
        RunFor(0.3f);
        EXPECT_GT(p->transform()->position().y, 0.5f) << "in the air";
        RunFor(0.45f);  // 1.02 s after the start the camera is back
        EXPECT_TRUE(p->control && p->fireable && p->run);
        EXPECT_TRUE(box->enabled());
        EXPECT_EQ(cam->transform()->parent(), camParent);
        EXPECT_FALSE(cam->closeCam);
        RunFor(0.3f);
        EXPECT_NEAR(p->transform()->position().y, 0.0f, 1e-4) << "back on the road";
        EXPECT_GT(p->transform()->position().z - z0, 5.0f);
    }
}

TEST_F(RunsTest, SlideUnderTheSpikesEndsAiming) {
    struct Row {
        bool laser;
    };
    for (const Row& r : {Row{true}, Row{false}}) {
        SCOPED_TRACE(r.laser);
        Remote().Set("levelEndLazer", r.laser);
        p->_finalControl = false;
        BoxCollider* spikes = Volume("Diken", p->transform()->position() + Vector3{0, 0, 2});
        const float speed = p->_forwardSpeed;
        p->StartRoutine(p->alttanGec(Ref<Collider>(spikes)));
        EXPECT_FALSE(spikes->enabled());
        EXPECT_FALSE(p->_crosshair->activeSelf());
        RunFor(0.5f);
        EXPECT_TRUE(p->askerBacak->activeSelf()) << "the legs show while he slides";
        EXPECT_NEAR(p->transform()->localPosition().y, -1.0f, 0.05f);
        EXPECT_FLOAT_EQ(p->_forwardSpeed, 2 * speed);
        EXPECT_FALSE(p->control);
        RunFor(1.0f);
        EXPECT_FALSE(p->askerBacak->activeSelf());
        EXPECT_NEAR(p->transform()->localPosition().y, 0.0f, 0.05f);
        EXPECT_TRUE(p->_finalControl && p->control && p->fireable);
        EXPECT_FLOAT_EQ(p->_forwardSpeed, p->_startForwardSpeed);
        EXPECT_EQ(p->_laser->activeSelf(), r.laser);
        EXPECT_TRUE(p->_crosshair->activeSelf());
    }
}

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
            ASSERT_TRUE(controller->Resolve(error));
            auto* anim = safe->AddComponent<Animator>();
            anim->controller = controller;
            safe->AddComponent<KasaController>();
        }
        Haptics::Get().ResetCounts();
        p->StartRoutine(p->BonusLevelWinEnumarator());
        RunFor(0.2f);
        EXPECT_TRUE(p->fearOn) << "five shots for one at the safe";
        EXPECT_TRUE(p->kasaHit);
        EXPECT_FALSE(p->run);
        RunFor(2.0f);
        EXPECT_FALSE(p->kasaHit);
        EXPECT_FALSE(p->fearOn);
        EXPECT_FALSE(p->gameOn);
        EXPECT_GE(Haptics::Get().Count(HapticType::Light), 19);
        EXPECT_LE(Haptics::Get().Count(HapticType::Light), 21);
        RunFor(1.1f);
        EXPECT_EQ(ui->resultShown(), withSafe);
        EXPECT_EQ(p->safeOpened, withSafe);
        if (safe) Destroy(safe);
        Frame();
    }
}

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
    RunFor(0.35f);
    EXPECT_EQ(enemy->hits, 0);
    RunFor(0.1f);
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(enemy->lastDamage, 10000);
}

}  // namespace
