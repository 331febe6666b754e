// The boot scene: first-run wipe and migrations, initial values, the ads manager check, the
// cached ad flags and the choice of the level scene, including every way the level list can
// be unusable.
#include <gtest/gtest.h>

#include "boot/Kontrol.h"
#include "boot/progress_keys.h"
#include "platform/component.h"
#include "platform/remote.h"
#include "platform/store.h"

using namespace eng;
namespace Keys = Tolvane::Keys;

namespace {

// This is the shape that a level list must have: an Items array whose first entry holds a Level
// array of scene names. Boot() hands it to the component as the fallback for the remote list.
const char* kBuiltIn = R"({"Items":[{"Level":["Level1","Level2","Level3"]}]})";

class KontrolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        // A scene exists if its name starts with "Level" or is exactly "Bonus". Names such as
        // "Nowhere" and "Gone" are therefore unknown to the world.
        world.SetSceneExists([](const std::string& n) { return n.rfind("Level", 0) == 0 || n == "Bonus"; });
        world.SetSceneBuilder([](World&, const std::string&) { return true; });
        // The template lives in its own world, so a tag search in the tested world finds only a
        // manager that was there already or that the boot component made.
        adTemplate = templates.CreateObject("AdManager");
        adTemplate->tag = "AdManager";
        templates.lifecycleEnabled = false;
        World::SetCurrent(&world);
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    // Runs the boot component's creation and first-frame steps; returns the scene it asked for.
    std::string Boot() {
        // Every call adds another boot object to the same world and leaves the store alone, so
        // calling Boot() twice in a test acts as a second launch on the same saved data.
        GameObject* go = world.CreateObject("Kontrol");
        // The object is inactive while its fields are filled in, since activating it runs Awake.
        go->SetActive(false);
        auto* k = go->AddComponent<Kontrol>();
        k->_levelName = {"Level1", "Level2", "Level3"};
        k->_defaultJsonString = kBuiltIn;
        k->_adManagerPrefab = adTemplate;
        go->SetActive(true);  // Awake
        world.RunStarts();    // Start
        return world.pendingSceneName();
    }
    World templates;
    World world;
    std::unique_ptr<ProgressStore> store;
    GameObject* adTemplate = nullptr;
};

TEST_F(KontrolTest, FreshInstallSetsTheBootKeysAndLoadsTheFirstLevel) {
    store->SetInt("Coin", 999);  // no FirstOpened22: a store of another build, wiped
    EXPECT_EQ(Boot(), "Level1");
    EXPECT_EQ(store->GetInt(Keys::FirstOpened22), 1);
    EXPECT_EQ(store->GetInt(Keys::FirstClientv1), 1);
    EXPECT_EQ(store->GetInt(Keys::FirstClientv2), 1);
    EXPECT_EQ(store->GetInt(Keys::DamageCount), 1);
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::RateForLevel), 4.0f);
    EXPECT_FALSE(store->HasKey("Coin"));
    // The -1 default tells a stored 0 from a missing key, which would otherwise read the same.
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel, -1), 0);
    EXPECT_EQ(store->GetInt(Keys::WeaponUpgradeCount, -1), 0);
    // No owned weapon survives the wipe, so the migration has nothing to unlock and must leave no
    // per-weapon "open" key behind.
    for (const auto& k : store->Keys()) EXPECT_EQ(k.find("open"), std::string::npos) << k;
    // Cached ad flags with their defaults.
    EXPECT_EQ(store->GetInt(Keys::BannerRemote, -1), 0);
    EXPECT_EQ(store->GetInt(Keys::WeaponCollectAds, -1), 0);
    EXPECT_EQ(store->GetInt(Keys::WinFirstRemote, -1), 1);
    EXPECT_EQ(store->GetInt(Keys::RateUsRemote), 5);
    EXPECT_EQ(store->GetInt(Keys::InterStartLevel), 2);
    // The ads manager was created once and survives scene loads.
    EXPECT_NE(world.FindWithTag("AdManager"), nullptr);
}

TEST_F(KontrolTest, MigrationOneUnlocksOwnedWeaponsOnce) {
    // Setting this key marks the store as already opened, which keeps the first-run wipe from
    // deleting the weapon count on the next line.
    store->SetInt(Keys::FirstOpened22, 1);
    store->SetInt(Keys::PlayerWeapon, 3);
    Boot();
    // The count is exclusive: owning 3 opens weapons 0, 1 and 2, but not 3.
    for (const char* k : {"0open", "1open", "2open"}) EXPECT_EQ(store->GetInt(k), 1) << k;
    EXPECT_FALSE(store->HasKey("3open"));
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 3);
    EXPECT_EQ(store->GetInt(Keys::WeaponUpgradeCount), 3);
    // Both values are changed so that a repeated migration would show. It would put the selected
    // level at 5 and open weapons 3 and 4.
    store->SetInt(Keys::SelectedWeaponLevel, 1);
    store->SetInt(Keys::PlayerWeapon, 5);
    Boot();  // a second boot changes nothing
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 1);
    EXPECT_FALSE(store->HasKey("3open"));
}

TEST_F(KontrolTest, ExistingRateForLevelIsKeptAndRemoteStartRateIsUsedOtherwise) {
    // The store has no first-run key, so this boot wipes it and then takes the starting rate from
    // the remote value in place of the default 4.
    Remote().Set("StartFireRate", 6.5);
    Boot();
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::RateForLevel), 6.5f);
    // The remote value is still 6.5 here, so reading back 4.36 proves that a stored rate wins over
    // it.
    store->SetFloat(Keys::RateForLevel, 4.36f);
    Boot();
    EXPECT_FLOAT_EQ(store->GetFloat(Keys::RateForLevel), 4.36f);
}

TEST_F(KontrolTest, SceneIndexPicksTheSceneAndWrapsAtTheListLength) {
    struct Row {
        int sname;
        // An index at or past the list length goes back to 0 and isn't reduced by remainder: with
        // three names, 7 gives Level1, where 7 % 3 would give Level2. The corrected index is also
        // written back to the store.
        const char* scene;
        int stored;
    } rows[] = {{0, "Level1", 0}, {2, "Level3", 2}, {3, "Level1", 0}, {7, "Level1", 0}};
    for (const auto& r : rows) {
        store->SetInt(Keys::FirstOpened22, 1);
        store->SetInt(Keys::SceneIndex, r.sname);
        EXPECT_EQ(Boot(), r.scene) << r.sname;
        EXPECT_EQ(store->GetInt(Keys::SceneIndex), r.stored) << r.sname;
    }
}

TEST_F(KontrolTest, RemoteLevelListIsUsedWhenUsableElseTheBuiltInOne) {
    struct Row {
        const char* remote;
        int sname;
        const char* expect;
    } rows[] = {
        {R"({"Items":[{"Level":["Level3","Level2","Level1"]}]})", 0, "Level3"},
        {R"({"Items":[{"Level":["Level2","Level3","Level1"]},{"Level":["Bonus","Bonus","Bonus"]}]})", 1, "Level3"},
        {R"(not json at all)", 1, "Level2"},
        {R"({"Levels":[]})", 1, "Level2"},
        {R"({"Items":[]})", 2, "Level3"},
        {R"({"Items":[{"Level":["Level3"]}]})", 0, "Level1"},                        // too few names
        {R"({"Items":[{"Level":["Level3","Nowhere","Level1"]}]})", 0, "Level1"},     // unknown scene
        {R"({"Items":[{"Level":["../../x","Level2","Level1"]}]})", 0, "Level1"},     // unsafe name
        {R"({"Items":[{"Level":["Level3",7,"Level1"]}]})", 0, "Level1"},            // wrong type
        {R"({"Items":[{"Level":"Level3"}]})", 0, "Level1"},
    };
    for (const auto& r : rows) {
        Remote().Clear();
        Remote().Set("LevelIndex", r.remote);
        store->SetInt(Keys::FirstOpened22, 1);
        // The index is set again for each row, because a boot can rewrite it and the store is
        // shared by the whole loop.
        store->SetInt(Keys::SceneIndex, r.sname);
        EXPECT_EQ(Boot(), r.expect) << r.remote;
    }
}

TEST_F(KontrolTest, UnusableBuiltInListFallsBackToTheBootScenesNames) {
    // The object is built by hand because Boot() would install a usable built-in list. No remote
    // list is set either, so only the names in _levelName remain.
    GameObject* go = world.CreateObject("Kontrol");
    go->SetActive(false);
    auto* k = go->AddComponent<Kontrol>();
    k->_levelName = {"Level1", "Level2", "Level3"};
    // One unknown scene spoils the whole list. Index 1 points straight at "Gone", so the expected
    // Level2 can only come from _levelName.
    k->_defaultJsonString = R"({"Items":[{"Level":["Level1","Gone","Level3"]}]})";
    k->_adManagerPrefab = adTemplate;
    store->SetInt(Keys::FirstOpened22, 1);
    store->SetInt(Keys::SceneIndex, 1);
    go->SetActive(true);
    world.RunStarts();
    EXPECT_EQ(world.pendingSceneName(), "Level2");
}

TEST_F(KontrolTest, NoUsableListLoadsNothingAndKeepsProgress) {
    // This replaces the rule from SetUp and makes every scene unknown, so the built-in list and
    // the component's own names all fail.
    world.SetSceneExists([](const std::string&) { return false; });
    store->SetInt(Keys::FirstOpened22, 1);
    store->SetInt(Keys::Level, 7);
    store->SetInt(Keys::SceneIndex, 2);
    Boot();
    EXPECT_FALSE(world.sceneLoadPending());
    EXPECT_EQ(store->GetInt(Keys::Level), 7);
    // The index must stay at 2 and not fall back to 0, so that the player's place is kept for a
    // later boot that does find a list.
    EXPECT_EQ(store->GetInt(Keys::SceneIndex), 2);
}

TEST_F(KontrolTest, ExistingAdManagerIsFoundNotDuplicated) {
    // The object has a different name but the right tag, so the boot component has to find it by
    // tag. A count of one then shows that the template wasn't instantiated as well.
    GameObject* existing = world.CreateObject("Ads");
    existing->tag = "AdManager";
    Boot();
    std::vector<GameObject*> all;
    world.FindGameObjectsWithTag("AdManager", all);
    EXPECT_EQ(all.size(), 1u);
}

}  // namespace
