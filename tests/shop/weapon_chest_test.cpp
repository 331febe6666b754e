// The weapon chest of the chest mode: which of the two chests the remote flag puts on the track,
// hits that count only once the soldier is near, the fifth hit that bursts it open, and the
// weapon it shows for "playerWeapon".
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "shop/WeaponChess.h"
#include "shop/WeaponChessController.h"

namespace {

using namespace eng;
using Tolvane::Player::PlayerController;
using Tolvane::Weapon::WeaponChess;
using Tolvane::Weapon::WeaponChessController;
namespace Keys = Tolvane::Keys;

// Time passes only through Frame and Run, so delays are measured in frames of 1/60 s and do not
// depend on the speed of the machine.
class Chest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        // This switch is shared by the whole process, so TearDown turns it on again for the tests
        // that follow.
        MachineOutput::SetEnabled(false);
        // The counters outlive a test, and the burst test compares against an exact total.
        Haptics::Get().ResetCounts();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }

    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void Run(float s) {
        // The added half rounds to the nearest frame, so a product just under a whole number, such
        // as 53.999 for 0.9 s, still gives 54 frames.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) Frame();
    }
    // A soldier at z, a chest at z 100 with `guns` weapon models and a landing point 15 ahead.
    WeaponChess* Build(float soldierZ, int guns) {
        world.BeginBatch();
        GameObject* p = GameObject::Create("Player", &world);
        p->AddComponent<BoxCollider>();
        soldier = p->AddComponent<PlayerController>();
        p->transform()->SetPosition({0, 0, soldierZ});
        GameObject* c = GameObject::Create("Chest", &world);
        c->transform()->SetPosition({2.3f, 0, 100});
        auto* box = c->AddComponent<BoxCollider>();
        box->isTrigger = true;
        WeaponChess* chest = c->AddComponent<WeaponChess>();
        GameObject* holder = GameObject::Create("Weapons", &world);
        holder->transform()->SetParent(c->transform(), false);
        for (int k = 0; k < guns; ++k) {
            GameObject* g = GameObject::Create(("Gun" + std::to_string(k)).c_str(), &world);
            // The models start hidden, so any index returned by Shown is one that the chest itself
            // switched on.
            g->transform()->SetParent(holder->transform(), false);
            g->SetActive(false);
            chest->_weaponArray.emplace_back(g);
        }
        GameObject* target = GameObject::Create("Target", &world);
        target->transform()->SetParent(c->transform(), false);
        // Relative to the chest at (2.3, 0, 100), which puts the landing point at (2.3, 2.6, 115)
        // in the world.
        target->transform()->SetLocalPosition({0, 2.6f, 15});
        chest->_coll = box;
        chest->_weapons = holder;
        chest->_target = target->transform();
        world.EndBatch();
        Frame();
        return chest;
    }
    // Returns all visible indices and not just the first, so a chest that shows two weapons at
    // once fails the comparison.
    std::vector<int> Shown(const WeaponChess* chest) const {
        std::vector<int> out;
        for (size_t k = 0; k < chest->_weaponArray.size(); ++k)
            if (chest->_weaponArray[k]->activeSelf()) out.push_back(static_cast<int>(k));
        return out;
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    PlayerController* soldier = nullptr;
};

TEST_F(Chest, TheRemoteFlagPutsOneOfTheTwoChestsOnTheTrack) {
    std::set<int> picked;
    for (int seed = 1; seed <= 12; ++seed) {
        for (bool on : {false, true}) {
            // Seeding before the controller exists makes its pick repeatable for each seed, and
            // twelve seeds give both chests a chance to come up.
            Random::Seed(static_cast<uint64_t>(seed));
            Remote().Set(Tolvane::Tuning::ChestOn, on);
            world.BeginBatch();
            GameObject* go = GameObject::Create("Chests", &world);
            auto* controller = go->AddComponent<WeaponChessController>();
            std::vector<GameObject*> chests;
            for (int k = 0; k < 2; ++k) {
                chests.push_back(GameObject::Create("Chest", &world));
                chests.back()->transform()->SetParent(go->transform(), false);
                controller->_chess.emplace_back(chests.back());
            }
            world.EndBatch();
            Frame();
            // Adds two booleans, giving the number of visible chests. With the flag off both must
            // be hidden.
            const int shown = chests[0]->activeSelf() + chests[1]->activeSelf();
            EXPECT_EQ(shown, on ? 1 : 0) << "seed " << seed;
            EXPECT_EQ(controller->chestOn, on);
            if (on) picked.insert(chests[1]->activeSelf() ? 1 : 0);
            // The chests are children of this object and go with it, so no controller from an
            // earlier round is left in the world.
            world.DestroyImmediate(go);
        }
    }
    EXPECT_EQ(picked.size(), 2u) << "either chest comes up";
}

TEST_F(Chest, HitsCountOnceTheSoldierIsNearAndTheFifthBurstsItOpen) {
    store->SetInt(Keys::PlayerWeapon, 2);
    WeaponChess* chest = Build(70.0f, 18);
    for (int i = 0; i < 4; ++i) chest->OnHit();
    EXPECT_EQ(chest->_hitCount, 0) << "30 units away: out of reach";
    soldier->transform()->SetPosition({0, 0, 78});  // 22.1 units from the chest
    // Nearness is noticed during a frame, so moving the soldier is not enough by itself; the hits
    // before this point came too early and were dropped without being saved up.
    Frame();
    ASSERT_TRUE(chest->_canHit);
    soldier->transform()->SetPosition({0, 0, 40});
    Frame();
    EXPECT_TRUE(chest->_canHit) << "once near, hits count for good";
    for (int i = 0; i < 4; ++i) chest->OnHit();
    // Longer than the one-second delay between burst and weapon, so a weapon wrongly released by
    // the fourth hit would be visible by now.
    Run(1.5f);
    EXPECT_EQ(chest->_hitCount, 4);
    EXPECT_TRUE(chest->_coll->enabled());
    EXPECT_TRUE(Shown(chest).empty()) << "four hits only shake it";
    chest->OnHit();
    EXPECT_FALSE(chest->_coll->enabled()) << "the fifth bullet is the last it takes";
    // One pulse for each counted hit; the four hits from out of reach gave none.
    EXPECT_EQ(Haptics::Get().Count(HapticType::Medium), 5);
    // 54 frames here and 12 more below bracket the one-second delay from both sides.
    Run(0.9f);
    EXPECT_TRUE(Shown(chest).empty()) << "the weapon comes out a second after the burst";
    Run(0.2f);
    EXPECT_EQ(Shown(chest), std::vector<int>{2}) << "the weapon \"playerWeapon\" names";
    // Leaving the parent matters because the chest shrinks to nothing, and a child would shrink
    // with it.
    EXPECT_EQ(chest->_weapons->transform()->parent(), nullptr) << "it leaves the chest";
    Run(1.0f);
    // The target is a child of the chest, which by now has risen and shrunk, yet the weapon ends
    // where the target stood at first. The landing point therefore has to be taken before the
    // chest moves.
    EXPECT_LT(Vector3::Distance(chest->_weapons->transform()->position(), {2.3f, 2.6f, 115.0f}), 1e-3f)
        << "and lands on the target";
    EXPECT_NEAR(chest->transform()->localScale().x, 0.0f, 1e-4f) << "the chest has shrunk away";
    EXPECT_GT(chest->transform()->position().y, 1.99f);
    chest->OnHit();
    EXPECT_EQ(chest->_hitCount, 5) << "an opened chest takes no more hits";
    EXPECT_EQ(store->GetInt(Keys::PlayerWeapon), 2) << "the chest gives nothing by itself";
}

// The index is held within the 18 models, 0 to 17: both 18 and 40 show 17, and -3 shows 0.
TEST_F(Chest, ShowsTheLastWeaponWhenEveryOneIsOwned) {
    struct Case {
        int playerWeapon, shown;
    };
    for (const Case& c : {Case{0, 0}, Case{17, 17}, Case{18, 17}, Case{40, 17}, Case{-3, 0}}) {
        store->SetInt(Keys::PlayerWeapon, c.playerWeapon);
        WeaponChess* chest = Build(90.0f, 18);
        // No hit is made here, so ShownWeapon has to give its answer while the chest is still
        // closed.
        EXPECT_EQ(chest->ShownWeapon(), c.shown) << "playerWeapon " << c.playerWeapon;
        // Build creates a new soldier and a new chest every time, so both must go before the next
        // row.
        world.DestroyImmediate(chest->gameObject());
        world.DestroyImmediate(soldier->gameObject());
    }
}

}  // namespace
