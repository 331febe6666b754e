// The soldier's trigger reactions: each tag's effect, whether the volume is switched off,
// hidden or destroyed afterwards, that one reaction runs per volume (the first matching tag),
// the paper-door bump and its late fail, and the final-stage fail that fires once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "barrier/BarrierPuff.h"
#include "barrier/EnvoirmentTriggerAbstract.h"
#include "barrier/KapiWeapon.h"
#include "barrier/PaperController.h"
#include "barrier/ScoreItemRotate.h"
#include "barrier/SilindirWeaponController.h"
#include "boot/progress_keys.h"
#include "enemy/EnemyController.h"
#include "enemy/RopeEnemyController.h"
#include "final/FinalTargetController.h"
#include "final/finalObstacleScript.h"
#include "final/stopFinal.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "player/BonusLevelCollider.h"
#include "player/CameraController.h"
#include "player/Clamper.h"
#include "player/KnifeTrigger.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
namespace Barrier = Tolvane::Barrier;

namespace {

// Shared by the fakes below, which have no link to the fixture: each override appends its own
// name, so a test can check both that a call was made and in what order. It is global, so SetUp
// and the table loops have to empty it, or entries from an earlier row would count in the next.
std::vector<std::string> calls;

struct FakePuff : Barrier::BarrierPuff {
    void Puff() override { calls.push_back("Puff"); }
};
struct FakeSparkle : Barrier::ScoreItemRotate {
    void ParticleClose() override { calls.push_back("ParticleClose"); }
};
struct FakeRide : Barrier::EnvoirmentTriggerAbstract {
    void OnTrigger() override { calls.push_back("OnTrigger"); }
};
// Its overrides do nothing, because the knife rows need only an enemy object whose _health they
// can set or leave at its default.
struct FakeEnemy : Tolvane::Enemy::AbstractEnemy {
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
    void OnHit(int, Vector3) override {}
};
struct FakePaper : Barrier::PaperController {
    void PlayerTrigger() override { calls.push_back("PlayerTrigger"); }
};

// Matches by name alone over the whole list Recent() returns, not just over the events of the
// current row. Where a row must prove that nothing was sent, the paper-door test compares the
// list's size instead.
bool SentEvent(const std::string& name) {
    for (const auto& e : AnalyticsService().Recent())
        if (e.name == name) return true;
    return false;
}
// Gives the exact number where SentEvent gives only yes or no; the final-stage test needs it to
// prove that a repeated entry sends no second event.
int CountEvent(const std::string& name) {
    const auto& r = AnalyticsService().Recent();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](const auto& e) { return e.name == name; }));
}

// Holds one world with a UI, a progress store and a frame loop. Members are public because the row
// lambdas reach them through a TriggerTest&, and C++ does not let a TEST_F body, which is a
// derived class, use protected members through a base reference.
class TriggerTest : public ::testing::Test {
public:
    // Resets the process-wide state (time, input, current store, remote values, current world)
    // before the first component exists, so the UIManager created at the end already finds the new
    // store and world. gtest runs this once per test and not per table row, so table loops repeat
    // the parts they need.
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        // Only the raw pointer is handed over; the fixture keeps ownership through its unique_ptr.
        SetCurrentStore(store.get());
        store->SetInt(Tolvane::Keys::Level, 3);
        Remote().Clear();
        World::SetCurrent(&world);
        MachineOutput::SetEnabled(false);
        calls.clear();
        ui = GameObject::Create("UI", &world)->AddComponent<UIManager>();
    }
    void TearDown() override {
        // Must come before the fixture's members are destroyed: store is declared after world and
        // so dies first, while components still exist. Clearing the pointer keeps the current
        // store from dangling.
        SetCurrentStore(nullptr);
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }
    // Builds a soldier with no weapon manager, weapons or camera; a test that needs one adds it.
    // The new soldier also replaces the player member, which the row lambdas use.
    PlayerController* Spawn() {
        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        go->layer = 8;
        auto* body = go->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {0.8f, 1.8f, 0.8f};
        // Half the height of 1.8, so the box spans y 0 to 1.8 and the soldier's origin is at his
        // feet.
        box->center = {0, 0.9f, 0};
        player = go->AddComponent<PlayerController>();
        GameObject* crosshair = GameObject::Create("Crosshair", &world);
        player->_crosshair = crosshair;
        // The first frame runs Start on the new components. PlayButton comes after it, so the run
        // begins on a soldier that is already set up.
        Frame();
        player->PlayButton();
        return player;
    }
    // A trigger volume far from the soldier (reactions are sent directly), optionally under a
    // parent object.
    BoxCollider* Volume(const char* tag, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(tag, &world);
        go->tag = tag;
        go->layer = 13;
        // Far enough that no real contact adds a second reaction: even at the 20 units per second
        // of the FinalRunner row, half a second covers only 10 of the 500 units.
        go->transform()->SetPosition({0, 0, 500});
        if (parent) go->transform()->SetParent(parent->transform());
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        return box;
    }
    GameObject* Object(const char* name) { return GameObject::Create(name, &world); }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    // Rounds to the nearest whole frame, so a product that falls just short of an integer loses
    // none: 0.5 s gives 30.5, cut to 30 frames, and 0.75 s gives 45.
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }

    // Has to be declared before loop, which takes a reference to it on construction. Members are
    // destroyed in reverse order, so the loop is gone before the world it refers to.
    World world;
    Loop loop{world};
    // Stays at its default here, so the frames run without any player input.
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    // Points into the world and does not own the screen. A test that destroys the world's objects
    // must assign a new one before it reads this again.
    UIManager* ui = nullptr;
    PlayerController* player = nullptr;
};

// One reaction per tag: what it does, and what becomes of the volume.
// The documented vocabulary, in the order the soldier tests it. The order decides which
// reaction a volume gets, so it is checked entry by entry, and each tag has its own reaction.
TEST(TriggerReactions, TagsAreTestedInTheDocumentedOrderEachWithItsOwnReaction) {
    // Compared letter by letter, odd spellings such as "EnvoirmentTriggerTag" and "BonusColider"
    // included, so a tag renamed on one side only fails here.
    const std::vector<std::string_view> documented = {
        "ScoreItem", "EnvoirmentTriggerTag", "KnifeTrigger", "Barrier", "RightMove", "SilindirWeapon",
        "kapiWeapon", "LeftMove", "NewFinish", "EnemyBullet", "Clamp", "RewardWeapon",
        "JumpWall", "Kagit", "FinalKuklaTrigger", "Diken", "FinalDuvar", "StopFinal",
        "EnemyFireControl", "level1final", "BonusColider", "BonusLevelStarter", "FinalRunner",
    };
    const auto table = PlayerController::TriggerReactions();
    // Fatal on purpose: the loop runs over the table's size and indexes documented with the same
    // i, so a longer table would read past the end.
    ASSERT_EQ(table.size(), documented.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].tag, documented[i]) << "entry " << i + 1;
        ASSERT_NE(table[i].react, nullptr) << table[i].tag;
        // Compares each entry with those before it, which covers each pair once: entry 3 is
        // checked against 1 and 2. Two tags sharing one reaction would fail.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(table[i].react, table[j].react) << table[i].tag << " " << table[j].tag;
    }
}

// Runs the rows in one fixture. Each gets a fresh soldier and volume, adds its own parts, has the
// entry sent by hand, runs 30 frames and then checks the volume and the effect. The end of the
// loop undoes what a row may have changed, so a row that touches other global state needs its
// reset there too.
TEST_F(TriggerTest, EachTagHasItsReactionAndLeavesItsVolumeAsTheTableSays) {
    // Stays means the object is active with its collider on; Off leaves the object active but
    // disables the collider; Hidden deactivates the object; Destroyed means the handle no longer
    // finds it.
    enum class After { Stays, Off, Hidden, Destroyed };
    struct Row {
        const char* name;
        const char* tag;
        std::function<void(TriggerTest&, BoxCollider*)> build;  // before the volume is entered
        After after;
        std::function<void(TriggerTest&)> check;  // after the reaction (and 0.5 s of frames)
    };
    const Row rows[] = {
        {"gate on level 3", "ScoreItem",
         [](TriggerTest& t, BoxCollider* v) {
             // The sparkle sits on the volume itself and the puff on a child, so the reaction has
             // to find both places. The check below compares the whole list, so the puff must come
             // first and neither may run twice.
             v->gameObject()->AddComponent<FakeSparkle>();
             GameObject* puff = t.Object("Puff");
             puff->transform()->SetParent(v->transform());
             puff->AddComponent<FakePuff>();
         },
         After::Off,
         [](TriggerTest& t) {
             EXPECT_EQ(calls, (std::vector<std::string>{"Puff", "ParticleClose"}));
             EXPECT_EQ(t.player->levelUpCount, 2) << "one level-up (each counts twice)";
         }},
        {"gate on level 8", "ScoreItem", [](TriggerTest& t, BoxCollider*) { t.store->SetInt(Tolvane::Keys::Level, 8); },
         After::Off, [](TriggerTest& t) { EXPECT_EQ(t.player->levelUpCount, 4) << "two level-ups"; }},
        {"lift or prop", "EnvoirmentTriggerTag",
         [](TriggerTest&, BoxCollider* v) { v->gameObject()->AddComponent<FakeRide>(); }, After::Off,
         [](TriggerTest&) { EXPECT_EQ(calls, std::vector<std::string>{"OnTrigger"}); }},
        {"knife, enemy alive", "KnifeTrigger",
         [](TriggerTest& t, BoxCollider* v) {
             // Health above zero makes this the living enemy, and the knife volume is used up. The
             // next row leaves _health at its default, which has to count as dead for the volume
             // to stay on.
             auto* enemy = t.Object("Enemy")->AddComponent<FakeEnemy>();
             enemy->_health = 5;
             v->gameObject()->AddComponent<KnifeTrigger>()->_abstractEnemy = enemy;
         },
         After::Off, nullptr},
        {"knife, enemy dead", "KnifeTrigger",
         [](TriggerTest& t, BoxCollider* v) {
             v->gameObject()->AddComponent<KnifeTrigger>()->_abstractEnemy = t.Object("Enemy")->AddComponent<FakeEnemy>();
         },
         After::Stays, nullptr},
        {"knife before a rope enemy", "KnifeTrigger",
         [](TriggerTest& t, BoxCollider* v) {
             // No KnifeTrigger component here: the enemy can be reached only through the volume's
             // parent.
             GameObject* rope = t.Object("Rope");
             rope->AddComponent<Tolvane::Enemy::RopeEnemyController>()->_health = 3;
             v->transform()->SetParent(rope->transform());
         },
         After::Off, nullptr},
        {"barrier", "Barrier", nullptr, After::Destroyed,
         [](TriggerTest& t) { EXPECT_EQ(t.player->levelDownCount, 1); }},
        {"enemy bullet (its tag decides, not the components it carries)", "EnemyBullet",
         [](TriggerTest&, BoxCollider* v) { v->gameObject()->AddComponent<Clamper>(); }, After::Hidden,
         [](TriggerTest& t) {
             EXPECT_EQ(t.player->levelDownCount, 1);
             // A Clamper is what the Clamp row uses to set this flag, so a false here shows that
             // carrying the component is not enough.
             EXPECT_FALSE(t.player->_changeClamp);
         }},
        {"clamp", "Clamp", [](TriggerTest&, BoxCollider* v) { v->gameObject()->AddComponent<Clamper>(); }, After::Stays,
         [](TriggerTest& t) { EXPECT_TRUE(t.player->_changeClamp); }},
        {"weapon door pickup", "kapiWeapon",
         [](TriggerTest&, BoxCollider* v) { v->gameObject()->AddComponent<Barrier::KapiWeapon>()->level = 3; },
         After::Hidden, [](TriggerTest& t) { EXPECT_GT(t.player->levelUpCount, 0); }},
        {"reward weapon", "RewardWeapon", nullptr, After::Hidden,
         [](TriggerTest& t) { EXPECT_GT(t.player->levelUpCount, 0); }},
        {"finish of a final track", "NewFinish", nullptr, After::Stays, nullptr},
        {"final wall", "FinalDuvar",
         [](TriggerTest& t, BoxCollider* v) {
             auto* wall = v->gameObject()->AddComponent<finalObstacleScript>();
             wall->enemies = {t.Object("K1"), t.Object("K2")};
             // An older entry that must go: the check expects 2, the wall's K1 and K2, where
             // appending would give 3.
             t.player->_finalKuklas = {t.Object("Old")};
         },
         After::Stays, [](TriggerTest& t) { EXPECT_EQ(t.player->_finalKuklas.size(), 2u); }},
        {"stop final", "StopFinal",
         [](TriggerTest& t, BoxCollider* v) {
             // The enemy list sits on the parent and not on the volume, so the reaction has to
             // look upwards to fill the soldier's finalEnemies.
             GameObject* stop = t.Object("Stop");
             stop->AddComponent<stopFinal>()->finalEnemies = {t.Object("E1"), t.Object("E2")};
             v->transform()->SetParent(stop->transform());
         },
         After::Stays,
         [](TriggerTest& t) {
             EXPECT_EQ(t.player->_forwardSpeed, 0.0f);
             EXPECT_TRUE(t.player->_finalControl);
             EXPECT_EQ(t.player->_whichFinal, 1);
             EXPECT_EQ(t.player->finalEnemies.size(), 2u);
         }},
        {"spikes", "Diken",
         [](TriggerTest& t, BoxCollider*) {
             // Spawn gives the soldier no camera, so the row supplies the one that the reaction
             // attaches to him. The old dummy is there to show that the target list is emptied.
             t.player->_cameraController = t.Object("Camera")->AddComponent<Tolvane::PlayerCamera::CameraController>();
             t.player->_finalKuklas = {t.Object("Old")};
         },
         After::Off,
         [](TriggerTest& t) {
             EXPECT_EQ(t.player->_cameraController->transform()->parent(), t.player->transform());
             EXPECT_TRUE(t.player->_cameraController->closeCam);
             EXPECT_TRUE(t.player->_finalKuklas.empty());
         }},
        {"end dummy of a final line", "FinalKuklaTrigger", nullptr, After::Stays,
         [](TriggerTest& t) {
             // The screen being up is not enough: _status tells a win from a loss, and the fail
             // tests below expect it to be false.
             EXPECT_TRUE(t.ui->resultShown() && t.ui->_status);
             EXPECT_TRUE(SentEvent("0_level_up_count_on_win"));
         }},
        {"finish volume", "level1final", nullptr, After::Stays,
         [](TriggerTest& t) {
             EXPECT_TRUE(t.ui->resultShown() && t.ui->_status);
             EXPECT_FALSE(t.player->gameOn);
         }},
        {"bonus run start", "BonusLevelStarter",
         [](TriggerTest& t, BoxCollider* v) {
             GameObject* bonus = t.Object("Bonus");
             bonus->AddComponent<Tolvane::Player::BonusLevelCollider>();
             v->transform()->SetParent(bonus->transform());
         },
         After::Stays,
         [](TriggerTest& t) {
             // No enemy in the run: the watch ends at once and the soldier sprints to the safe.
             EXPECT_FALSE(t.world.FindObjectOfType<Tolvane::Player::BonusLevelCollider>()->started);
             EXPECT_TRUE(t.player->_isRunning);
         }},
        {"run to the finish", "FinalRunner", [](TriggerTest&, BoxCollider*) { Remote().Set("FinalRunSpeed", 20.0); },
         After::Stays,
         [](TriggerTest& t) {
             // The remote value is set after Spawn and just before the entry, so this passes only
             // if the speed is read when the volume is entered.
             EXPECT_FLOAT_EQ(t.player->_forwardSpeed, 20.0f);
             EXPECT_FALSE(t.player->_crosshair->activeSelf());
         }},
        {"any other tag", "Untagged", nullptr, After::Stays,
         [](TriggerTest& t) {
             EXPECT_TRUE(t.player->gameOn);
             EXPECT_EQ(t.player->levelUpCount + t.player->levelDownCount, 0);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        // Comes before build, because some rows change t.player there.
        Spawn();
        BoxCollider* v = Volume(r.tag);
        // Taken while the object exists, since v is a raw pointer that dangles once the volume is
        // destroyed. The checks below test this handle first, and && then keeps them from reading
        // v.
        Ref<GameObject> volume(v->gameObject());
        // Rows with nullptr hold an empty std::function, and calling one throws.
        if (r.build) r.build(*this, v);
        player->OnTriggerEnter(*v);
        // Some effects are spread over frames, such as the counted level-ups of a pickup, so the
        // checks wait half a second.
        Frames(0.5f);
        switch (r.after) {
            case After::Stays: EXPECT_TRUE(volume && volume->activeSelf() && v->enabled()); break;
            case After::Off: EXPECT_TRUE(volume && volume->activeSelf() && !v->enabled()); break;
            case After::Hidden: EXPECT_TRUE(volume && !volume->activeSelf()); break;
            case After::Destroyed: EXPECT_FALSE(volume); break;
        }
        if (r.check) r.check(*this);
        // Next row: a fresh soldier, screen and track.
        for (const auto& o : world.objects()) Destroy(o.get());
        Frame();
        Remote().Clear();
        // SetUp does not run between rows, and the level 8 gate row has overwritten this value.
        store->SetInt(Tolvane::Keys::Level, 3);
        // The old screen was destroyed with the rest. The new one is made after the sweep and its
        // frame, so it is not caught by them.
        ui = Object("UI")->AddComponent<UIManager>();
    }
}

TEST_F(TriggerTest, OnlyTheFirstTurnOfARunIsTaken) {
    Spawn();
    Log::BeginCapture();
    player->OnTriggerEnter(*Volume("RightMove"));
    EXPECT_TRUE(player->_finalTargetAtadi);
    player->OnTriggerEnter(*Volume("LeftMove"));
    player->OnTriggerEnter(*Volume("RightMove"));
    auto lines = Log::EndCapture();
    // The flag alone cannot show that later turns are ignored, so the log decides: if the second
    // RightMove were taken too, the count would be 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("RightGecti")), 1);
}

TEST_F(TriggerTest, PickingOneCylinderWeaponMakesTheOthersFallAway) {
    Spawn();
    std::vector<Rigidbody*> others;
    for (int i = 0; i < 2; ++i) {
        BoxCollider* w = Volume("SilindirWeapon");
        auto* body = w->gameObject()->AddComponent<Rigidbody>();
        // Starts with gravity off so that the check for useGravity below proves a change made by
        // the pickup.
        body->useGravity = false;
        body->isKinematic = true;
        others.push_back(body);
        player->weaponsToCollect.emplace_back(w->gameObject());
    }
    // Not added to weaponsToCollect, so the list holds just the two that must fall.
    BoxCollider* picked = Volume("SilindirWeapon");
    auto* weapon = picked->gameObject()->AddComponent<Barrier::SilindirWeaponController>();
    weapon->_levelUpCount = 2;
    player->OnTriggerEnter(*picked);
    EXPECT_FALSE(picked->gameObject()->activeSelf());
    EXPECT_TRUE(player->weaponsToCollect.empty());
    for (Rigidbody* b : others) {
        EXPECT_TRUE(b->useGravity);
        EXPECT_FALSE(b->GetComponent<BoxCollider>()->enabled()) << "no longer collectable";
    }
    // The others fall away and the picked one is hidden at once, but the level-ups take several
    // frames, so only the count waits.
    Frames(0.5f);
    EXPECT_EQ(player->levelUpCount, 4) << "two level-ups, each counted twice";
}

TEST_F(TriggerTest, AFinalWallVaultTargetsTheLivingDummiesBehindIt) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "final aiming" : "on the track");
        Spawn();
        // Set directly instead of through a StopFinal volume, so that the two passes differ in
        // nothing else.
        player->_finalControl = aiming;
        GameObject* wall = Object("FinalWall");
        auto* obstacle = wall->AddComponent<finalObstacleScript>();
        GameObject* alive = Object("Alive");
        alive->AddComponent<Tolvane::Final::FinalTargetController>();
        GameObject* dead = Object("Dead");
        dead->AddComponent<Tolvane::Final::FinalTargetController>()->dead = true;
        // One living dummy listed twice and one dead: while aiming, the three entries must shrink
        // to a single target.
        obstacle->enemies = {alive, dead, alive};
        GameObject* old = Object("Old");
        player->_finalKuklas = {old};
        player->OnTriggerEnter(*Volume("JumpWall", wall));
        if (aiming) {
            ASSERT_EQ(player->_finalKuklas.size(), 1u) << "the dead one and the repeat are left out";
            EXPECT_EQ(player->_finalKuklas[0].get(), alive);
        } else {
            ASSERT_EQ(player->_finalKuklas.size(), 1u);
            // The list has one entry in both passes, so only the identity of that entry tells an
            // untouched list from a replaced one.
            EXPECT_EQ(player->_finalKuklas[0].get(), old);
        }
        for (const auto& o : world.objects()) Destroy(o.get());
        Frame();
        ui = Object("UI")->AddComponent<UIManager>();
    }
}

// The last two rows give the soldier the same weak level as the first, so only the fever or the
// torn flag can explain why he passes. A failing row is also a bumped one: the loss comes from the
// bump.
TEST_F(TriggerTest, PaperDoorBumpsTheSoldierBackAndFailsAWeakOne) {
    struct Row {
        const char* name;
        int tier, item;
        bool feverFire, torn, trueDoor;
        bool bumped, fails;
    } rows[] = {
        {"weak soldier", 0, 1, false, false, false, true, true},
        {"strong enough", 0, 2, false, false, true, true, false},
        {"fever firing", 0, 1, true, false, false, false, false},
        {"torn flag", 0, 1, false, true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Spawn();
        // Set after Spawn, because the soldier's Start chooses a starting level itself and would
        // overwrite these.
        player->WeaponLevel = r.tier;
        player->WeaponItemLevel = r.item;
        player->feverFire = r.feverFire;
        GameObject* flag = Object("Flag");
        auto* paper = flag->AddComponent<FakePaper>();
        paper->kill = r.torn;
        paper->_trueDoor = r.trueDoor;
        // Taken just before the entry, so that a passing soldier can be shown to send no event of
        // any name.
        const size_t events = AnalyticsService().Recent().size();
        player->OnTriggerEnter(*Volume("Kagit", flag));
        auto* body = player->GetComponent<BoxCollider>();
        EXPECT_EQ(player->run, !r.bumped);
        EXPECT_EQ(body->enabled(), !r.bumped) << "the soldier's collider is off during the jump";
        EXPECT_EQ(paper->sekmeCount, r.bumped ? 1 : 0);
        EXPECT_EQ(calls.size(), r.bumped ? 1u : 0u);
        if (r.bumped) EXPECT_TRUE(SentEvent(r.trueDoor ? "greenflagcarpma" : "redflagcarpma"));
        else EXPECT_EQ(AnalyticsService().Recent().size(), events);
        Frames(0.75f);  // the jump back lands
        EXPECT_EQ(player->run, !r.fails) << "a weak soldier stops on landing, the others run on";
        EXPECT_EQ(player->gameOn, !r.fails);
        EXPECT_TRUE(body->enabled());
        // The weak soldier stops where he lands. The strong one runs on for the rest of the 45
        // frames and has won back about 0.3, hence -9.7.
        if (r.bumped) { EXPECT_NEAR(player->transform()->position().z, r.fails ? -10.0f : -9.7f, 0.2f) << "10 back"; }
        // The loss is decided on landing but the screen opens later, so it is checked 165 frames
        // after the contact (45 + 120).
        Frames(2.0f);
        EXPECT_EQ(ui->resultShown(), r.fails);
        if (r.fails) { EXPECT_FALSE(ui->_status); }
        for (const auto& o : world.objects()) Destroy(o.get());
        Frame();
        calls.clear();
        // Restarts the clock as SetUp does, so each row begins at the same time.
        Time::Reset();
        ui = Object("UI")->AddComponent<UIManager>();
    }
}

TEST_F(TriggerTest, FinalEnemiesReachingTheSoldierLoseTheLevelOnceAndOnlyWhileAiming) {
    Spawn();
    GameObject* stop = Object("Stop");
    auto* waves = stop->AddComponent<stopFinal>();
    GameObject* soldierEnemy = Object("FinalEnemy");
    soldierEnemy->AddComponent<BoxCollider>();
    auto* enemy = soldierEnemy->AddComponent<Tolvane::Enemy::EnemyController>();
    // Set to true so that the false expected below shows the reaction stopped this enemy.
    enemy->_finalMove = true;
    waves->finalEnemies = {soldierEnemy};
    BoxCollider* reach = Volume("EnemyFireControl");

    player->OnTriggerEnter(*reach);  // not aiming yet: nothing
    EXPECT_TRUE(reach->enabled());
    EXPECT_FALSE(player->_finalBool);

    // Turns on final aiming and hands the parent's enemies to the soldier. The same reach volume
    // that did nothing above now has an effect.
    player->OnTriggerEnter(*Volume("StopFinal", stop));
    player->OnTriggerEnter(*reach);
    // Sent by hand, so the disabled collider does not hold it back: the reaction itself must
    // refuse the second entry.
    player->OnTriggerEnter(*reach);
    EXPECT_FALSE(reach->enabled());
    EXPECT_TRUE(player->finalFail && player->_canMoveFinal);
    EXPECT_TRUE(enemy->_died);
    EXPECT_FALSE(enemy->_finalMove);
    EXPECT_FALSE(soldierEnemy->GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(CountEvent("gang_final_fail"), 1);
    Frames(2.0f);
    EXPECT_TRUE(ui->resultShown());
    EXPECT_FALSE(ui->_status);
    EXPECT_FALSE(ui->normalFail);
}

// Through real contacts: the soldier runs into a barrier at his lowest step and the level ends.
TEST_F(TriggerTest, RunningIntoABarrierAtTheLowestStepFails) {
    // He starts on his lowest step and picks nothing up, so a single hit has to end the run.
    Spawn();
    GameObject* barrier = Object("Barrier");
    barrier->tag = "Barrier";
    barrier->layer = 13;
    // Built by hand because Volume places its trigger out of reach. The box covers z 3.75 to 4.25,
    // so the soldier, whose box reaches 0.4 ahead of him, touches it at about z 3.35; its width of
    // 8 leaves no way round within 4 units to either side.
    barrier->transform()->SetPosition({0, 1, 4});
    auto* box = barrier->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {8, 2, 0.5f};
    // The raw barrier pointer must not be used after the hit; the handle can still be asked
    // whether the object exists.
    Ref<GameObject> handle(barrier);
    Frames(1.5f);
    EXPECT_FALSE(handle) << "the barrier is destroyed";
    EXPECT_EQ(player->levelDownCount, 1);
    // The hit is counted at once, but the fail screen follows only after a delay.
    Frames(2.0f);
    EXPECT_TRUE(ui->resultShown());
    EXPECT_FALSE(ui->_status);
}

}  // namespace
