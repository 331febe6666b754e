// A small level for the enemy kinds: the soldier, the screen counters, the health manager and
// the enemy bullet pool, plus a builder of an enemy body (root with foot box and animator, a
// hips bone with a head, a weapon with its muzzle, a hit hull and a health bar).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "boot/progress_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/animator.h"
#include "platform/loop.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"
#include "ui/UIManager.h"

namespace enemy_kinds {

using namespace eng;

// Builds and steps the small world that the enemy tests share. SetUp creates the store, counters,
// soldier, health manager and bullet pool; a test then takes an inactive Body, adds the enemy's
// controller, fills its fields and activates the root. Frame moves the loop on by a sixtieth of a
// second, and Shots and Kills read the outcome from the bullets and counters. BodyParts carries
// plain pointers to objects in the fixture's world, so they hold good for one test.
struct BodyParts {
    GameObject* root = nullptr;
    Animator* anim = nullptr;
    BoxCollider* foot = nullptr;
    GameObject* hips = nullptr;
    Rigidbody* hipsBody = nullptr;
    Collider* hipsCollider = nullptr;
    Rigidbody* headBody = nullptr;
    GameObject* weapon = nullptr;
    ParticleSystem* flash = nullptr;
    MeshCollider* hull = nullptr;
    GameObject* bar = nullptr;
    Text* text = nullptr;
    Image* fill = nullptr;
};

class KindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        Random::Seed(5);
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        Haptics::Get().ResetCounts();
        // Bullet templates live in a second world with its lifecycle switched off: they are
        // patterns for the pool, and Shots, which searches `world`, does not count them.
        templates.lifecycleEnabled = false;
        store->SetInt(Tolvane::Keys::Level, 1);
        store->SetInt(Tolvane::Keys::DamageCount, 9);  // ordinary enemies get 10 health

        GameObject* ui = GameObject::Create("UI", &world);
        uiManager = ui->AddComponent<Tolvane::Manager::UIManager>();
        board = ui->AddComponent<LeaderBoard>();
        ui->AddComponent<Tolvane::UI::NotificationManager>();

        GameObject* p = GameObject::Create("Player", &world);
        player = p->AddComponent<Tolvane::Player::PlayerController>();
        // This is 70 m from an enemy at z = 10, beyond the 8 to 40 m ranges the tests check, until
        // a test moves him.
        player->transform()->SetPosition({0, 0, -60});

        // Added once the store holds the level, because the manager looks up that level's
        // multiplier as it is created.
        GameObject::Create("EnemyHpManager", &world)->AddComponent<Tolvane::Enemy::EnemyHpManager>();

        for (const char* tag : {"EnemyBullet", "HeawyBullet"}) {
            GameObject* t = templates.CreateObject(tag);
            t->tag = tag;
            t->AddComponent<Tolvane::Weapon::BulletController>();
            bulletTemplates.push_back(Ref<GameObject>(t));
        }
        GameObject* poolObj = GameObject::Create("Pool", &world);
        // The pool stays inactive until its lists are set. They run in parallel: the same index in
        // tags, prefabs and sizes describes one kind of bullet.
        poolObj->SetActive(false);
        pool = poolObj->AddComponent<Tolvane::Manager::ObjectPooling>();
        pool->poolTags = {"EnemyBullet", "HeawyBullet"};
        pool->poolPrefabs = bulletTemplates;
        pool->poolSizes = {16, 16};
        poolObj->SetActive(true);
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    // The controller has one state and no transitions, so parameters can be set but lead to no
    // other animation. Resolve comes after the last addition, and its error text is shown if it
    // fails.
    std::shared_ptr<AnimatorController> Controller(std::initializer_list<const char*> bools,
                                                   std::initializer_list<const char*> triggers,
                                                   std::initializer_list<const char*> ints = {}) {
        auto c = std::make_shared<AnimatorController>();
        for (const char* b : bools) c->AddBool(b);
        for (const char* t : triggers) c->AddTrigger(t);
        for (const char* i : ints) c->AddInt(i);
        c->AddState("Idle");
        std::string error;
        EXPECT_TRUE(c->Resolve(error)) << error;
        return c;
    }

    // `local` is in the parent's frame, so under an enemy turned to face -z a positive z points
    // towards the soldier.
    GameObject* Child(GameObject* parent, const char* name, Vector3 local = {}) {
        GameObject* g = GameObject::Create(name, &world);
        g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetLocalPosition(local);
        return g;
    }

    // An inactive enemy body facing -z (towards the soldier) at `at`; add the controller, set
    // its fields and activate the root.
    BodyParts Body(Vector3 at, std::shared_ptr<AnimatorController> controller) {
        BodyParts b;
        b.root = GameObject::Create("Enemy", &world);
        // Inactive from the start, so that a controller added by the caller does not wake before
        // its fields are filled.
        b.root->SetActive(false);
        b.root->transform()->SetPosition(at);
        b.root->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        b.foot = b.root->AddComponent<BoxCollider>();
        b.foot->isTrigger = true;
        b.anim = b.root->AddComponent<Animator>();
        b.anim->controller = std::move(controller);
        b.hips = Child(b.root, "Hips", {0, 0.9f, 0});
        b.hipsBody = b.hips->AddComponent<Rigidbody>();
        b.hipsCollider = b.hips->AddComponent<BoxCollider>();
        GameObject* head = Child(b.hips, "Head", {0, 0.6f, 0});
        b.headBody = head->AddComponent<Rigidbody>();
        head->AddComponent<SphereCollider>()->radius = 0.15f;
        head->AddComponent<CharacterJoint>()->connectedBody = b.hipsBody;
        b.weapon = Child(b.hips, "Weapon", {0.3f, 0.2f, 0.3f});
        b.weapon->AddComponent<Rigidbody>()->isKinematic = true;
        // For a body at z = 10 the muzzle sits at z = 9.2 and 1.1 m up: 0.3 + 0.5 along the turned
        // z axis, 0.9 + 0.2 in height.
        b.flash = Child(b.weapon, "Muzzle", {0, 0, 0.5f})->AddComponent<ParticleSystem>();
        b.flash->playOnAwake = false;
        b.flash->looping = false;
        GameObject* hull = Child(b.root, "HitBox");
        hull->tag = "Enemy";
        b.hull = hull->AddComponent<MeshCollider>();
        b.hull->convex = true;
        b.hull->points = {{-0.3f, 0, -0.3f}, {0.3f, 0, -0.3f}, {0, 2, 0}, {0, 0, 0.3f}};
        b.bar = Child(b.root, "HealthBar", {0, 2.3f, 0});
        b.text = Child(b.bar, "Text")->AddComponent<Text>();
        b.fill = Child(b.bar, "Fill")->AddComponent<Image>();
        return b;
    }

    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one: 2.3 s is 138 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void PlayerAt(float z) { player->transform()->SetPosition({0, 0, z}); }

    // Bullets in flight from the pool under `tag`.
    int Shots(const char* tag = "EnemyBullet") {
        // This is the number of bullets with fireON set at this moment, not the shots since the
        // start, so tests compare it with a count taken earlier.
        std::vector<Tolvane::Weapon::BulletController*> bullets;
        world.FindObjectsOfType(bullets);
        return static_cast<int>(std::count_if(bullets.begin(), bullets.end(), [tag](auto* b) {
            return b->fireON && b->gameObject()->CompareTag(tag);
        }));
    }
    int Kills(Tolvane::Enemy::KillKind k) { return uiManager->killsByKind[static_cast<size_t>(k)]; }

    World world;
    World templates;
    // Declared after `world`, from which it is built, so the world is constructed first and
    // destroyed later.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    std::vector<Ref<GameObject>> bulletTemplates;
    Tolvane::Manager::UIManager* uiManager = nullptr;
    LeaderBoard* board = nullptr;
    Tolvane::Player::PlayerController* player = nullptr;
    Tolvane::Manager::ObjectPooling* pool = nullptr;
};

}  // namespace enemy_kinds
