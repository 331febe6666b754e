// The soldier's weapon level: the starting gun and its bounds, one-step level-ups and
// level-downs across tier boundaries with their morphs, caps and events, the pickup sequences,
// the fever entry check, the fire-delay table and the per-tier firing data, the items'
// effects and the hand-over animation events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "player/AnimEvent.h"
#include "player/PlayerController.h"
#include "player/WeaponItemController.h"
#include "player/WeaponManager.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
using Tolvane::Weapon::WeaponItemController;
using Tolvane::Weapon::WeaponManager;
namespace Keys = Tolvane::Keys;

namespace {

const char* const kGuns[PlayerController::kTierCount] = {
    "glock",  "mp5",   "smg1",          "p90",    "m7",     "ak47",          "aug",   "mtar",
    "rifle5", "rifle4", "rifle7",       "scarL",  "m4a1",   "assoultRifle2", "rifle3", "rifle6",
    "assoultRifle1", "cobra", "bandy",  "m249",   "megagun", "minigun"};

// Items per tier in the test rig: different counts on both sides of the boundaries tested.
int ItemsOf(int tier) {
    switch (tier) {
        case 4: return 2;
        case 5: return 4;
        case 12: return 5;
        default: return 3;
    }
}

std::shared_ptr<Mesh> GrowMesh() {
    static std::shared_ptr<Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>(*Mesh::Box());
        std::vector<Vector3> deltas;
        for (const Vertex& v : m->vertices) deltas.push_back(-v.position);  // shrinks to the centre
        m->AddBlendShape("grow", deltas);
        return m;
    }();
    return mesh;
}

class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    // A soldier holding a 22-tier rig: tier roots with a body (fire and casing points under it)
    // and items that grow, each with its controller and burst.
    PlayerController* Spawn(int level = 5, int selected = 0, int openNewWeapon = 0) {
        store->SetInt(Keys::Level, level);
        store->SetInt(Keys::SelectedWeaponLevel, selected);
        if (selected > 0) store->SetInt(Keys::WeaponOpen(selected - 1), 1);  // a gun the player owns
        store->SetInt(Keys::OpenNewWeapon, openNewWeapon);
        GameObject* go = GameObject::Create("Player", &world);
        auto* p = go->AddComponent<PlayerController>();
        auto* wm = go->AddComponent<WeaponManager>();
        p->_weaponManager = wm;
        GameObject* rig = GameObject::Create("Rig", &world);
        rig->transform()->SetParent(go->transform());
        GameObject* main = GameObject::Create("MainFire", &world);
        main->transform()->SetParent(go->transform());
        main->transform()->SetLocalPosition({0, 1.2f, 0.8f});
        p->_mainFirePoss = main->transform();
        const TypeInfo& type = PlayerController::StaticTypeInfo();
        for (int t = 0; t < PlayerController::kTierCount; ++t) {
            GameObject* root = GameObject::Create(kGuns[t], &world);
            root->transform()->SetParent(rig->transform());
            GameObject* body = GameObject::Create("Body", &world);
            body->transform()->SetParent(root->transform());
            GameObject* fire = GameObject::Create("Fire", &world);
            fire->transform()->SetParent(body->transform());
            fire->transform()->SetLocalPosition({0, 1, 0.5f + 0.1f * t});
            GameObject* kovan = GameObject::Create("Kovan", &world);
            kovan->transform()->SetParent(body->transform());
            kovan->transform()->SetLocalPosition({0.1f, 1, 0.2f});
            // The point fields are set by name, as content does.
            SetPoint(type, p, std::string("_") + kGuns[t] + "FirePoss", fire->transform());
            SetPoint(type, p, std::string("_") + kGuns[t] + "KovanPoss", kovan->transform());
            for (int i = 0; i < ItemsOf(t); ++i) {
                GameObject* item = GameObject::Create("Item" + std::to_string(i), &world);
                item->transform()->SetParent(root->transform());
                auto* r = item->AddComponent<SkinnedMeshRenderer>();
                r->mesh = GrowMesh();
                r->SetBlendShapeWeight(0, i == 0 ? 0.0f : 100.0f);
                auto* ctrl = item->AddComponent<WeaponItemController>();
                auto* burst = item->AddComponent<ParticleSystem>();
                burst->playOnAwake = false;
                burst->looping = false;
                ctrl->_particles = burst;
                ctrl->_effectPoss = item->transform();
            }
            p->_weapons.emplace_back(root->transform());
        }
        GameObject* laser = GameObject::Create("Laser", &world);
        GameObject* crosshair = GameObject::Create("Crosshair", &world);
        p->_laser = laser;
        p->_crosshair = crosshair;
        Frame();  // Start
        return p;
    }
    static void SetPoint(const TypeInfo& type, PlayerController* p, const std::string& name, Transform* t) {
        const FieldInfo* f = type.FindField(name);
        ASSERT_NE(f, nullptr) << name;
        *static_cast<Ref<Transform>*>(f->addr(p)) = t;
    }
    // Puts the soldier on (tier, item) as the steps would leave him.
    static void Place(PlayerController* p, int tier, int item) {
        p->WeaponLevel = tier;
        p->WeaponItemLevel = item;
        p->RefreshWeapon();
        p->WeaponVisualControl();
        for (int i = 0; i <= item && i < static_cast<int>(p->_weaponItems.size()); ++i)
            p->_weaponItems[static_cast<size_t>(i)]->SetBlendShapeWeight(0, 0.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    // Runs frames until the soldier's pending morphs and pickups are over (at most `seconds`).
    void RunFor(float seconds) { Frames(static_cast<int>(seconds * 60.0f) + 1); }
    static int VisibleItems(PlayerController* p) {
        int n = 0;
        for (const auto& r : p->_weaponItems) n += r->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    void Record(PlayerController* p) {
        p->onUpgradeWeaponLevel.Add([this](int t, bool up) { events.push_back("tier " + std::to_string(t) + (up ? " up" : " down")); });
        p->onUpgradeWeaponItem.Add([this](bool up) { events.push_back(up ? "item up" : "item down"); });
        p->onUpgradeForSilindir.Add([this](bool up) { events.push_back(up ? "silindir up" : "silindir down"); });
    }
    // Weapon fails sent since the fixture was made, and whether the fail screen is up.
    int StackLost() const {
        int n = 0;
        for (const auto& e : AnalyticsService().Recent())
            if (e.seq > analyticsStart && e.name == "_stack_lost_fail") ++n;
        return n;
    }
    static bool FailShown() { return UIManager::Instance && UIManager::Instance->resultShown(); }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    std::vector<std::string> events;
    uint64_t analyticsStart = AnalyticsService().Recent().empty() ? 0 : AnalyticsService().Recent().back().seq;
};

// ---- start ----

TEST_F(WeaponTest, StartWeaponFollowsTheLevelAndTheNewWeaponFlag) {
    struct Row {
        int level, openNewWeapon, selected;
        int tier, cap;
    } rows[] = {
        {5, 0, 2, 2, 21},    // ordinary level: the chosen gun, every tier open
        {5, 1, 2, 5, 21},    // a new weapon starts three tiers higher
        {5, 1, 20, 21, 21},  // ... but never above the minigun
        {8, 0, 2, 2, 5},     // every fourth level: three tiers above the start
        {8, 1, 2, 5, 8},
        {8, 1, 20, 21, 21},  // s + 3 of 22 or more
        {8, 1, 19, 21, 21},  // s + 3 = 22
        {8, 1, 18, 21, 21},  // s + 3 = 21: start 21, its cap held at the top tier
        {8, 0, 20, 20, 21},  // the cap never points above the top tier
        {4, 0, 0, 0, 3},
        {3, 0, 30, 0, 21},   // a saved choice beyond the guns (a damaged store) starts on the first gun
        {3, 0, -2, 0, 21},
    };
    for (const auto& r : rows) {
        PlayerController* p = Spawn(r.level, r.selected, r.openNewWeapon);
        EXPECT_EQ(p->WeaponLevel, r.tier) << r.level << "/" << r.openNewWeapon << "/" << r.selected;
        EXPECT_EQ(p->_minLevel, r.tier);
        EXPECT_EQ(p->_startLevel, r.tier);
        EXPECT_EQ(p->_maxLevel, r.cap) << r.level << "/" << r.openNewWeapon << "/" << r.selected;
        EXPECT_EQ(p->WeaponItemLevel, 0);
        // Only the starting gun is in the hand, with its first item.
        for (int t = 0; t < PlayerController::kTierCount; ++t)
            EXPECT_EQ(p->_weapons[static_cast<size_t>(t)]->gameObject()->activeSelf(), t == r.tier) << t;
        EXPECT_EQ(VisibleItems(p), 1);
        EXPECT_EQ(p->CurrentWeaponRenderer.get(), p->_weaponItems[0].get());
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(WeaponTest, TierDataComesFromTheTiersOwnPointsButBulletsLeaveTheMainFirePoint) {
    struct Row {
        int tier;
        float casingScale;
    } rows[] = {{0, 0.5f}, {1, 0.5f}, {2, 0.6f}, {4, 0.6f}, {5, 0.75f}, {6, 0.75f}, {7, 0.85f}, {12, 0.85f}, {13, 1.0f}, {21, 1.0f}};
    PlayerController* p = Spawn();
    p->transform()->SetPosition({0, 0, 10});
    for (const auto& r : rows) {
        p->WeaponLevel = r.tier;
        p->AdjustWeaponStatus();
        EXPECT_FLOAT_EQ(p->bulletScale, r.casingScale) << r.tier;
        EXPECT_EQ(p->bulletName, "HeawyBullet");
        EXPECT_NEAR(p->dirFirePos, 0.5f + 0.1f * r.tier, 1e-4f) << r.tier;
        EXPECT_NEAR(p->kovanPos.z, 10.2f, 1e-4f);
        EXPECT_NEAR(p->firePos.z, 10.8f, 1e-4f);
    }
}

// ---- steps ----

TEST_F(WeaponTest, StepsCrossTierBoundariesWithTheRightItemCounts) {
    PlayerController* p = Spawn(5, 4);  // tier 4 has 2 items, tier 5 has 4
    p->_maxLevel = 6;
    struct Step {
        bool up;
        int tier, item, visible;
    } steps[] = {
        {true, 4, 1, 2}, {true, 5, 0, 1}, {true, 5, 1, 2}, {true, 5, 2, 3}, {true, 5, 3, 4},
        {true, 6, 0, 1}, {false, 5, 3, 4}, {false, 5, 2, 3}, {false, 5, 1, 2}, {false, 5, 0, 1}, {false, 4, 1, 2},
    };
    for (const auto& s : steps) {
        if (s.up) p->LevelUp(5);
        else p->LevelDown();
        RunFor(0.3f);  // the step down waits for its shrink
        EXPECT_EQ(p->WeaponLevel, s.tier) << (s.up ? "up to " : "down to ") << s.tier << "/" << s.item;
        EXPECT_EQ(p->WeaponItemLevel, s.item) << s.tier << "/" << s.item;
        EXPECT_EQ(VisibleItems(p), s.visible) << s.tier << "/" << s.item;
        EXPECT_EQ(p->WeaponItemLevelCount(), ItemsOf(s.tier));
        EXPECT_EQ(p->CurrentWeaponRenderer.get(), p->_weaponItems[static_cast<size_t>(s.item)].get());
        for (int t = 0; t < PlayerController::kTierCount; ++t)
            EXPECT_EQ(p->_weapons[static_cast<size_t>(t)]->gameObject()->activeSelf(), t == s.tier);
    }
}

TEST_F(WeaponTest, TierZeroCountsThreeItemsForTheBar) {
    PlayerController* p = Spawn(5, 0);
    EXPECT_EQ(p->WeaponItemLevelCount(), 3);
    Place(p, 12, 0);
    EXPECT_EQ(p->WeaponItemLevelCount(), 5);
}

TEST_F(WeaponTest, LevelUpAtTheCapOrWhenDeadChangesNoStep) {
    struct Row {
        bool dead;
        int countAfter;
        float intervalAfter;
    } rows[] = {{false, 2, 1.0f / (4.0f + 0.03f)}, {true, 0, 0.25f}};
    for (const auto& r : rows) {
        PlayerController* p = Spawn(5, 7);
        p->_maxLevel = 7;
        Place(p, 7, 2);  // the cap tier's last item
        p->_fireRatePerSecond = 0.25f;
        p->_isDead = r.dead;
        p->LevelUp(5);
        RunFor(0.3f);
        EXPECT_EQ(p->WeaponLevel, 7);
        EXPECT_EQ(p->WeaponItemLevel, 2);
        EXPECT_EQ(p->levelUpCount, r.countAfter) << r.dead;  // every call counts twice
        EXPECT_NEAR(p->_fireRatePerSecond, r.intervalAfter, 1e-6f) << r.dead;
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(WeaponTest, FeverOnlyPausesTheStepsAndCountsThem) {
    PlayerController* p = Spawn(5, 3);
    p->fearOn = true;
    p->LevelUp(5);
    p->LevelDown();
    RunFor(0.3f);
    EXPECT_EQ(p->WeaponLevel, 3);
    EXPECT_EQ(p->WeaponItemLevel, 0);
    EXPECT_EQ(p->levelUpCount, 2);
    EXPECT_EQ(p->levelDownCount, 1);
}

TEST_F(WeaponTest, GrowAndShrinkMorphsRunFrameByFrame) {
    PlayerController* p = Spawn(5, 3);
    p->LevelUp(5);  // 7.5 a frame: 14 frames from 100 to 0
    SkinnedMeshRenderer* grown = p->CurrentWeaponRenderer.get();
    auto* burst = grown->GetComponent<ParticleSystem>();
    Frames(13);
    EXPECT_NEAR(grown->GetBlendShapeWeight(0), 2.5f, 1e-3f);
    EXPECT_FALSE(burst->isPlaying());
    Frame();
    EXPECT_EQ(grown->GetBlendShapeWeight(0), 0.0f);
    EXPECT_TRUE(burst->isPlaying());  // the burst once the item is whole
    EXPECT_EQ(p->_blendTimePositive, 100.0f);

    p->LevelDown();  // 15 a frame: the step is taken on the 7th frame
    Frames(6);
    EXPECT_EQ(p->WeaponItemLevel, 1);
    EXPECT_NEAR(grown->GetBlendShapeWeight(0), 90.0f, 1e-3f);
    Frame();
    EXPECT_EQ(p->WeaponItemLevel, 0);
    EXPECT_FALSE(grown->gameObject()->activeSelf());
    EXPECT_EQ(p->_blendTimeNegative, 0.0f);
}

TEST_F(WeaponTest, ANewLevelUpFinishesTheRunningGrow) {
    PlayerController* p = Spawn(5, 3);
    p->LevelUp(5);
    SkinnedMeshRenderer* first = p->CurrentWeaponRenderer.get();
    Frames(3);
    ASSERT_GT(first->GetBlendShapeWeight(0), 0.0f);
    p->LevelUp(5);
    EXPECT_EQ(first->GetBlendShapeWeight(0), 0.0f);
}

TEST_F(WeaponTest, EventsArePublishedOnEveryChange) {
    PlayerController* p = Spawn(5, 4);
    p->_maxLevel = 6;
    Record(p);
    struct Row {
        bool up;
        std::vector<std::string> expected;
    } rows[] = {
        {true, {"item up", "silindir up"}},                // (4, 0) -> (4, 1)
        {true, {"tier 5 up", "silindir up"}},              // -> (5, 0)
        {false, {"silindir down", "tier 4 down"}},         // the tier event once the shrink ends
        {false, {"silindir down", "item down"}},           // (4, 1) -> (4, 0)
    };
    for (const auto& r : rows) {
        events.clear();
        if (r.up) p->LevelUp(5);
        else p->LevelDown();
        RunFor(0.3f);
        EXPECT_EQ(events, r.expected);
    }
}

TEST_F(WeaponTest, LosingTheLastStepFailsTheLevelOnce) {
    GameObject* ui = GameObject::Create("UI", &world);
    ui->AddComponent<UIManager>();
    PlayerController* p = Spawn(5, 3);
    p->PlayButton();
    p->LevelDown();  // (3, 0) is the bottom
    EXPECT_EQ(StackLost(), 1);
    EXPECT_TRUE(p->_levelDownInGame);
    RunFor(0.3f);
    EXPECT_EQ(p->WeaponLevel, 3);  // no shrink, no step below the bottom
    EXPECT_EQ(p->WeaponItemLevel, 0);
    EXPECT_FALSE(FailShown());  // the fail sequence waits before the screen opens
    RunFor(2.0f);
    EXPECT_TRUE(FailShown());
    EXPECT_EQ(StackLost(), 1);
}

TEST_F(WeaponTest, ASecondHitDuringTheShrinkOfTheLastStepFailsInsteadOfSteppingBelowTheBottom) {
    GameObject* ui = GameObject::Create("UI", &world);
    ui->AddComponent<UIManager>();
    PlayerController* p = Spawn(5, 0);
    p->PlayButton();
    Place(p, 0, 1);
    p->LevelDown();
    p->LevelDown();  // the same item shrinks twice
    EXPECT_FALSE(FailShown());
    RunFor(0.3f);
    EXPECT_EQ(p->WeaponLevel, 0);
    EXPECT_EQ(p->WeaponItemLevel, 0);
    RunFor(2.0f);
    EXPECT_TRUE(FailShown());
    EXPECT_EQ(StackLost(), 1);
}

TEST_F(WeaponTest, ASingleHitAboveTheBottomDoesNotFail) {
    GameObject* ui = GameObject::Create("UI", &world);
    ui->AddComponent<UIManager>();
    PlayerController* p = Spawn(5, 3);
    p->PlayButton();
    p->LevelUp(5);
    RunFor(0.3f);
    p->LevelDown();
    RunFor(0.3f);
    EXPECT_EQ(p->WeaponItemLevel, 0);
    EXPECT_FALSE(FailShown());
    EXPECT_EQ(StackLost(), 0);
    EXPECT_FALSE(p->_levelDownInGame);
}

TEST_F(WeaponTest, LaserAndCrosshairFollowTheTier) {
    struct Row {
        int tier, item;
        bool up, keepCrosshair;
        bool laser, crosshair;
    } rows[] = {
        {2, 0, true, true, true, true},    // from tier 2 on a level-up shows the laser
        {2, 0, true, false, true, false},  // ... and hides the crosshair unless it is kept
        {0, 0, true, true, false, true},   // tier 0 stays on iron sights
        {1, 1, false, true, false, true},  // a hit on tier 0 or 1 goes back to the crosshair
        {3, 1, false, true, true, false},  // elsewhere a hit leaves them as they were
    };
    for (const auto& r : rows) {
        Remote().Set("keepCrosshair", r.keepCrosshair);
        PlayerController* p = Spawn(5, r.tier);
        p->_laser->SetActive(!r.up);
        p->_crosshair->SetActive(r.up);
        Place(p, r.tier, r.item);
        if (r.up) p->LevelUp(5);
        else p->LevelDown();
        EXPECT_EQ(p->_laser->activeSelf(), r.laser) << r.tier << (r.up ? " up" : " down");
        EXPECT_EQ(p->_crosshair->activeSelf(), r.crosshair) << r.tier << (r.up ? " up" : " down");
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(WeaponTest, TheBipodTierRaisesTheSoldierAndAHitLowersHim) {
    PlayerController* p = Spawn(5, 12);
    Place(p, 12, 2);
    const float y = p->transform()->localPosition().y;
    p->LevelUp(5);  // item 3 of tier 12
    RunFor(0.5f);
    EXPECT_NEAR(p->transform()->localPosition().y, y + 0.28f, 1e-4f);
    p->LevelDown();
    RunFor(0.5f);
    EXPECT_NEAR(p->transform()->localPosition().y, y, 1e-4f);
}

// ---- pickups ----

TEST_F(WeaponTest, PickupsFillUpToTheirCap) {
    struct Row {
        const char* kind;
        int startTier, cap, arg;
        int endTier, endCap;
    } rows[] = {
        {"weapon", 8, 9, 0, 10, 10},     // raises the cap by one and fills up to it
        {"weapon", 11, 12, 0, 12, 12},   // a cap of 12 stays
        {"weapon", 21, 21, 0, 21, 21},   // nothing above the top gun
        {"door", 6, 21, 8, 8, 8},        // a door sets the cap...
        {"door", 6, 21, 5, 6, 5},        // ...lower too: only the current gun is completed
    };
    for (const auto& r : rows) {
        PlayerController* p = Spawn(5, r.startTier);
        p->_maxLevel = r.cap;
        if (std::string(r.kind) == "weapon") p->StartRoutine(p->PickUpWeapon());
        else p->StartRoutine(p->PickUpWeaponDoor(r.arg));
        RunFor(3.0f);
        EXPECT_EQ(p->WeaponLevel, r.endTier) << r.kind << " " << r.startTier << " cap " << r.cap;
        EXPECT_EQ(p->WeaponItemLevel, ItemsOf(r.endTier) - 1) << r.kind << " " << r.startTier;
        EXPECT_EQ(p->_maxLevel, r.endCap) << r.kind << " " << r.startTier;
        Destroy(p->gameObject());
        Frame();
    }
}

TEST_F(WeaponTest, ACountedPickupLevelsUpThatOftenAtItsPace) {
    Remote().Set("PickUpTime", 0.5);
    PlayerController* p = Spawn(5, 5);  // 4 items
    p->StartRoutine(p->PickUpWeapon(3));
    Frame();  // the first wait is one frame
    EXPECT_EQ(p->WeaponItemLevel, 1);
    RunFor(0.45f);
    EXPECT_EQ(p->WeaponItemLevel, 1);
    RunFor(0.1f);
    EXPECT_EQ(p->WeaponItemLevel, 2);
    RunFor(1.0f);
    EXPECT_EQ(p->WeaponItemLevel, 3);
    EXPECT_EQ(p->levelUpCount, 6);
}

TEST_F(WeaponTest, FeverEntryCheckRunsOnceAtTheCompleteTopGun) {
    struct Row {
        int level;
        bool atTop, liftAhead;
        bool opened;
    } rows[] = {
        {8, true, false, true},   // every fourth level: the fever starts
        {5, true, false, true},   // other levels use the chance up all the same
        {8, false, false, false},
        {8, true, true, false},   // a lift ahead holds the chance back
    };
    for (const auto& r : rows) {
        PlayerController* p = Spawn(r.level, 2);
        Place(p, p->_maxLevel, r.atTop ? ItemsOf(p->_maxLevel) - 1 : 0);
        p->_liftFeverControl = r.liftAhead;
        Log::BeginCapture();
        p->LevelUp(5);
        p->LevelUp(5);
        const auto lines = Log::EndCapture();
        int logged = 0;
        for (const auto& l : lines) logged += l == "fear mode on" ? 1 : 0;
        EXPECT_EQ(p->fearModeOpened, r.opened) << r.level << r.atTop << r.liftAhead;
        EXPECT_EQ(logged, r.opened ? 1 : 0) << r.level << r.atTop << r.liftAhead;
        Destroy(p->gameObject());
        Frame();
    }
}

// ---- fire delay ----

TEST_F(WeaponTest, FireDelayTableWithUpgradesAndTheRemoteCorrection) {
    struct Row {
        int tier, item, rateCount;
        double remote;  // < 0: no remote value (default 1)
        float expected;
    } rows[] = {
        {1, 0, 10, -1, 0.15f - 0.004f - 0.001f},
        {0, 0, 0, -1, 0.25f - 0.001f},
        {0, 3, 0, 0, 0.2f},
        {2, 3, 5, 2, 0.06f - 0.002f - 0.002f},
        {3, 4, 0, 0, 0.042f},
        {6, 4, 0, 0, 0.03f},
        {7, 0, 0, 0, 0.03f},
        {21, 4, 0, 0, 0.03f},
        {5, 4, 1, 0, 0.035f - 0.0004f},
    };
    PlayerController* p = Spawn();
    WeaponManager* wm = p->_weaponManager.get();
    for (const auto& r : rows) {
        store->SetInt(Keys::RateCount, r.rateCount);
        Remote().Clear();
        if (r.remote >= 0) Remote().Set("FireRate", r.remote);
        p->WeaponLevel = r.tier;
        p->WeaponItemLevel = r.item;
        wm->AdjustFireDelay();
        EXPECT_NEAR(wm->fireDelay, r.expected, 1e-6f) << r.tier << "/" << r.item;
    }
}

TEST_F(WeaponTest, FireDelayKeepsItsValueWhereTheTableHasNone) {
    PlayerController* p = Spawn();
    WeaponManager* wm = p->_weaponManager.get();
    store->SetInt(Keys::RateCount, 0);
    Remote().Set("FireRate", 1.0);
    for (int tier : {0, 2}) {
        wm->fireDelay = 0.5f;
        p->WeaponLevel = tier;
        p->WeaponItemLevel = 4;
        wm->AdjustFireDelay();
        EXPECT_NEAR(wm->fireDelay, 0.5f - 0.001f, 1e-6f) << tier;  // the corrections still apply
    }
}

TEST_F(WeaponTest, TheFirstShotTimerStartsAtTheFireDelay) {
    store->SetInt(Keys::RateCount, 10);
    PlayerController* p = Spawn(5, 1);
    // Start sets the timer to the delay; the first frame's update then counts one step on it.
    EXPECT_NEAR(p->_fireTime, 0.15f - 0.004f - 0.001f + 1.0f / 60.0f, 1e-5f);
}

// ---- the shipped rig ----

TEST_F(WeaponTest, TheWeaponRigHoldsEveryGunInTierOrderWithGrowingItems) {
    const GameObject* tpl = Resources::Load("Weapons/WeaponRig");
    ASSERT_NE(tpl, nullptr);
    GameObject* rig = Instantiate(tpl);
    // The tier roots, then the main fire point.
    ASSERT_EQ(rig->transform()->childCount(), PlayerController::kTierCount + 1);
    EXPECT_EQ(rig->transform()->GetChild(PlayerController::kTierCount)->gameObject()->name, "_mainFirePoss");
    for (int t = 0; t < PlayerController::kTierCount; ++t) {
        Transform* root = rig->transform()->GetChild(t);
        const std::string gun = kGuns[t];
        SCOPED_TRACE(gun);
        EXPECT_EQ(root->gameObject()->name, gun);
        EXPECT_NE(root->gameObject()->GetComponent<Animator>(), nullptr);
        ASSERT_GE(root->childCount(), 2);
        Transform* body = root->GetChild(0);
        EXPECT_EQ(body->gameObject()->name, "Body");
        EXPECT_EQ(body->gameObject()->GetComponent<WeaponItemController>(), nullptr);
        Transform* fire = root->Find("Body/_" + gun + "FirePoss");
        ASSERT_NE(fire, nullptr);
        EXPECT_NE(root->Find("Body/_" + gun + "KovanPoss"), nullptr);
        EXPECT_GT(fire->localPosition().z, 0.15f);  // at the muzzle, ahead of the grip
        const int items = root->childCount() - 1;
        // Every item has a fire delay (items 0..4); the pistol shows its three on the bar.
        EXPECT_LE(items, 5);
        if (t == 0) {
            EXPECT_EQ(items, 3);
        }
        for (int i = 0; i < items; ++i) {
            GameObject* item = root->GetChild(i + 1)->gameObject();
            SCOPED_TRACE(item->name);
            auto* r = item->GetComponent<SkinnedMeshRenderer>();
            ASSERT_NE(r, nullptr);
            ASSERT_GE(r->blendShapeCount(), 1);
            auto* ctrl = item->GetComponent<WeaponItemController>();
            ASSERT_NE(ctrl, nullptr);
            EXPECT_NE(ctrl->_particles.get(), nullptr);
            EXPECT_EQ(item->activeSelf(), i == 0);
            EXPECT_EQ(r->GetBlendShapeWeight(0), i == 0 ? 0.0f : 100.0f);
            // Not yet grown, the item is a speck at the point where it attaches.
            r->SetBlendShapeWeight(0, 0.0f);
            const Vector3 whole = r->BakeMesh()->bounds().size();
            r->SetBlendShapeWeight(0, 100.0f);
            const Vector3 speck = r->BakeMesh()->bounds().size();
            EXPECT_LT(speck.magnitude(), 0.05f * whole.magnitude());
        }
    }
}

// ---- items and hand-over ----

TEST(WeaponItemTest, ItemHidesWhatItReplacesAndShowsItAgainWhenLost) {
    World world;
    World::SetCurrent(&world);
    GameObject* item = GameObject::Create("Scope", &world);
    GameObject* sight = GameObject::Create("IronSight", &world);
    GameObject* spot = GameObject::Create("Spot", &world);
    spot->transform()->SetPosition({1, 2, 3});
    GameObject* fx = GameObject::Create("Fx", &world);
    auto* burst = fx->AddComponent<ParticleSystem>();
    burst->playOnAwake = false;
    auto* c = item->AddComponent<WeaponItemController>();
    c->CloseItemArray.emplace_back(sight);
    c->_particles = burst;
    c->_effectPoss = spot->transform();

    c->OnLevelUp();
    EXPECT_FALSE(sight->activeSelf());
    c->OnLevelDown();
    EXPECT_TRUE(sight->activeSelf());
    c->ParticleOpen();
    EXPECT_EQ(fx->transform()->position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(burst->isPlaying());
    c->CloseItem();
    EXPECT_FALSE(item->activeSelf());
}

TEST(AnimEventTest, HandsTheObjectBetweenGunAndHand) {
    World world;
    World::SetCurrent(&world);
    GameObject* gun = GameObject::Create("Gun", &world);
    gun->transform()->SetPosition({0, 1, 0});
    GameObject* hand = GameObject::Create("Hand", &world);
    hand->transform()->SetPosition({2, 0, 0});
    hand->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* mag = GameObject::Create("Mag", &world);
    mag->transform()->SetParent(gun->transform(), false);
    auto* ev = gun->AddComponent<AnimEvent>();
    ev->pos1 = gun->transform();
    ev->pos2 = hand->transform();
    ev->sarsor = mag->transform();

    ev->SetHand();
    EXPECT_EQ(mag->transform()->parent(), hand->transform());
    EXPECT_NEAR((mag->transform()->position() - Vector3{0, 1, 0}).magnitude(), 0.0f, 1e-5f);  // stays put
    mag->transform()->SetPosition({5, 5, 5});
    ev->SetGun();
    EXPECT_EQ(mag->transform()->parent(), gun->transform());
    EXPECT_EQ(mag->transform()->localPosition(), Vector3::zero());
    EXPECT_NEAR(Quaternion::Angle(mag->transform()->localRotation(), Quaternion::identity()), 0.0f, 1e-3f);
}

}  // namespace
