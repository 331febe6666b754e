// The smaller track objects: the barrel blast (who is in reach, who is not), the two ways a
// wall breaks and the jump wall that never does, the wall pair broken by a thrown body, the
// lift ride one floor up with its timing and sky, the fever enemy switch and a stand-alone
// cylinder's health.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "barrier/Barrel.h"
#include "barrier/LiftController.h"
#include "barrier/MiniGameController.h"
#include "barrier/SilindirController.h"
#include "barrier/SingleVaril.h"
#include "barrier/Wall.h"
#include "barrier/WallController.h"
#include "boot/progress_keys.h"
#include "enemy/EnemyController.h"
#include "enemy/RopeEnemyController.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/material.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using namespace Tolvane::Barrier;
using Tolvane::Enemy::EnemyController;
using Tolvane::Player::PlayerController;
namespace Keys = Tolvane::Keys;

namespace {

// A frame lasts about 0.017 s, so the time windows in these tests leave room for at least one
// frame of error.
constexpr float kDt = 1.0f / 60.0f;
// The waits add up to 2.95 s. The lift tests scale this sum by the multiplier and then add one
// unscaled frame.
constexpr double kRide = 0.4 + 0.3 + 0.25 + 0.5 + 0.3 + 1.0 + 0.2;  // the ride's waits at multiplier 1, after a frame

// The helpers build enemies, walls and barrels from bare objects with just the parts the code
// under test reads. Most tests place the props, run a frame so they can start, call the action
// directly and then step time to check what happens later.
class TrackPropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        // A fixed seed makes the random parts of a test, such as the barrel's forces, come out the
        // same on every run.
        Random::Seed(7);
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        // Level 3 is not a bonus level; tests that need another level overwrite it.
        store->SetInt(Keys::Level, 3);
        Remote().Clear();
        World::SetCurrent(&world);
        ui = GameObject::Create("UI", &world)->AddComponent<Tolvane::Manager::UIManager>();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        // The skybox is global state, so one set by a ride would otherwise carry over into the
        // next test.
        RenderSettings::skybox = nullptr;
    }
    void Frame() { loop.Frame(kDt, raw); }
    void RunFor(float seconds) {
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }

    // Without a parent the object stays at the top of the world, and `local` is then its world
    // position.
    GameObject* Child(GameObject* parent, const char* name, Vector3 local = {}) {
        GameObject* g = GameObject::Create(name, &world);
        if (parent) g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetLocalPosition(local);
        return g;
    }

    // A soldier enemy standing at `at`: a hit box and one ragdoll bone.
    EnemyController* Enemy(Vector3 at) {
        GameObject* root = GameObject::Create("Enemy", &world);
        // The enemy is built while inactive, so its controller starts only once the collider and
        // the main bone are in place.
        root->SetActive(false);
        root->transform()->SetPosition(at);
        auto* e = root->AddComponent<EnemyController>();
        root->AddComponent<BoxCollider>()->size = {0.8f, 1.8f, 0.8f};
        GameObject* hips = Child(root, "Hips", {0, 0.9f, 0});
        auto* bone = hips->AddComponent<Rigidbody>();
        // The bone is held still while the enemy lives; the barrel test later checks that the
        // blast has set it moving.
        bone->isKinematic = true;
        hips->AddComponent<SphereCollider>()->radius = 0.2f;
        e->_mainBone = hips;
        root->SetActive(true);
        return e;
    }

    // A wall with two loose pieces; `pieces` receives their bodies.
    Wall* MakeWall(Vector3 at, bool jumpOver, std::vector<Rigidbody*>* pieces = nullptr) {
        GameObject* root = GameObject::Create("Wall", &world);
        root->tag = "Wall";
        root->transform()->SetPosition(at);
        root->AddComponent<BoxCollider>()->size = {3, 3, 0.5f};
        auto* w = root->AddComponent<Wall>();
        w->jumpOver = jumpOver;
        w->WallMain1 = Child(root, "Main");
        GameObject* broken = Child(root, "Broken");
        for (int k = 0; k < 2; ++k) {
            // With k at 0 and 1 the pieces sit at x -0.5 and 0.5, side by side within the wall.
            GameObject* piece = Child(broken, "Piece", {k - 0.5f, 1.0f, 0});
            piece->AddComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.4f};
            auto* rb = piece->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            // Callers that do not look at the pieces leave the list out, so the pointer may be
            // null.
            if (pieces) pieces->push_back(rb);
        }
        // The broken part starts hidden, which lets the tests tell a standing wall from a broken
        // one.
        broken->SetActive(false);
        w->WallBreak1 = broken;
        return w;
    }

    // Each force gets a narrow range above zero, so whatever values are drawn, the blast pushes
    // outward and up.
    Barrel* MakeBarrel(Vector3 at, float radius) {
        GameObject* root = GameObject::Create("Barrel", &world);
        root->tag = "Barrel";
        root->transform()->SetPosition(at);
        root->AddComponent<CapsuleCollider>();
        root->AddComponent<MeshRenderer>();
        auto* b = root->AddComponent<Barrel>();
        b->_radius = radius;
        b->_powerMin = 10;
        b->_powerMax = 20;
        b->_upForceMin = 1;
        b->_upForceMax = 2;
        // The effect has no parent, so it is not part of the barrel's own object.
        GameObject* fx = Child(nullptr, "Blast");
        auto* ps = fx->AddComponent<ParticleSystem>();
        // With automatic play off, isPlaying() after the blast shows that the barrel started the
        // effect itself and did not merely activate its object.
        ps->playOnAwake = false;
        ps->looping = false;
        fx->SetActive(false);
        b->_bombParticle = ps;
        return b;
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    Tolvane::Manager::UIManager* ui = nullptr;
};

// ---- barrels ----

TEST_F(TrackPropsTest, BarrelBlastKillsSoldierEnemiesInReachAndBreaksWallPairs) {
    // The blast point rises up to 1.4 above the barrel; the enemies' hit boxes (0.8 wide) are
    // in reach when they touch the sphere around it.
    Frame();
    // The radius is 5, and the distances of all the props below are chosen against it.
    Barrel* barrel = MakeBarrel({0, 0, 20}, 5.0f);
    EnemyController* near = Enemy({0, 0, 23});        // well inside
    // The enemy's centre is 5.2 away, outside the radius, but its box is 0.4 deep on each side and
    // starts at 4.8. Even with the blast point 1.4 up, the nearest point of the box is about 4.83
    // away.
    EnemyController* edge = Enemy({5.2f, 0, 20});     // its box reaches into the sphere
    // Its box begins 6.6 away, beyond the radius at any height of the blast point.
    EnemyController* far = Enemy({0, 0, 27});         // outside
    auto* rope = GameObject::Create("Rope", &world);  // another enemy kind, in reach
    rope->transform()->SetPosition({-1, 0, 20});
    rope->AddComponent<BoxCollider>();
    auto* ropeEnemy = rope->AddComponent<Tolvane::Enemy::RopeEnemyController>();
    std::vector<Rigidbody*> pieces;
    Wall* a = MakeWall({-1.5f, 0, 22}, false, &pieces);
    Wall* b = MakeWall({1.5f, 0, 22}, false);
    // The pair is a trigger box spanning both walls, with a WallController that knows them. The
    // blast breaks walls by way of this object.
    GameObject* pairObj = GameObject::Create("Pair", &world);
    pairObj->transform()->SetPosition({0, 1, 22});
    auto* pairBox = pairObj->AddComponent<BoxCollider>();
    pairBox->isTrigger = true;
    pairBox->size = {6, 3, 1};
    auto* pair = pairObj->AddComponent<WallController>();
    pair->_walls = {a, b};
    // It stands only 2 from the barrel, well within reach, so being spared is due to having no
    // pair and not to distance.
    Wall* single = MakeWall({0, 0, 18}, false);  // a wall on its own stands
    Frame();

    // The handle turns false once the object is gone, so it can still be tested after the barrel's
    // removal, when the plain `barrel` pointer can no longer be used.
    Ref<GameObject> barrelObj(barrel->gameObject());
    const int ropeHealth = ropeEnemy->_health;
    // Everything up to the next frame is checked straight after this call, so deaths, broken walls
    // and counters must be settled within it.
    barrel->Detonate();
    EXPECT_TRUE(near->_died);
    EXPECT_TRUE(edge->_died);
    EXPECT_FALSE(far->_died);
    EXPECT_EQ(ropeEnemy->_health, ropeHealth);
    EXPECT_TRUE(a->_exploidWall && b->_exploidWall);
    EXPECT_FALSE(pairBox->enabled());
    EXPECT_FALSE(single->_exploidWall);
    // The barrel stops colliding and drawing at once, but its object lives on for a while, which
    // is why its components can still be read here.
    EXPECT_FALSE(barrel->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(barrel->GetComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(barrel->_bombParticle->gameObject()->activeSelf());
    EXPECT_TRUE(barrel->_bombParticle->isPlaying());
    EXPECT_EQ(ui->barrelsBlown, 1);
    // Only the two walls of the pair count; the single wall adds nothing.
    EXPECT_EQ(ui->wallsBroken, 2);

    // The near enemy's bone was thrown away from the blast.
    Frame();
    Rigidbody* bone = near->_mainBone->GetComponent<Rigidbody>();
    // The enemy stands 3 ahead of the barrel on z, so a push away from the blast gives a positive
    // z speed.
    EXPECT_GT(bone->velocity().z, 0.5f);
    // With the frame above this comes to about 2.92 s, just short of the 3 s removal. The next 0.2
    // s go past it.
    RunFor(2.9f);
    EXPECT_TRUE(barrelObj);
    RunFor(0.2f);
    EXPECT_FALSE(barrelObj);  // gone 3 s after the blast
}

// ---- walls ----

TEST_F(TrackPropsTest, WallBreaksOnceEitherWayAndAJumpWallNever) {
    // Each row breaks a fresh wall in one of two ways. Jump walls leave the loop early, so their
    // piecesLife is never read.
    struct Row {
        const char* name;
        bool jumpOver;
        bool byBody;           // DestroyWallEnemyHit instead of DestroyWall
        float piecesLife;      // seconds until the pieces are removed
    };
    const Row rows[] = {
        {"shot down", false, false, 1.2f},
        {"hit by a thrown body", false, true, 1.0f},
        {"jump wall shot", true, false, 0.0f},
        {"jump wall hit by a body", true, true, 0.0f},
    };
    Frame();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<Rigidbody*> pieces;
        Wall* w = MakeWall({0, 0, 30}, r.jumpOver, &pieces);
        GameObject* hole = Child(w->gameObject(), "Hole");
        Frame();  // first frame: the collider and the pieces are taken
        w->_bulletHoleList.emplace_back(hole);
        // The pieces' parent is removed later in the test, so it is held by a handle that can
        // report this.
        Ref<GameObject> broken(w->WallBreak1.get());
        // The counter keeps growing from row to row, so each row compares with its own starting
        // value.
        const int before = ui->wallsBroken;

        if (r.byBody) w->DestroyWallEnemyHit();
        else w->DestroyWall();
        // The flag is set for a jump wall too, although nothing else about that wall changes. The
        // flag alone therefore does not tell whether a wall is down.
        EXPECT_TRUE(w->_exploidWall);
        if (r.jumpOver) {
            EXPECT_TRUE(w->WallMain1->activeSelf());
            EXPECT_FALSE(broken->activeSelf());
            EXPECT_TRUE(w->GetComponent<BoxCollider>()->enabled());
            EXPECT_TRUE(hole->activeSelf());
            EXPECT_EQ(ui->wallsBroken, before);
            // This is longer than either piece lifetime in the table, so a removal started by
            // mistake would show.
            RunFor(1.5f);
            EXPECT_TRUE(broken);
            continue;
        }
        EXPECT_FALSE(w->WallMain1->activeSelf());
        EXPECT_TRUE(broken->activeSelf());
        EXPECT_FALSE(w->GetComponent<BoxCollider>()->enabled());
        EXPECT_FALSE(hole->activeSelf());
        EXPECT_EQ(ui->wallsBroken, before + 1);
        for (Rigidbody* p : pieces) EXPECT_TRUE(!p->isKinematic && p->useGravity);
        // The release sets the bodies free at once, but their speed is read only after a frame has
        // stepped the physics.
        Frame();
        for (Rigidbody* p : pieces) EXPECT_GT(p->velocity().magnitude(), 0.5f);

        // A second break changes nothing.
        if (r.byBody) w->DestroyWall();
        else w->DestroyWallEnemyHit();
        EXPECT_EQ(ui->wallsBroken, before + 1);
        // For the shot wall this ends about 1.12 s after the break, before the 1.2 s removal. The
        // 0.2 s that follow end at about 1.32 s, after it.
        RunFor(r.piecesLife - 0.1f);
        EXPECT_TRUE(broken);
        RunFor(0.2f);
        EXPECT_FALSE(broken);
    }
}

TEST_F(TrackPropsTest, ThrownBodyBreaksTheWallPairItFallsInto) {
    Frame();
    Wall* a = MakeWall({-1.5f, 0, 10}, false);
    Wall* b = MakeWall({1.5f, 0, 10}, false);
    GameObject* pairObj = GameObject::Create("Pair", &world);
    pairObj->transform()->SetPosition({0, 1.5f, 10});
    auto* box = pairObj->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // The trigger is 6 wide and covers both walls, which meet at x 0. Its front face is at z 9.5,
    // ahead of the walls' at 9.75, so a body coming from lower z touches it first.
    box->size = {6, 3, 1};
    pairObj->AddComponent<WallController>()->_walls = {a, b};
    // Something that is not a thrown body touches the pair first: nothing happens.
    GameObject* other = GameObject::Create("Crate", &world);
    other->transform()->SetPosition({0, 1.5f, 10});
    // The crate sits inside the trigger and has a body of its own, so the contact is real; it
    // simply lacks the tag the thrown body carries.
    other->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    other->AddComponent<Rigidbody>()->isKinematic = true;
    RunFor(0.1f);
    EXPECT_FALSE(a->_exploidWall || b->_exploidWall);

    GameObject* body = GameObject::Create("Body", &world);
    body->tag = "DuvarEnemyHit";
    body->transform()->SetPosition({0, 1.5f, 8});
    body->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* rb = body->AddComponent<Rigidbody>();
    // Without gravity the body flies level. From z 8 at speed 10, with radius 0.3, it meets the
    // trigger after about 0.12 s, well within the half second allowed.
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 10});
    RunFor(0.5f);
    EXPECT_TRUE(a->_exploidWall && b->_exploidWall);
    EXPECT_FALSE(box->enabled());
}

// ---- lifts ----

class LiftTest : public TrackPropsTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the objects below need the current world and the
        // store.
        TrackPropsTest::SetUp();
        camGo = GameObject::Create("Camera", &world);
        camGo->tag = "MainCamera";
        camGo->AddComponent<Camera>();
        cam = camGo->AddComponent<Tolvane::PlayerCamera::CameraController>();
        GameObject* pg = GameObject::Create("Player", &world);
        pg->tag = "Player";
        pg->AddComponent<BoxCollider>();
        player = pg->AddComponent<PlayerController>();
        // Player and camera refer to each other, so both links are set by hand once the two
        // components exist.
        player->_cameraController = cam;
        cam->_playerController = player;

        GameObject* liftGo = GameObject::Create("Lift", &world);
        liftGo->transform()->SetPosition({0, 0, 30});
        lift = liftGo->AddComponent<LiftController>();
        lift->skydegistir = true;
        // The standing point lies at x 0.5, while the soldier starts at x -2, so the position
        // check after the ride shows that he was brought there.
        lift->_target1 = Child(liftGo, "Stand", {0.5f, 0, 2})->transform();
        lift->_liftDoor = Child(liftGo, "Door", {0, 0, 4})->transform();
        for (int k = 0; k < 4; ++k) player->skybox.push_back(Material::CreateSky(Color::white(), Color::white(), Color::white()));
        // The components get a frame to start before the run begins; only then is the soldier
        // moved next to the lift.
        Frame();
        player->PlayButton();
        player->transform()->SetPosition({-2, 0, 29});
    }
    // Game seconds from the trigger until the soldier has control again.
    double Ride() {
        lift->OnTrigger();
        const double start = Time::time;
        // The first 0.1 s runs whatever _lifting says, so a ride that raises the flag a little
        // late is not taken for a finished one.
        while (player->_lifting || Time::time - start < 0.1) {
            Frame();
            // A ride that never ends stops after 20 s of game time and fails the checks instead of
            // hanging the test.
            if (Time::time - start > 20) break;
        }
        return Time::time - start;
    }

    GameObject* camGo = nullptr;
    Tolvane::PlayerCamera::CameraController* cam = nullptr;
    PlayerController* player = nullptr;
    // Ride() uses whichever lift is stored here, so tests put a new one in this field for the next
    // ride.
    LiftController* lift = nullptr;
};

TEST_F(LiftTest, RideEndsOneFloorUpWithControlBackAndTheFeverClampReleased) {
    lift->PlayerFearableControl();
    EXPECT_TRUE(player->_liftFeverControl);
    // The clamp is set by hand beside the control flag from the call above, and the ride has to
    // release both.
    player->liftFeverClamped = true;
    const double took = Ride();
    // The expected time is 2.95 s plus one frame, about 2.97 s, and the tolerance is a little
    // under two frames.
    EXPECT_NEAR(took, kRide + kDt, 0.03);
    Vector3 p = player->transform()->position();
    EXPECT_NEAR(p.y, LiftController::kFloorHeight, 1e-3);
    EXPECT_NEAR(p.x, 0.5f, 0.05f);  // he stood at the cabin's standing point
    EXPECT_NEAR(lift->transform()->position().y, LiftController::kFloorHeight, 1e-3);
    EXPECT_EQ(player->_floor, 1);
    EXPECT_TRUE(player->control && player->fireable && player->run);
    EXPECT_FALSE(player->_liftFeverControl || player->liftFeverClamped);
    EXPECT_FALSE(cam->closeCam);
    // The ride to the first floor picks the sky at index 3, the last of the four from SetUp.
    EXPECT_EQ(RenderSettings::skybox, player->skybox[3]);
    RunFor(0.5f);
    // Angles are read from 0 to 360, so a door turned by -90 degrees shows as 270.
    EXPECT_NEAR(lift->_liftDoor->localEulerAngles().y, 270.0f, 1.0f);

    // The next lift goes up from the first floor to the second.
    GameObject* second = GameObject::Create("Lift2", &world);
    second->transform()->SetPosition({0, LiftController::kFloorHeight, 80});
    // This lift is given neither a standing point nor a door, and the ride must still carry the
    // soldier up and give control back.
    lift = second->AddComponent<LiftController>();
    Frame();
    Ride();
    EXPECT_NEAR(player->transform()->position().y, 2 * LiftController::kFloorHeight, 1e-3);
    EXPECT_NEAR(second->transform()->position().y, 2 * LiftController::kFloorHeight, 1e-3);
    EXPECT_EQ(player->_floor, 2);
}

TEST_F(LiftTest, MultiplierStretchesTheRideAndTheSkyStaysWhenItMayNotChange) {
    struct Row {
        const char* name;
        double multiplier;
        bool skyChange;
        size_t skies;
        bool skyChanged;
    };
    const Row rows[] = {
        {"twice as slow, no sky change", 2.0, false, 4, false},
        {"three skies only", 1.0, true, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from no sky at all, any sky found after the ride must have been set by it.
        RenderSettings::skybox = nullptr;
        Remote().Set("elevatorupmultiplier", r.multiplier);
        Remote().Set("SkyChange", r.skyChange);
        // Three skies leave index 3 empty, so the second row keeps the sky unchanged although the
        // setting allows a change.
        player->skybox.resize(r.skies);
        GameObject* go = GameObject::Create("Lift", &world);
        // The soldier has already gone up with the lift of the row before, so the new one is
        // placed at his present height, one unit ahead of him.
        go->transform()->SetPosition({0, player->transform()->position().y, player->transform()->position().z + 1});
        lift = go->AddComponent<LiftController>();
        lift->skydegistir = true;
        Frame();
        // Multiplier 2 makes 5.9 s of the 2.95 s. The extra frame is not stretched, so it is added
        // after the multiplication.
        EXPECT_NEAR(Ride(), kRide * r.multiplier + kDt, 0.03);
        EXPECT_EQ(RenderSettings::skybox != nullptr, r.skyChanged);
    }
}

// ---- the fever enemy switch and a lone cylinder ----

TEST_F(TrackPropsTest, MiniGameIsLiveOnlyWhileEnabledAndSwapsTheGroups) {
    GameObject* go = GameObject::Create("MiniGame", &world);
    auto* mini = go->AddComponent<MiniGameController>();
    mini->_normalEnemies = Child(nullptr, "Normal");
    mini->_feverEnemies = Child(nullptr, "Fever");
    // The groups start the opposite way round from what is checked below, so both must be switched
    // by the call.
    mini->_feverEnemies->SetActive(false);
    // No frame has run yet, so the instance must be registered as soon as the component is added.
    EXPECT_EQ(MiniGameController::Instance.get(), mini);
    mini->OpenMiniGame();
    EXPECT_FALSE(mini->_normalEnemies->activeSelf());
    EXPECT_TRUE(mini->_feverEnemies->activeSelf());
    // Disabling must clear the instance at once, so code that asks for it finds nothing while the
    // mini game is off.
    mini->SetEnabled(false);
    EXPECT_FALSE(MiniGameController::Instance);
}

TEST_F(TrackPropsTest, LoneCylinderHealthIsAFifthOnBonusLevels) {
    struct Row {
        int level;
        bool bonus;
    };
    // Level 0 divides evenly by four but is not a bonus level, so it needs a row of its own.
    const Row rows[] = {{3, false}, {4, true}, {8, true}, {0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        store->SetInt(Keys::Level, r.level);
        GameObject* gate = GameObject::Create("Gate", &world);
        // The gate starts turned by 30 degrees, and the last check expects the lone cylinder to
        // have turned its parent straight.
        gate->transform()->SetLocalRotation(Quaternion::Euler(0, 30, 0));
        GameObject* go = Child(gate, "Cylinder");
        auto* cylinder = go->AddComponent<SilindirController>();
        auto* varil = go->AddComponent<SingleVaril>();
        Frame();
        EXPECT_EQ(varil->bonus, r.bonus);
        // The SingleVaril keeps the full value and the cylinder gets a fifth of it by whole
        // division, so 23 would become 4.
        EXPECT_EQ(cylinder->_health, r.bonus ? varil->_health / 5 : varil->_health);
        if (r.level == 0) {
            // Level 0 has its own small range, from 2 to 7, checked here because the comparison
            // above would accept any value.
            EXPECT_GE(varil->_health, 2);
            EXPECT_LE(varil->_health, 7);
        }
        EXPECT_NEAR(gate->transform()->localEulerAngles().y, 0.0f, 1e-3);
    }
}

}  // namespace
