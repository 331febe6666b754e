// The soldier enemy: helmet and armour thresholds, spotting and the 20-frame fire cadence,
// death into the ragdoll (counters once, weapon thrown, later hits ignored), the final-stage
// death, the barrel kill, the health bar by distance, the gold skin and the patrol.
//
// The fixture builds a small enemy in code: a root with the controller, its foot box and an
// animator; two ragdoll bones (hips with the weapon, head with the helmet); a hit hull; a
// health bar; a soldier to shoot at; the enemy bullet pool; the screen counters.
#include <gtest/gtest.h>

#include <algorithm>

#include "boot/progress_keys.h"
#include "enemy/EnemyColliderParent.h"
#include "enemy/EnemyController.h"
#include "enemy/EnemyHpManager.h"
#include "final/stopFinal.h"
#include "platform/animator.h"
#include "platform/loop.h"
#include "platform/material.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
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

using namespace eng;
using Tolvane::Enemy::EnemyController;
using Tolvane::Enemy::EnemyHpManager;
using Tolvane::Enemy::EnemyType;
namespace Keys = Tolvane::Keys;

namespace {

// Borrowed pointers into the objects Spawn creates in world; the world owns them, so none may be
// used once the enemy has been destroyed and a frame has run. helmet, armor and helmetRenderer
// stay null when Options::gear is false.
struct EnemyParts {
    EnemyController* enemy = nullptr;
    Rigidbody* hips = nullptr;
    Rigidbody* head = nullptr;
    Collider* hipsCollider = nullptr;
    Collider* headCollider = nullptr;
    Rigidbody* weapon = nullptr;
    GameObject* helmet = nullptr;
    GameObject* armor = nullptr;
    MeshRenderer* body = nullptr;
    MeshRenderer* helmetRenderer = nullptr;
    MeshRenderer* weaponRenderer = nullptr;
    Animator* anim = nullptr;
};

// The defaults describe a plain enemy at z = 10. SetUp puts the player at z = -30, so an untouched
// pair stands 40 m apart, well outside the 15 m firing range.
struct Options {
    EnemyType type = EnemyType::Mafia;
    Vector3 position{0, 0, 10};
    bool fireable = true;
    bool finalEnemy = false;
    bool gear = true;  // helmet and armour with their broken templates
};

// SetUp prepares the global services and the shared objects, a test then changes stored values or
// the player, Spawn builds an enemy, and Frame lets time pass. Stored values must be set before
// the step that reads them: the level before Spawn for the gold skin, the damage count before the
// first frame for the health.
class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        // A fixed seed repeats the same random draws on every run; the hit test still accepts
        // either hit animation, so it does not depend on this value.
        Random::Seed(3);
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        Haptics::Get().ResetCounts();
        // Templates live in a world of their own. The loop steps the other one, and Shots and
        // Copies search there too, so a template is never counted as a bullet in flight or as a
        // broken piece.
        templates.lifecycleEnabled = false;

        store->SetInt(Keys::Level, 1);
        // An ordinary enemy starts with this value plus one. Nine divides evenly by three, which
        // puts the gear thresholds at exactly 6 and 3.
        store->SetInt(Keys::DamageCount, 8);  // ordinary enemies get 9 health

        GameObject* ui = GameObject::Create("UI", &world);
        uiManager = ui->AddComponent<Tolvane::Manager::UIManager>();
        board = ui->AddComponent<LeaderBoard>();
        notes = ui->AddComponent<Tolvane::UI::NotificationManager>();

        GameObject* p = GameObject::Create("Player", &world);
        player = p->AddComponent<Tolvane::Player::PlayerController>();
        // gameOn is not set here, so a test that needs the run to have started must set it, and
        // must bring the player closer for anything that depends on range.
        player->transform()->SetPosition({0, 0, -30});

        GameObject* hp = GameObject::Create("EnemyHpManager", &world);
        hp->AddComponent<EnemyHpManager>();

        // The enemy bullet pool.
        GameObject* bulletTemplate = templates.CreateObject("EnemyBullet");
        bulletTemplate->tag = "EnemyBullet";
        bulletTemplate->AddComponent<Tolvane::Weapon::BulletController>();
        GameObject* poolObj = GameObject::Create("Pool", &world);
        // The pool stays inactive until its three lists are filled, just as Spawn does with the
        // enemy, so that activation finds them complete. The lists run in parallel: entry 0 of
        // each one together describes the twelve enemy bullets.
        poolObj->SetActive(false);
        pool = poolObj->AddComponent<Tolvane::Manager::ObjectPooling>();
        pool->poolTags = {"EnemyBullet"};
        pool->poolPrefabs = {eng::Ref<GameObject>(bulletTemplate)};
        // Shots shows a new shot as a rise in the number of bullets in flight. The cadence test
        // has four in the air, so twelve leaves room; with too few, a bullet reused in mid-flight
        // would not raise the count.
        pool->poolSizes = {12};
        poolObj->SetActive(true);

        // Broken gear templates: two shards each.
        brokenHelmet = Shards("BrokenHelmet");
        brokenArmor = Shards("BrokenArmor");

        controller = std::make_shared<AnimatorController>();
        controller->AddBool("Patroling");
        controller->AddBool("Talking");
        controller->AddInt("IdleCount");
        for (const char* t : {"FirePos", "Hit1", "Hit2", "APose"}) controller->AddTrigger(t);
        // There is one state and no transition, so nothing consumes a trigger. Once set it stays
        // readable through GetBool, which is how the tests see that FirePos, Hit1 or Hit2 was
        // raised.
        controller->AddState("Idle");
        std::string error;
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a controller that did not resolve.
        ASSERT_TRUE(controller->Resolve(error)) << error;
    }
    void TearDown() override {
        // The store belongs to the fixture and is destroyed after this call, so the global pointer
        // to it must be cleared first. The remote settings are global too, and the multiplier one
        // test sets would otherwise reach the next.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    // Builds a template root with two small boxes side by side at height 1.7. They start kinematic
    // and without gravity, the opposite of what the break test expects afterwards, so that test
    // proves the enemy released them.
    GameObject* Shards(const char* name) {
        GameObject* root = templates.CreateObject(name);
        for (int i = 0; i < 2; ++i) {
            GameObject* s = templates.CreateObject("Shard");
            s->transform()->SetParent(root->transform(), false);
            s->transform()->SetLocalPosition({0.2f * i, 1.7f, 0});
            s->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
            auto* rb = s->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
        }
        return root;
    }

    // The position is relative to the parent, so nested offsets add up: the head sits 0.6 above
    // hips that are 0.9 above the root, at height 1.5.
    GameObject* Child(GameObject* parent, const char* name, Vector3 local = {}) {
        GameObject* g = GameObject::Create(name, &world);
        g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetLocalPosition(local);
        return g;
    }

    // Builds the enemy inactive, fills its fields, then activates it (Awake sees the fields).
    EnemyParts Spawn(const Options& o) {
        EnemyParts e;
        GameObject* root = GameObject::Create("Enemy", &world);
        root->SetActive(false);
        root->transform()->SetPosition(o.position);
        // Turned half round, the enemy looks down negative z, towards where the tests place the
        // player.
        root->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        e.enemy = root->AddComponent<EnemyController>();
        auto* foot = root->AddComponent<BoxCollider>();
        foot->isTrigger = true;
        e.anim = root->AddComponent<Animator>();
        e.anim->controller = controller;

        // The hips carry the head and the weapon as children, and the head hangs on them by a
        // joint. Spawn hands over the hips as _mainBone but fills no list of ragdoll bodies or
        // colliders.
        GameObject* hips = Child(root, "Hips", {0, 0.9f, 0});
        e.hips = hips->AddComponent<Rigidbody>();
        e.hipsCollider = hips->AddComponent<BoxCollider>();
        // Points the limb back at its enemy, the link through which a hit on a limb collider finds
        // whom to hurt.
        hips->AddComponent<Tolvane::Enemy::EnemyColliderParent>()->_boneAbstractParent = e.enemy;
        e.body = hips->AddComponent<MeshRenderer>();
        // A fresh material for every body, so comparing pointers with gold tells whether the skin
        // was really exchanged.
        e.body->sharedMaterial = std::make_shared<Material>();
        GameObject* head = Child(hips, "Head", {0, 0.6f, 0});
        e.head = head->AddComponent<Rigidbody>();
        auto* headCol = head->AddComponent<SphereCollider>();
        headCol->radius = 0.15f;
        e.headCollider = headCol;
        head->AddComponent<CharacterJoint>()->connectedBody = e.hips;
        GameObject* weapon = Child(hips, "Weapon", {0.3f, 0.2f, 0.3f});
        e.weapon = weapon->AddComponent<Rigidbody>();
        weapon->AddComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.8f};
        e.weaponRenderer = weapon->AddComponent<MeshRenderer>();
        GameObject* muzzle = Child(weapon, "Muzzle", {0, 0, 0.5f});
        auto* flash = muzzle->AddComponent<ParticleSystem>();
        flash->playOnAwake = false;
        flash->looping = false;

        GameObject* hull = Child(root, "HitBox");
        hull->tag = "Enemy";
        auto* mesh = hull->AddComponent<MeshCollider>();
        mesh->convex = true;
        // Four points, three on the ground and one at height 2, are the fewest that enclose a
        // volume: a slim tetrahedron as tall as the enemy.
        mesh->points = {{-0.3f, 0, -0.3f}, {0.3f, 0, -0.3f}, {0, 2, 0}, {0, 0, 0.3f}};

        GameObject* bar = Child(root, "HealthBar", {0, 2.3f, 0});
        GameObject* text = Child(bar, "Text");
        GameObject* fill = Child(bar, "Fill");

        EnemyController* c = e.enemy;
        c->_enemyType = o.type;
        c->_fireable = o.fireable;
        c->_finalEnemy = o.finalEnemy;
        c->_mainBone = hips;
        c->_anim = e.anim;
        c->_dummyColl = foot;
        c->_meshColider = mesh;
        c->_enemyWeapon = weapon;
        c->_enemyFireParticle = flash;
        c->_healthUI = bar;
        c->_healthText = text->AddComponent<Text>();
        c->_healthFill = fill->AddComponent<Image>();
        c->_dummyMeshRenderer = e.body;
        c->_dummySilahMeshRenderer = e.weaponRenderer;
        c->_goldSkin = gold;
        c->_goldSkinWeapon = goldGear;
        // Without gear these five fields stay null, the case in which a helmet enemy must still
        // change its kind although it has nothing to break.
        if (o.gear) {
            e.helmet = Child(head, "Helmet");
            e.helmetRenderer = e.helmet->AddComponent<MeshRenderer>();
            e.armor = Child(hips, "Armor");
            c->_mainHelmet = e.helmet;
            c->_breakHelmet = brokenHelmet;
            c->_mainArmor = e.armor;
            c->_breakArmor = brokenArmor;
            c->_dummyKaskMeshRenderer = e.helmetRenderer;
        }
        // Activation runs Awake, but the health arrives with Start on the first frame. Tests that
        // read or reduce health therefore call Frame after Spawn.
        root->SetActive(true);
        return e;
    }

    void Frame() {
        // One step is a sixtieth of a second, so the 20-frame fire cadence is a third of a second
        // and 60 frames are one second.
        loop.Frame(1.0f / 60.0f, raw);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Enemy bullets in flight.
    int Shots() {
        std::vector<Tolvane::Weapon::BulletController*> bullets;
        world.FindObjectsOfType(bullets);
        // Pooled bullets exist from the start, so an object counts when it is fired and marked as
        // the enemy's.
        return static_cast<int>(std::count_if(bullets.begin(), bullets.end(),
                                              [](auto* b) { return b->fireON && b->_enemyBullet; }));
    }
    // Copies of a broken-gear template shown in the running world (the level's ring keeps the
    // others switched off).
    int Copies(const char* name) {
        int n = 0;
        for (const auto& o : world.objects())
            n += !o->destroyed() && o->activeSelf() && o->name == std::string(name) + "(Clone)";
        return n;
    }

    World world;
    World templates;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    Tolvane::Manager::UIManager* uiManager = nullptr;
    LeaderBoard* board = nullptr;
    Tolvane::UI::NotificationManager* notes = nullptr;
    Tolvane::Player::PlayerController* player = nullptr;
    Tolvane::Manager::ObjectPooling* pool = nullptr;
    GameObject* brokenHelmet = nullptr;
    GameObject* brokenArmor = nullptr;
    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<Material> gold = std::make_shared<Material>();
    std::shared_ptr<Material> goldGear = std::make_shared<Material>();
};

TEST_F(EnemyTest, HelmetAndArmourBreakAtThirdsOfTheStartHealth) {
    // Start health 9 (fire power 8 + 1): the helmet goes at 6 or less, the armour at 3 or less.
    struct Row {
        const char* what;
        EnemyType type;
        // Damage values applied in turn to 9 health. {3} leaves 6 and breaks the helmet, which
        // turns Kaskli into Zirhli. {7} leaves 2, under both thresholds, yet one hit breaks one
        // piece. {3, 1, 2} leaves 6, 5 and 3, so the armour goes with the third hit.
        std::vector<int> hits;
        bool helmetBroken, armorBroken;
        EnemyType typeAfter;
    } rows[] = {
        {"helmet at 6", EnemyType::Kaskli, {3}, true, false, EnemyType::Zirhli},
        {"helmet holds at 7", EnemyType::Kaskli, {2}, false, false, EnemyType::Kaskli},
        {"9 to 2 breaks only the helmet", EnemyType::Kaskli, {7}, true, false, EnemyType::Zirhli},
        {"armour on the next hit that leaves 3", EnemyType::Kaskli, {3, 1, 2}, true, true, EnemyType::Zirhli},
        {"armour holds at 4", EnemyType::Kaskli, {3, 2}, true, false, EnemyType::Zirhli},
        {"armoured enemy at 3", EnemyType::Zirhli, {6}, false, true, EnemyType::Zirhli},
        {"armoured enemy at 4", EnemyType::Zirhli, {5}, false, false, EnemyType::Zirhli},
        {"a plain enemy has no gear to break", EnemyType::Mafia, {7}, false, false, EnemyType::Mafia},
    };
    for (const Row& r : rows) {
        Options o;
        o.type = r.type;
        EnemyParts e = Spawn(o);
        Frame();  // Start: health from the manager
        ASSERT_EQ(e.enemy->_startHp, 9) << r.what;
        // Whether the helmet shows at the start depends on the kind of enemy, so an unbroken one
        // is compared with its state before the hits, not with a fixed value.
        const bool helmetWorn = e.helmet->activeSelf();
        for (int d : r.hits) e.enemy->OnHit(d, Vector3::forward());
        EXPECT_EQ(e.enemy->kaskExploid, r.helmetBroken) << r.what;
        EXPECT_EQ(e.enemy->armorExploid, r.armorBroken) << r.what;
        EXPECT_EQ(e.enemy->_enemyType, r.typeAfter) << r.what;
        EXPECT_EQ(Copies("BrokenHelmet"), r.helmetBroken ? 1 : 0) << r.what;
        EXPECT_EQ(Copies("BrokenArmor"), r.armorBroken ? 1 : 0) << r.what;
        if (r.helmetBroken) EXPECT_FALSE(e.helmet->activeSelf()) << r.what;
        else EXPECT_EQ(e.helmet->activeSelf(), helmetWorn) << r.what;
        if (r.armorBroken) { EXPECT_FALSE(e.armor->activeSelf()) << r.what; }
        // The hardest row leaves 2 health, so none of them may kill.
        EXPECT_FALSE(e.enemy->_died) << r.what << ": still standing";
        // The enemy goes before its pieces do, so they must vanish without it. 80 frames are 1.33
        // s, past their 1.2 s; pieces left over would spoil the counts of the next row.
        Destroy(e.enemy->gameObject());
        Frames(80);  // the pieces are gone after 1.2 s
        EXPECT_EQ(Copies("BrokenHelmet") + Copies("BrokenArmor"), 0) << r.what;
    }
}

TEST_F(EnemyTest, BrokenPiecesAreFlungAndMissingGearOnlyChangesTheKind) {
    Options o;
    o.type = EnemyType::Kaskli;
    EnemyParts e = Spawn(o);
    Frame();
    e.enemy->OnHit(4, Vector3::forward());
    ASSERT_EQ(e.enemy->_helmetRigidbodies.size(), 2u);
    for (const auto& rb : e.enemy->_helmetRigidbodies) {
        EXPECT_FALSE(rb->isKinematic);
        EXPECT_TRUE(rb->useGravity);
    }
    Frames(20);
    // The mean of both heights is compared with the 1.7 that Shards gives them, so a single shard
    // may still be above it.
    float fallen = 0;
    for (const auto& rb : e.enemy->_helmetRigidbodies) fallen += rb->transform()->position().y;
    EXPECT_LT(fallen / 2, 1.7f) << "the shards fall";

    o.gear = false;
    // Three metres aside, because the first enemy is still standing at x = 0.
    o.position = {3, 0, 10};
    EnemyParts bare = Spawn(o);
    Frame();
    bare.enemy->OnHit(4, Vector3::forward());
    EXPECT_EQ(bare.enemy->_enemyType, EnemyType::Zirhli);
    EXPECT_TRUE(bare.enemy->_helmetRigidbodies.empty());
}

TEST_F(EnemyTest, FiresEveryTwentyFramesOnceThePlayerIsWithinFifteenMetres) {
    EnemyParts e = Spawn({});
    player->gameOn = true;
    Frames(30);  // far away: the cadence fills, nothing is spotted
    EXPECT_FALSE(e.enemy->_playerWasted);
    EXPECT_EQ(Shots(), 0);

    player->transform()->SetPosition({0, 0, -4.9f});  // 14.9 m
    std::vector<int> shotFrames;
    // Frames 0 to 61 are just enough to reach the fourth shot. A shot is noted on the frame in
    // which the number of bullets in flight rises.
    for (int f = 0; f < 62; ++f) {
        const int before = Shots();
        Frame();
        if (Shots() > before) shotFrames.push_back(f);
    }
    EXPECT_TRUE(e.enemy->_playerWasted);
    // Spotted on frame 0; the full accumulator fires on the next frame, then every 20 frames.
    EXPECT_EQ(shotFrames, (std::vector<int>{1, 21, 41, 61}));
    // It turned to face the player.
    EXPECT_NEAR(Vector3::Dot(e.enemy->transform()->forward(), Vector3::back()), 1.0f, 1e-3f);

    // Once the player draws level the enemy is out of play and never fires again.
    player->transform()->SetPosition({0, 0, 10});
    // The player is now at the enemy's own z. Here _died becomes true without a hit, so the flag
    // means out of play and not just killed. The count covers bullets in flight, so it also relies
    // on those already fired still flying a second later.
    const int shots = Shots();
    Frames(60);
    EXPECT_EQ(Shots(), shots);
    EXPECT_TRUE(e.enemy->_died);
}

TEST_F(EnemyTest, NoFiringBeforeTheRunOrWithoutFireable) {
    struct Row {
        const char* what;
        bool gameOn, fireable;
        // The player stands at x = 2, so at z = -5 the straight distance to the enemy is about
        // 15.13 m. Aiming is still expected there: this range goes by the distance ahead, with 15
        // itself included.
        float playerZ;
        bool aims;
    } rows[] = {
        {"before tap to play", false, true, 0, false},
        {"beyond 15 m", true, true, -6, false},
        {"not fireable, 15 m ahead: aims only", true, false, -5, true},
        {"not fireable, 16 m ahead", true, false, -6, false},
    };
    for (const Row& r : rows) {
        Options o;
        o.fireable = r.fireable;
        EnemyParts e = Spawn(o);
        player->gameOn = r.gameOn;
        player->transform()->SetPosition({2, 0, r.playerZ});
        Frame();
        // Clears a trigger raised on the first frame, so the check below speaks for the 45 frames
        // that follow. They span more than two fire cadences, enough for a wrongly fired shot to
        // appear.
        e.anim->ResetTrigger("FirePos");
        Frames(45);
        EXPECT_EQ(Shots(), 0) << r.what;
        EXPECT_EQ(e.anim->GetBool("FirePos"), r.aims) << r.what;
        const Vector3 toPlayer = (Vector3(2, 0, r.playerZ) - Vector3(0, 0, 10)).normalized();
        if (r.aims) { EXPECT_NEAR(Vector3::Dot(e.enemy->transform()->forward(), toPlayer), 1.0f, 1e-3f) << r.what; }
        Destroy(e.enemy->gameObject());
        Frame();
    }
}

TEST_F(EnemyTest, DeathTurnsOnTheRagdollCountsOnceAndThrowsTheWeapon) {
    // Must come before the first frame, when the health is read: 1 + 1 gives 2, which the single
    // hit below uses up exactly.
    store->SetInt(Keys::DamageCount, 1);  // health 2
    EnemyParts e = Spawn({});
    Frame();
    EXPECT_TRUE(e.hips->isKinematic);
    EXPECT_FALSE(e.hipsCollider->enabled());
    ASSERT_EQ(e.enemy->_health, 2);

    // Compared as a difference, so a pulse given before the hit does not matter.
    const int haptics = Haptics::Get().Count(HapticType::Medium);
    e.enemy->OnHit(2, Vector3(0, 0, 1));
    EXPECT_TRUE(e.enemy->_died);
    EXPECT_FALSE(e.anim->GetBool("Hit1") || e.anim->GetBool("Hit2")) << "one bullet, no hit animation";
    EXPECT_EQ(Haptics::Get().Count(HapticType::Medium), haptics + 1);
    // Ragdoll on: bodies simulated, limb colliders on, standing colliders and animator off.
    for (Rigidbody* rb : {e.hips, e.head}) EXPECT_FALSE(rb->isKinematic);
    for (Collider* c : {e.hipsCollider, e.headCollider}) EXPECT_TRUE(c->enabled());
    EXPECT_FALSE(e.enemy->_dummyColl->enabled());
    EXPECT_FALSE(e.enemy->_meshColider->enabled());
    EXPECT_FALSE(e.anim->enabled());
    EXPECT_FALSE(e.enemy->_healthUI->activeSelf());
    // The weapon leaves the hand as a body of its own.
    EXPECT_EQ(e.weapon->transform()->parent(), nullptr);
    EXPECT_FALSE(e.weapon->isKinematic);
    EXPECT_TRUE(e.weapon->useGravity);
    // Counters, once.
    EXPECT_EQ(uiManager->manKilledForCoin, 1);
    EXPECT_EQ(uiManager->bossKilledForCoin, 0);
    EXPECT_EQ(board->manKilledAmount, 1);
    EXPECT_EQ(notes->opened, 1);

    // The body is flung along the bullet and upwards.
    Frames(2);
    // The hit pointed along positive z, and bodies at rest would show no speed that way. Two
    // frames are run first so that the physics can apply the push.
    EXPECT_GT(e.hips->velocity().z, 1.0f);
    EXPECT_GT(e.head->velocity().z, 1.0f);

    // A dead enemy ignores further hits; Die does not count twice.
    e.enemy->OnHit(5, Vector3(0, 0, 1));
    // Die is called directly as well, since the guard against counting twice must hold on this
    // path and not just in OnHit. Health stays at 0 instead of dropping to -5.
    e.enemy->Die();
    EXPECT_EQ(e.enemy->_health, 0);
    EXPECT_EQ(uiManager->manKilledForCoin, 1);
    EXPECT_EQ(board->manKilledAmount, 1);
    EXPECT_EQ(notes->opened, 1);
    EXPECT_EQ(Haptics::Get().Count(HapticType::Medium), haptics + 1);
}

TEST_F(EnemyTest, AHitThatLeavesHealthPlaysAHitAnimation) {
    EnemyParts e = Spawn({});
    Frame();
    e.enemy->OnHit(4, Vector3::forward());
    EXPECT_EQ(e.enemy->_health, 5);
    EXPECT_TRUE(e.anim->GetBool("Hit1") || e.anim->GetBool("Hit2"));
    EXPECT_EQ(e.enemy->_healthText->text, "5");
    // 9 - 4 leaves 5, so the bar is filled to 5/9, about 0.56: the share of the start health, not
    // of a fixed maximum.
    EXPECT_NEAR(e.enemy->_healthFill->fillAmount, 5.0f / 9.0f, 1e-5f);
    EXPECT_FALSE(e.enemy->_died);
}

TEST_F(EnemyTest, AFinalStageDeathPaysTheBossCounterAndLeavesTheGroup) {
    GameObject* g = GameObject::Create("StopFinal", &world);
    auto* group = g->AddComponent<stopFinal>();
    Options o;
    o.finalEnemy = true;
    EnemyParts e = Spawn(o);
    // These fields are set after activation but before the first frame, so Start already sees a
    // final-stage enemy that belongs to the group.
    e.enemy->finalMode = true;
    e.enemy->stopFinalEnemy = true;
    e.enemy->_stopFinal = group;
    e.enemy->_finalMoveSpeed = 3;
    // The group lists the game object and the player lists its transform. Death has to remove the
    // enemy from both lists, or they would keep pointing at a dead one.
    group->finalEnemies.emplace_back(e.enemy->gameObject());
    player->finalEnemies.emplace_back(e.enemy->transform());
    Frame();

    // Final enemies take their health from fire rate and damage rather than the damage count, so
    // the hit is far larger than any value these settings give.
    e.enemy->OnHit(100000, Vector3::forward());
    EXPECT_TRUE(e.enemy->_died);
    EXPECT_EQ(uiManager->bossKilledForCoin, 1);
    EXPECT_EQ(uiManager->manKilledForCoin, 0);
    EXPECT_EQ(board->manKilledAmount, 1);
    EXPECT_TRUE(group->finalEnemies.empty());
    EXPECT_TRUE(player->finalEnemies.empty());
    EXPECT_EQ(e.enemy->_finalMoveSpeed, 0.0f);
}

TEST_F(EnemyTest, ABarrelKillsAtOnceWithoutCounters) {
    EnemyParts e = Spawn({});
    Frame();
    e.enemy->VarilExpoloid();
    // A barrel sets health to -1 rather than 0, and the later hit must leave that value alone. The
    // ragdoll and the thrown weapon match an ordinary death; the kill counters and the
    // notification do not take part.
    EXPECT_EQ(e.enemy->_health, -1);
    EXPECT_TRUE(e.enemy->_died);
    EXPECT_FALSE(e.enemy->GetComponent<Collider>()->enabled()) << "the root collider";
    EXPECT_FALSE(e.hips->isKinematic);
    EXPECT_EQ(e.weapon->transform()->parent(), nullptr);
    EXPECT_EQ(uiManager->manKilledForCoin, 0);
    EXPECT_EQ(board->manKilledAmount, 0);
    EXPECT_EQ(notes->opened, 0);
    e.enemy->OnHit(3, Vector3::forward());
    EXPECT_EQ(e.enemy->_health, -1);
}

TEST_F(EnemyTest, HealthBarShowsWithinFortyMetresExceptForFinalEnemies) {
    for (bool finalEnemy : {false, true}) {
        Options o;
        o.finalEnemy = finalEnemy;
        o.fireable = false;
        EnemyParts e = Spawn(o);
        player->gameOn = true;
        // The enemy is at z = 10, so this is 41 m. Moving the player one metre nearer gives
        // exactly 40, which still counts as within range.
        player->transform()->SetPosition({0, 0, -31});  // 41 m
        Frames(2);
        EXPECT_FALSE(e.enemy->_healthUI->activeSelf());
        player->transform()->SetPosition({0, 0, -30});
        Frame();
        EXPECT_EQ(e.enemy->_healthUI->activeSelf(), !finalEnemy) << "final " << finalEnemy;
        Destroy(e.enemy->gameObject());
        Frame();
    }
}

TEST_F(EnemyTest, FinalEnemyHealthFollowsTheFinalMultiplier) {
    // The settings and the stored level must be in place before the second manager is created,
    // because the one from SetUp was built while the level was still 1.
    Remote().Set("EnemyHpMultiplierJson", R"({"Items":[{"Level":["5:1.5"]}]})");
    store->SetInt(Keys::Level, 5);
    store->SetFloat(Keys::FireRate, 3.0f);
    store->SetInt(Keys::DamageForLevel, 11);
    GameObject::Create("EnemyHpManager2", &world)->AddComponent<EnemyHpManager>();  // reads level 5
    Options o;
    o.finalEnemy = true;
    EnemyParts e = Spawn(o);
    Frame();
    // 3 x 11 x 1.3 is 42.9, cut down to 42.
    EXPECT_EQ(e.enemy->_health, 42) << "the first frame applies no multiplier";  // 3 x 11 x 1.3
    // An arbitrary value that getHealth must overwrite: it works the health out afresh instead of
    // scaling what is left. The result 63 is 1.5 times the whole number 42; from 42.9 it would be
    // 64.
    e.enemy->_health = 7;
    e.enemy->getHealth();
    EXPECT_EQ(e.enemy->_health, 63);  // 42 x 1.5
    EXPECT_EQ(e.enemy->_startHp, 63);
    EXPECT_EQ(e.enemy->_healthText->text, "63");
}

TEST_F(EnemyTest, GoldSkinOnEveryFourthLevel) {
    // Level 0 divides by four as well but must not be gold, and 3 is the near miss.
    for (int level : {0, 3, 4, 8}) {
        store->SetInt(Keys::Level, level);
        EnemyParts e = Spawn({});
        const bool goldLevel = level == 4 || level == 8;
        // No frame has run yet, so the skin has to be applied during activation. The body takes
        // gold, while helmet and weapon take goldGear.
        EXPECT_EQ(e.body->sharedMaterial == gold, goldLevel) << level;
        EXPECT_EQ(e.helmetRenderer->sharedMaterial == goldGear, goldLevel) << level;
        EXPECT_EQ(e.weaponRenderer->sharedMaterial == goldGear, goldLevel) << level;
        Destroy(e.enemy->gameObject());
        Frame();
    }
}

TEST_F(EnemyTest, SidePatrolWalksBetweenItsEndsUntilThePlayerIsSpotted) {
    GameObject* track = GameObject::Create("Track", &world);
    GameObject* root = GameObject::Create("Patroller", &world);
    root->SetActive(false);
    root->transform()->SetParent(track->transform(), false);
    root->transform()->SetLocalPosition({0, 0, 40});
    // Built without Spawn and given nothing but the patrol fields, so the walk must cope with no
    // animator, bones or health bar assigned.
    auto* c = root->AddComponent<EnemyController>();
    c->_patrolable = true;
    c->_right = true;
    // Both ends are x positions relative to the track. Activation alone puts the walker at the
    // left end, before any frame has run.
    c->_leftX = -2;
    c->_rightX = 2;
    root->SetActive(true);
    EXPECT_FLOAT_EQ(root->transform()->localPosition().x, -2.0f);
    Frames(60);  // turned right (0.3 s), walking
    EXPECT_NEAR(root->transform()->localEulerAngles().y, 90.0f, 0.5f);
    EXPECT_GT(root->transform()->localPosition().x, -2.0f);
    // 138 frames in total are 2.3 s: 0.3 s for the turn and 2 s for the 4 m from -2 to 2.
    Frames(78);  // 2.3 s: at the right end
    EXPECT_NEAR(root->transform()->localPosition().x, 2.0f, 0.05f);
    Frames(60);
    EXPECT_LT(root->transform()->localPosition().x, 2.0f) << "and back";
    EXPECT_TRUE(c->_fireable) << "patrollers fire";

    player->gameOn = true;
    // Ten metres ahead of the patroller at z = 40, inside the 15 m range, so a single frame is
    // enough to spot the player.
    player->transform()->SetPosition({0, 0, 30});
    Frame();
    ASSERT_TRUE(c->_playerWasted);
    // Taken after the spotting frame; a walk still running would shift it within the next second.
    const float x = root->transform()->localPosition().x;
    Frames(60);
    EXPECT_FLOAT_EQ(root->transform()->localPosition().x, x) << "spotting ends the patrol";
}

}  // namespace
