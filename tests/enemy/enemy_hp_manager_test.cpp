// Health of enemies, cylinders and door flags: every row of the three formulas with their
// defaults, the store keys the manager initialises, and the per-level multiplier lists from
// remote settings (good texts, texts that do not decode, and malformed entries).
#include <gtest/gtest.h>

#include <set>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/component.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Enemy::EnemyHpManager;
using Tolvane::Enemy::EnemyType;
namespace Keys = Tolvane::Keys;
namespace Tuning = Tolvane::Tuning;

namespace {

// Checks the health numbers EnemyHpManager works out, using an in-memory store, cleared remote
// settings and a world of its own. SetUp puts these in place first, because the manager writes its
// starting keys and reads its multiplier lists as soon as it is added. Health calls read the store
// and remote settings afresh, so a table of rows can change both between calls on one manager; the
// tests of the lists create a manager per row instead. Fractions are cut, not rounded, so 13.2 is
// expected as 13.
class EnemyHpTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        // A fixed seed repeats the same random health from run to run.
        Random::Seed(7);
    }
    void TearDown() override {
        // The global holds a plain pointer into this fixture, so it is detached while `store` is
        // still alive and cannot dangle.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    // The soldier with a given interval between shots (1 / shots per second).
    Tolvane::Player::PlayerController* Player(float interval) {
        GameObject* go = GameObject::Create("Player", &world);
        auto* p = go->AddComponent<Tolvane::Player::PlayerController>();
        // The field holds seconds between two shots, not shots per second: 0.25 gives the manager
        // a rate of 1 / 0.25 = 4.
        p->_fireRatePerSecond = interval;
        return p;
    }
    // Adding the component to an active object runs its set-up before this returns, so the level
    // and the multiplier texts it should pick up must be set before the call.
    EnemyHpManager* Manager() {
        GameObject* go = GameObject::Create("EnemyHpManager", &world);
        return go->AddComponent<EnemyHpManager>();
    }
    World world;
    std::unique_ptr<ProgressStore> store;
};

// DamageCount starts at 1, which gives health 1 + 1 = 2. Multi is absent until the health call,
// which writes it as 1.
TEST_F(EnemyHpTest, AFreshStoreIsInitialisedAndAnOrdinaryEnemyFallsToOneBullet) {
    EnemyHpManager* m = Manager();
    EXPECT_EQ(EnemyHpManager::Instance.get(), m);
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::RateForLevel, -1), 4.0f);
    EXPECT_EQ(store->GetInt(Keys::DamageCount, -1), 1);
    EXPECT_FALSE(store->HasKey(Keys::Multi));

    EXPECT_EQ(m->GetHpEnemy(EnemyType::Mafia, false), 2);
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::Multi, -1), 1.0f);
    EXPECT_EQ(store->GetInt(Keys::DamageForLevel, -1), 1);

    // Stored values are kept; the remote start rate is used only when none is stored.
    store->SetFloat(Keys::RateForLevel, 2.5f);
    store->SetInt(Keys::DamageCount, 6);
    Remote().Set(Tuning::StartFireRate, 9.0);
    Manager();
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::RateForLevel, -1), 2.5f);
    EXPECT_EQ(store->GetInt(Keys::DamageCount, -1), 6);
}

// The levels reach the cases that matter for final enemies: 2 and 3 are the default HardLevel and
// HardLevel2, 4 is a multiple of 4, 9 lies above them. With DamageCount 7 the answer stays 7 + 1 =
// 8 in spite of them.
TEST_F(EnemyHpTest, AnOrdinaryEnemyAlwaysGetsFirePowerPlusOne) {
    EnemyHpManager* m = Manager();
    store->SetInt(Keys::DamageCount, 7);
    Remote().Set(Tuning::StartHealthEndMan, 5.0);
    for (int level : {1, 2, 3, 4, 9})
        for (int fails : {0, 6}) {
            store->SetInt(Keys::Level, level);
            store->SetInt(Keys::FailCount, fails);
            m->afterCall = level % 2 == 0;
            EXPECT_EQ(m->GetHpEnemy(EnemyType::Kaskli, false), 8) << "level " << level << " fails " << fails;
        }
}

// The expected values fit two products, R x D = 4 x 11 = 44 and F x D = 3 x 11 = 33. After
// level-up the first applies, so 44 x 0.2 = 8.8 gives 8; before level-up the second does, so 33 x
// 0.5 = 16.5 gives 16. Level 5 without fails or upgrades takes 1.3 times the product: 57.2 and
// 42.9, cut to 57 and 42. Since R and F differ, using the wrong rate misses the row.
TEST_F(EnemyHpTest, FinalEnemyRows) {
    // R = 4 shots a second (the player's interval is 0.25 s), F = 3 stored, D = 11.
    struct Row {
        const char* what;
        int level, fails;
        bool afterCall;
        int damage, rewardWatched;
        double endMan;  // remote "startHealthEndMan", < 0: not set
        int hardLevel, hardLevel2;  // remote ints, < 0: not set
        int expected;
    } rows[] = {
        {"HardLevel2 row uses R", 3, 0, false, 0, 0, -1, -1, -1, 22},
        {"HardLevel2 row scales with startHealthEndMan", 3, 0, false, 0, 0, 2, -1, -1, 44},
        {"HardLevel row uses F", 2, 0, true, 1, 0, -1, -1, -1, 13},
        {"HardLevel2 is tested before HardLevel", 6, 0, false, 0, 0, -1, 6, 6, 22},
        {"HardLevel2 is tested before the multiple of 4", 8, 0, false, 0, 0, -1, -1, 8, 22},
        {"after level-up, upgrade bought: 0.2 x E(0.1)", 1, 0, true, 1, 0, -1, -1, -1, 0},
        {"after level-up, reward watched counts as bought", 5, 3, true, 0, 1, 1, -1, -1, 8},
        {"after level-up, 2 fails", 1, 2, true, 0, 0, -1, -1, -1, 8},
        {"after level-up, 4 fails", 7, 4, true, 0, 0, -1, -1, -1, 8},
        {"after level-up, 5 fails", 1, 5, true, 0, 0, -1, -1, -1, 2},
        {"after level-up, one fail, level below 5", 1, 1, true, 0, 0, -1, -1, -1, 30},
        {"after level-up, level 5", 5, 0, true, 0, 0, -1, -1, -1, 57},
        {"before level-up, upgrade bought: 0.5 x E(0.1)", 1, 0, false, 1, 0, -1, -1, -1, 1},
        {"before level-up, bought, remote E", 5, 0, false, 0, 1, 1, -1, -1, 16},
        {"before level-up, 2 fails", 5, 2, false, 0, 0, -1, -1, -1, 16},
        {"before level-up, 5 fails", 5, 5, false, 0, 0, -1, -1, -1, 1},
        {"before level-up, level 1 is not above HardLevel", 1, 0, false, 0, 0, -1, -1, -1, 23},
        {"before level-up, level 5 is above HardLevel", 5, 0, false, 0, 0, -1, -1, -1, 42},
        {"before level-up, remote HardLevel above the level", 5, 0, false, 0, 0, -1, 6, -1, 23},
    };
    Player(0.25f);
    EnemyHpManager* m = Manager();
    ASSERT_TRUE(m->_playerController);
    for (const Row& r : rows) {
        Remote().Clear();
        if (r.endMan >= 0) Remote().Set(Tuning::StartHealthEndMan, r.endMan);
        if (r.hardLevel >= 0) Remote().Set(Tuning::HardLevel, r.hardLevel);
        if (r.hardLevel2 >= 0) Remote().Set(Tuning::HardLevel2, r.hardLevel2);
        store->SetInt(Keys::Level, r.level);
        store->SetInt(Keys::FailCount, r.fails);
        store->SetInt(Keys::Damage, r.damage);
        store->SetInt(Keys::WeaponRewardWatched, r.rewardWatched);
        // D is written again for each row, because a health call can itself store DamageForLevel,
        // as the first test shows.
        store->SetInt(Keys::DamageForLevel, 11);
        store->SetFloat(Keys::FireRate, 3.0f);
        m->afterCall = r.afterCall;
        EXPECT_EQ(m->GetHpEnemy(EnemyType::Mafia, true), r.expected) << r.what;
    }
}

// Fire power is 9 + 1 = 10, and the bounds lie a fifth to either side. Six fails must not matter
// here, although five or more bring the ordinary final rows down to 1 or 2.
TEST_F(EnemyHpTest, EveryFourthLevelDrawsAroundFirePower) {
    EnemyHpManager* m = Manager();
    store->SetInt(Keys::DamageCount, 9);
    store->SetInt(Keys::FailCount, 6);
    std::set<int> seen;
    for (int level : {4, 8, 12})
        for (int i = 0; i < 40; ++i) {
            store->SetInt(Keys::Level, level);
            m->afterCall = i % 2 == 0;
            const int hp = m->GetHpEnemy(EnemyType::Mafia, true);
            EXPECT_GE(hp, 8);
            EXPECT_LE(hp, 12);
            seen.insert(hp);
        }
    EXPECT_GT(seen.size(), 2u) << "two calls on the same level can differ";
}

// An interval of 0 yields no usable rate, as 1 / 0 would be infinite. The stored 5 replaces it,
// and 7.5 is cut to 7.
TEST_F(EnemyHpTest, BeforeThePlayersFirstFrameTheStoredFireRateStandsIn) {
    Player(0.0f);  // the interval is set on his first frame
    EnemyHpManager* m = Manager();
    store->SetInt(Keys::Level, 3);
    store->SetInt(Keys::DamageForLevel, 3);
    store->SetFloat(Keys::FireRate, 5.0f);
    EXPECT_EQ(m->GetHpEnemy(EnemyType::Mafia, true), 7);  // 5 x 3 x 0.5
}

// The base is RL x (DC + 1) x V = 4 x 2 x 3 = 24. An odd level above HardLevel takes 1.3 times
// that, 31.2, cut to 31; with remote startHealthVaril at 1 the base is 8 and the result 10.4, cut
// to 10. On HardLevel a hardness of 2 gives 24 x 2 = 48.
TEST_F(EnemyHpTest, CylinderRows) {
    // RL = 4, DC = 1, V = 3 unless set.
    struct Row {
        const char* what;
        // `rate` is the stored fire-rate upgrade. The row with two fails sets it too, yet expects
        // 12 and not 14, so the fails are tested first.
        int level, fails, rate;
        double hardness;  // remote "SecondLevelHardness", < 0: not set
        double varil;     // remote "startHealthVaril", < 0: not set
        int expected;
    } rows[] = {
        {"HardLevel, few fails", 2, 3, 0, -1, -1, 38},
        {"HardLevel, remote hardness", 2, 0, 1, 2, -1, 48},
        {"HardLevel, four fails ignores the hardness", 2, 4, 0, 2, -1, 7},
        {"fails above one", 5, 2, 1, -1, -1, 12},
        {"fire-rate upgrade bought", 5, 1, 1, -1, -1, 14},
        {"above HardLevel, odd level", 5, 0, 0, -1, -1, 31},
        {"above HardLevel, even level", 6, 0, 0, -1, -1, 22},
        {"above HardLevel, remote varil health", 7, 0, 0, -1, 1, 10},
        {"level 1", 1, 0, 0, -1, -1, 12},
    };
    EnemyHpManager* m = Manager();
    for (const Row& r : rows) {
        Remote().Clear();
        if (r.hardness >= 0) Remote().Set(Tuning::SecondLevelHardness, r.hardness);
        if (r.varil >= 0) Remote().Set(Tuning::StartHealthVaril, r.varil);
        store->SetInt(Keys::Level, r.level);
        store->SetInt(Keys::FailCount, r.fails);
        store->SetInt(Keys::Rate, r.rate);
        EXPECT_EQ(m->GetVarilHealth(false, r.level), r.expected) << r.what;
    }

    // Random rows: a stand-alone cylinder (F x (DC + 1) x rnd) and a row on every fourth level.
    store->SetFloat(Keys::FireRate, 5.0f);
    // F x (DC + 1) is 5 x 5 = 25, so a lone cylinder lies between 20 and 30. The row on level 8
    // stays around DC + 1 = 5, with no fire rate in it.
    store->SetInt(Keys::DamageCount, 4);
    for (int i = 0; i < 30; ++i) {
        store->SetInt(Keys::Level, 3);
        const int single = m->GetVarilHealth(true, 3);
        EXPECT_GE(single, 20);
        EXPECT_LE(single, 30);
        store->SetInt(Keys::Level, 8);
        const int row = m->GetVarilHealth(false, 8);
        EXPECT_GE(row, 4);
        EXPECT_LE(row, 6);
    }
}

// The text and the level come first because the multiplier is looked up while the manager is
// created. Of the two entries for level 5 the first wins: 2 x 31.2 = 62.4, cut to 62.
TEST_F(EnemyHpTest, CylinderHealthFollowsTheLevelMultiplier) {
    Remote().Set(Tuning::LevelHpMultiplierJson, R"({"Items":[{"Level":["5:2","5:9"]}]})");
    store->SetInt(Keys::Level, 5);
    EnemyHpManager* m = Manager();
    EXPECT_FLOAT_EQ(m->levelMultiplierRemote, 2.0f);
    EXPECT_EQ(m->GetVarilHealth(false, 5), 62);  // 2 x 31.2
}

// A stored Multi of 0 counts as 1, so type 0 gets 10 and not 0, and type 7 is handled like type 2.
// The factors multiply: 16 x 1.5 x 2 = 48, and 10 x 0.25 = 2.5, cut to 2.
TEST_F(EnemyHpTest, PaperFlagHealthByColour) {
    EnemyHpManager* m = Manager();
    struct Row {
        int type;
        float multi;
        double carpani;
        int expected;
    } rows[] = {{0, 0, -1, 10}, {1, 1, -1, 16}, {2, 1, -1, 22}, {7, 1, -1, 22}, {1, 1.5f, 2, 48}, {0, 0.25f, -1, 2}};
    for (const Row& r : rows) {
        Remote().Clear();
        if (r.carpani >= 0) Remote().Set(Tuning::DoorHpCarpani, r.carpani);
        store->SetFloat(Keys::Multi, r.multi);
        EXPECT_EQ(m->GetHpPaper(r.type), r.expected) << "type " << r.type << " multi " << r.multi;
    }
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::Multi, -1), 0.25f);
}

// An empty text is normal and stays silent. A text that cannot be read, in whole or in part, is
// reported, and a level left without a usable entry gets 1.
TEST_F(EnemyHpTest, MultiplierListTexts) {
    struct Row {
        const char* what;
        const char* json;
        int level;
        float expected;
        bool complains;
    } rows[] = {
        {"first entry", R"({"Items":[{"Level":["3:1.5","7: 0.8"]}]})", 3, 1.5f, false},
        {"blank after the colon", R"({"Items":[{"Level":["3:1.5","7: 0.8 "]}]})", 7, 0.8f, false},
        {"unlisted level", R"({"Items":[{"Level":["3:1.5","7: 0.8"]}]})", 4, 1.0f, false},
        {"first of two entries wins", R"({"Items":[{"Level":["6:0.5","6:3"]}]})", 6, 0.5f, false},
        {"pieces after the second are ignored", R"({"Items":[{"Level":["6:1.25:9"]}]})", 6, 1.25f, false},
        {"only the first element is read", R"({"Items":[{"Level":["1:2"]},{"Level":["6:4"]}]})", 6, 1.0f, false},
        {"no list at all", "", 3, 1.0f, false},
        {"not JSON", "3:1.5", 3, 1.0f, true},
        {"no Items", R"({"Level":["3:1.5"]})", 3, 1.0f, true},
        {"empty Items", R"({"Items":[]})", 3, 1.0f, true},
        {"first element without Level", R"({"Items":[{"Levels":["3:2"]},{"Level":["3:4"]}]})", 3, 1.0f, true},
        {"entry without a colon", R"({"Items":[{"Level":["3","3:4"]}]})", 3, 1.0f, true},
        {"multiplier that does not read", R"({"Items":[{"Level":["3:x","5:2"]}]})", 3, 1.0f, true},
        {"a bad entry does not spoil the good ones", R"({"Items":[{"Level":["x:2","3:x",7,"5:2"]}]})", 5, 2.0f,
         true},
        {"decimal comma is not a decimal point", R"({"Items":[{"Level":["3:1,5"]}]})", 3, 1.0f, true},
    };
    for (const Row& r : rows) {
        Remote().Clear();
        Remote().Set(Tuning::LevelHpMultiplierJson, r.json);
        Remote().Set(Tuning::EnemyHpMultiplierJson, r.json);
        store->SetInt(Keys::Level, r.level);
        // Capture starts before the manager exists, since it parses the lists and logs complaints
        // during creation.
        Log::BeginCapture();
        EnemyHpManager* m = Manager();
        const std::vector<std::string> log = Log::EndCapture();
        EXPECT_FLOAT_EQ(m->levelMultiplierRemote, r.expected) << r.what;
        EXPECT_FLOAT_EQ(m->finalMultiplierRemote, r.expected) << r.what;
        int complaints = 0;
        for (const std::string& line : log) complaints += line.find("neutral multiplier") != std::string::npos;
        // The row with three bad entries still expects 2 lines and not 6: a list complains once,
        // however many of its entries fail.
        EXPECT_EQ(complaints, r.complains ? 2 : 0) << r.what << ": one line per list";
    }
}

TEST_F(EnemyHpTest, ListsKeepTextOrderAndUseTheSceneDefaults) {
    GameObject* go = GameObject::Create("EnemyHpManager", &world);
    // Kept inactive so that both default texts are set before Awake reads them; on an active
    // object it would run inside AddComponent.
    go->SetActive(false);
    auto* m = go->AddComponent<EnemyHpManager>();
    m->_defaultSilindirHpMultiplier = R"({"Items":[{"Level":["2:1.5","1:3","2:4"]}]})";
    m->_defaultFinalHpMultiplier = R"({"Items":[{"Level":["1:0.5"]}]})";
    store->SetInt(Keys::Level, 2);
    go->SetActive(true);  // Awake
    ASSERT_EQ(m->multipliers.size(), 3u);
    EXPECT_EQ(m->multipliers[1].Level, 1);
    EXPECT_FLOAT_EQ(m->multipliers[2].Multiplier, 4.0f);
    EXPECT_FLOAT_EQ(m->levelMultiplierRemote, 1.5f);
    ASSERT_EQ(m->enemyMultiplier.size(), 1u);
    EXPECT_FLOAT_EQ(m->finalMultiplierRemote, 1.0f);

    // A malformed entry keeps its level with the neutral multiplier; one without a level is dropped.
    const auto entries = EnemyHpManager::ParseMultiplierList(R"({"Items":[{"Level":["4:abc","y:2","9:3"]}]})");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 4);
    EXPECT_FLOAT_EQ(entries[0].multiplier, 1.0f);
    EXPECT_EQ(entries[1].level, 9);
}

// Converting a float beyond the int range is undefined in C++, so such values have to be held at
// the limits. Cutting goes towards zero: -2.9 gives -2, where rounding down would give -3.
TEST_F(EnemyHpTest, HealthOutsideTheIntRangeIsHeldAtItsEnds) {
    struct Row {
        float in;
        int out;
    } rows[] = {{2.9f, 2}, {-2.9f, -2}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}, {NAN, 0}, {INFINITY, 2147483647}};
    for (const Row& r : rows) EXPECT_EQ(EnemyHpManager::Truncate(r.in), r.out) << r.in;
}

}  // namespace
