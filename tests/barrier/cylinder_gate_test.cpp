// Cylinder gates: the health a row deals out around its middle value, the bonus row of every
// fourth level, where the three previewed weapons go, the preview following the soldier's
// weapon up and down, and the burst that sends the weapon to him.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "barrier/SilindirController.h"
#include "barrier/SilindirManager.h"
#include "barrier/SilindirWeaponController.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyHpManager.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Barrier::SilindirController;
using Tolvane::Barrier::SilindirManager;
using Tolvane::Barrier::SilindirWeaponController;
using Tolvane::Enemy::EnemyHpManager;
using Tolvane::Player::PlayerController;
namespace Keys = Tolvane::Keys;

namespace {

// With four item parts the item level runs from 0 to 3, and the step counts expected in the
// preview test depend on that.
constexpr int kItemsPerModel = 4;  // each preview model: a body and four item parts

// The fixture builds cylinders and rows by hand instead of loading a prefab. Tests set the store,
// create a health manager if they need one, call Row or Cylinder, and run a frame before reading
// results, because the row deals out health and weapons in its first frame.
class CylinderGateTest : public ::testing::Test {
public:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        // This is a global switch, so TearDown has to turn it on again or later tests would run
        // with it off.
        MachineOutput::SetEnabled(false);
        ui = GameObject::Create("UI", &world)->AddComponent<Tolvane::Manager::UIManager>();
        GameObject* go = GameObject::Create("Player", &world);
        go->AddComponent<BoxCollider>();
        player = go->AddComponent<PlayerController>();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        MachineOutput::SetEnabled(true);
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }

    // One cylinder: whole part, two loose pieces, a label and a holder with 22 preview models.
    SilindirController* Cylinder(Transform* parent, float x) {
        GameObject* go = GameObject::Create("Cylinder", &world);
        // The parent is set without keeping the world position, so the local x given next places
        // the cylinder within its row.
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition({x, 0, 0});
        go->tag = "Silindir";
        go->AddComponent<BoxCollider>();
        auto* c = go->AddComponent<SilindirController>();
        // Every part is attached with its local pose kept, so parts follow the cylinder wherever
        // the row stands.
        auto child = [&](const char* name, Transform* under) {
            GameObject* g = GameObject::Create(name, &world);
            g->transform()->SetParent(under, false);
            return g;
        };
        GameObject* whole = child("Whole", go->transform());
        whole->AddComponent<MeshRenderer>();
        c->_normalSilindir = whole->transform();
        GameObject* broken = child("Broken", go->transform());
        for (int k = 0; k < 2; ++k) {
            GameObject* piece = child("Piece", broken->transform());
            piece->AddComponent<BoxCollider>();
            auto* rb = piece->AddComponent<Rigidbody>();
            // Loose pieces are held still until the burst, which lets the burst test see the flag
            // change.
            rb->isKinematic = true;
            rb->useGravity = false;
        }
        // The whole part starts shown and the broken one hidden; a burst swaps the two.
        broken->SetActive(false);
        c->_kirikSilindir = broken->transform();
        c->_healthText = child("Label", go->transform())->AddComponent<Text>();
        GameObject* holder = child("Weapon", go->transform());
        holder->AddComponent<SilindirWeaponController>();
        auto* rb = holder->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        holder->AddComponent<BoxCollider>()->isTrigger = true;
        // The entries take indexes 0 to 21, and the index is the weapon level, so level 21 is the
        // top of the preview.
        for (int level = 0; level < 22; ++level) {
            // Level 20's entry holds its model as its first child.
            GameObject* entry = child("Entry", holder->transform());
            GameObject* model = level == 20 ? child("Model", entry->transform()) : entry;
            // The body comes before the items among the model's children. The preview test expects
            // four parts in _currentWeaponArray, so the body must not be counted as an item.
            child("Body", model->transform());
            for (int i = 0; i < kItemsPerModel; ++i) child("Item", model->transform());
            c->_weaponArray.emplace_back(entry);
        }
        c->_weapon = holder;
        return c;
    }
    // `line` is passed on to the row's Line, which raises the middle health by 6 % per unit. The
    // returned row is also kept in the `row` field, which the tests and Cylinders() read.
    SilindirManager* Row(int n, float line = 0.0f) {
        GameObject* go = GameObject::Create("Row", &world);
        go->SetActive(false);  // wired up before its first frame
        go->transform()->SetPosition({0, 0, 40});
        row = go->AddComponent<SilindirManager>();
        for (int i = 0; i < n; ++i) row->_varilArray.emplace_back(Cylinder(go->transform(), 2.0f * i));
        // Four factors serve five cylinders, because the main one takes the middle health itself.
        // Even with 10 % either way their ranges do not overlap: 0.6 reaches up to 0.66 and 1.4
        // down to 1.26.
        row->otherVarilHealthMultipliers = {0.25f, 0.6f, 1.4f, 1.9f};
        row->Line = line;
        for (int i = 0; i < n; ++i) {
            // The piles start shown, so on an ordinary level the row has to hide them itself.
            GameObject* pile = GameObject::Create("Money", &world);
            row->paralar.emplace_back(pile);
        }
        go->SetActive(true);
        return row;
    }
    // The list follows the row's array as it stands at the moment of the call. After the first
    // frame that order is strongest first, no longer left to right.
    std::vector<SilindirController*> Cylinders() const {
        std::vector<SilindirController*> out;
        for (const auto& c : row->_varilArray) out.push_back(c.get());
        return out;
    }
    // A row without this manager computes a middle health of 0, so tests that need real values
    // create one before the row's first frame.
    EnemyHpManager* Hp() { return GameObject::Create("Hp", &world)->AddComponent<EnemyHpManager>(); }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    Tolvane::Manager::UIManager* ui = nullptr;
    PlayerController* player = nullptr;
    SilindirManager* row = nullptr;
};

// ---- health ----

TEST_F(CylinderGateTest, TheMainCylinderTakesTheMiddleHealthAndTheOthersTheirFactorsOfIt) {
    struct Case {
        int level;
        float rateForLevel;
        int damageCount;
        float line;
    };
    // None of these levels is a multiple of four, which would turn the row into a bonus row with
    // other health rules.
    const Case rows[] = {{3, 4.0f, 1, 0.0f}, {5, 4.48f, 1, 2.5f}, {7, 4.72f, 3, 5.0f}, {2, 4.0f, 1, 1.0f}};
    for (const Case& r : rows) {
        SCOPED_TRACE("level " + std::to_string(r.level) + " line " + std::to_string(r.line));
        store->SetInt(Keys::Level, r.level);
        store->SetFloat(Keys::RateForLevel, r.rateForLevel);
        store->SetInt(Keys::DamageCount, r.damageCount);
        EnemyHpManager* hp = Hp();
        Row(5, r.line);
        Frame();
        const int base = hp->GetVarilHealth(false, r.level);
        const int mid = static_cast<int>((r.line * 0.06f + 1.0f) * static_cast<float>(base));
        EXPECT_EQ(row->midVarilHealth, mid == 0 ? 5 : mid);
        // The main cylinder is dereferenced on the next line, so a missing one has to end the test
        // here.
        ASSERT_TRUE(row->mainVaril);
        EXPECT_EQ(row->mainVaril->GetComponent<SilindirController>()->_health, row->midVarilHealth);
        // Every other cylinder took one factor of the list once, within +-10 %.
        std::vector<float> factors = row->otherVarilHealthMultipliers;
        for (SilindirController* c : Cylinders()) {
            EXPECT_EQ(c->_healthText->text, std::to_string(c->_health));
            if (c->gameObject() == row->mainVaril.get()) continue;
            auto it = std::find_if(factors.begin(), factors.end(), [&](float f) {
                const float m = static_cast<float>(row->midVarilHealth) * f;
                // The extra unit at each end absorbs the rounding to whole numbers. For a middle
                // health of 20 and factor 0.6 the target is 12, and values from 9 to 14 pass.
                return c->_health >= static_cast<int>(m * 0.9f) - 1 && c->_health <= static_cast<int>(m * 1.1f) + 1;
            });
            ASSERT_NE(it, factors.end()) << "health " << c->_health;
            // Removing the matched factor means a second cylinder cannot claim it, so every factor
            // must be used exactly once. The ASSERT above keeps end() from reaching erase.
            factors.erase(it);
        }
        EXPECT_EQ(row->otherVarilHealthMultipliers.size(), 4u) << "the list is whole again";
        EXPECT_EQ(row->_varilArray.size(), 5u);
        // Both objects are destroyed and a frame is run so that the next case starts without the
        // old row and health manager.
        Destroy(row->gameObject());
        Destroy(hp->gameObject());
        Frame();
    }
}

TEST_F(CylinderGateTest, ARowWhoseMiddleHealthComesToZeroUsesFive) {
    // Level 3 is not a bonus level, so the ordinary health rule applies.
    store->SetInt(Keys::Level, 3);
    Row(5);  // no health manager: the middle value computes to 0
    Frame();
    EXPECT_EQ(row->midVarilHealth, 5);
}

TEST_F(CylinderGateTest, EveryFourthLevelIsABonusRowOfGoldCylindersWithMoneyAndNoWeapons) {
    store->SetInt(Keys::Level, 8);
    // The health bounds below rest on this value: one plus one is 2, and 1.5 to 3 times that is 3
    // to 6.
    store->SetInt(Keys::DamageCount, 1);
    Hp();
    Row(5);
    Frame();
    EXPECT_TRUE(row->bonus);
    for (const auto& pile : row->paralar) EXPECT_TRUE(pile->activeSelf());
    for (SilindirController* c : Cylinders()) {
        EXPECT_TRUE(c->bonus);
        EXPECT_FALSE(c->_weapon->activeSelf()) << "no weapons on a bonus row";
        // The main cylinder follows a rule of its own on a bonus row and is checked after the
        // loop.
        if (c->gameObject() == row->mainVaril.get()) continue;
        EXPECT_GE(c->_health, 3);  // 1.5 to 3 times (fire power + 1)
        EXPECT_LE(c->_health, 6);
    }
    const int mainHealth = row->mainVaril->GetComponent<SilindirController>()->_health;
    // The main cylinder gets a tenth of the middle health by whole division, so 57 gives 5. A
    // middle health below 10 would give 0, and then a value of up to 6 is accepted instead.
    EXPECT_TRUE(mainHealth == row->midVarilHealth / 10 || (row->midVarilHealth / 10 == 0 && mainHealth <= 6));

    // Not a bonus level: the piles stay hidden.
    Destroy(row->gameObject());
    Frame();
    // Level 7 runs in the same world and with the same health manager, so only the level differs
    // from the bonus half of the test.
    store->SetInt(Keys::Level, 7);
    Row(5);
    Frame();
    EXPECT_FALSE(row->bonus);
    for (const auto& pile : row->paralar) EXPECT_FALSE(pile->activeSelf());
}

// ---- where the weapons go ----

TEST_F(CylinderGateTest, TheThreeWeaponsGoToTheStrongestCylindersByTheLevelsRule) {
    struct Case {
        int level;
        // The setting is written for every row, as the remote settings carry over from one case to
        // the next.
        bool easier;
        std::vector<int> armed;   // positions, strongest first, that show a weapon
        std::vector<int> hidden;  // positions taken off the track
    };
    // Levels 5 and 2 arm the strongest cylinder and the third and fourth, leaving out the second.
    // Level 1 takes the two strongest off the track and arms the remaining three.
    const Case rows[] = {{5, true, {0, 2, 3}, {}}, {1, true, {2, 3, 4}, {0, 1}}, {2, false, {0, 2, 3}, {}}};
    for (const Case& r : rows) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        store->SetInt(Keys::Level, r.level);
        Remote().Set(Tolvane::Tuning::Level2Kolaylastir, r.easier);
        Hp();
        Row(5);
        Frame();
        // Positions refer to the sorted array, so the list has to be read after the frame in which
        // the row sorts itself.
        auto cs = Cylinders();
        // Adding one to the index instead of subtracting one from the unsigned size avoids a wrap
        // to a huge number if the list were empty.
        for (size_t i = 0; i + 1 < cs.size(); ++i) EXPECT_GE(cs[i]->_health, cs[i + 1]->_health) << "strongest first";
        for (int i = 0; i < 5; ++i) {
            const bool armed = std::count(r.armed.begin(), r.armed.end(), i) > 0;
            const bool hidden = std::count(r.hidden.begin(), r.hidden.end(), i) > 0;
            EXPECT_EQ(cs[i]->_weapon->activeSelf(), armed) << "position " << i;
            EXPECT_EQ(cs[i]->gameObject()->activeSelf(), !hidden) << "position " << i;
        }
        // The stronger the cylinder, the more upgrade steps its weapon gives: 7, then 5, then 3.
        EXPECT_EQ(cs[r.armed[0]]->_levelUpCount, 7);
        EXPECT_EQ(cs[r.armed[1]]->_levelUpCount, 5);
        EXPECT_EQ(cs[r.armed[2]]->_levelUpCount, 3);
        Destroy(row->gameObject());
        Frame();
    }
}

// ---- the preview ----

TEST_F(CylinderGateTest, ThePreviewFollowsTheSoldiersLevelUpsAndDownsAndStopsAtTheTop) {
    // A plain parent stands in for the row, so the preview is tested without a SilindirManager
    // giving out weapons.
    GameObject* parent = GameObject::Create("Parent", &world);
    SilindirController* c = Cylinder(parent->transform(), 0);
    Frame();
    // From model 2 at item 0, four steps lead to model 3 at item 0 and three more to item 3, which
    // accounts for the 7 steps passed to OpenWeapon.
    player->WeaponLevel = 2;
    c->OpenWeapon(7, false, false);
    // Four items per model: the item level runs 0..3, the fourth step moves to the next model.
    EXPECT_EQ(c->_currentWeaponLevel, 3);
    EXPECT_EQ(c->_currentItemLevel, 3);
    EXPECT_TRUE(c->_weaponArray[3]->activeSelf());
    EXPECT_FALSE(c->_weaponArray[2]->activeSelf());

    // The player's event carries true for a step up and false for a step down. From item 3 a step
    // up wraps to item 0 of the next model.
    player->onUpgradeForSilindir.Invoke(true);
    EXPECT_EQ(c->_currentWeaponLevel, 4);
    EXPECT_EQ(c->_currentItemLevel, 0);
    EXPECT_TRUE(c->_weaponArray[4]->activeSelf());
    EXPECT_FALSE(c->_weaponArray[3]->activeSelf());
    // Item parts: the first two always show, the others from their step on.
    const auto& parts = c->_currentWeaponArray;
    // The parts are indexed right after this, so a wrong count has to stop the test.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_TRUE(parts[0]->gameObject()->activeSelf());
    EXPECT_TRUE(parts[1]->gameObject()->activeSelf());
    EXPECT_FALSE(parts[2]->gameObject()->activeSelf());

    player->onUpgradeForSilindir.Invoke(false);
    EXPECT_EQ(c->_currentWeaponLevel, 3);
    EXPECT_EQ(c->_currentItemLevel, 3) << "back to the last item of the model below";
    player->onUpgradeForSilindir.Invoke(false);
    EXPECT_EQ(c->_currentItemLevel, 2);

    // From model 3 at item 2 the last item of model 21 is 73 steps away, so 200 steps run well
    // past the end. On the way they cross level 20, whose model is nested one object deeper.
    for (int i = 0; i < 200; ++i) player->onUpgradeForSilindir.Invoke(true);
    EXPECT_EQ(c->_currentWeaponLevel, 21) << "the preview stops at the top weapon";
}

// ---- hits and the burst ----

TEST_F(CylinderGateTest, ACylinderBurstsAtZeroAndSendsItsWeaponToTheSoldier) {
    GameObject* parent = GameObject::Create("Parent", &world);
    SilindirController* c = Cylinder(parent->transform(), 0);
    // There is no row to deal out health here, so the test sets it by hand.
    c->_health = 5;
    Frame();
    c->OpenWeapon(5, false, false);
    // The first hit leaves 5 - 3 = 2, so the cylinder survives and only its label changes.
    c->OnHit(3);
    EXPECT_EQ(c->_health, 2);
    EXPECT_EQ(c->_healthText->text, "2");
    EXPECT_FALSE(c->_isDead);
    // The second hit takes 2 to -1. Health is not held at zero, and the -1 is checked again at the
    // end of the test.
    c->OnHit(3);
    EXPECT_TRUE(c->_isDead);
    EXPECT_EQ(ui->varilKilledForCoin, 1);
    EXPECT_FALSE(c->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(c->_normalSilindir->gameObject()->activeSelf());
    EXPECT_TRUE(c->_kirikSilindir->gameObject()->activeSelf());
    // The pieces are released so that physics can move them apart.
    for (const auto& piece : c->_pieceBodyArray) EXPECT_FALSE(piece->isKinematic);
    GameObject* holder = c->_weapon.get();
    EXPECT_EQ(holder->transform()->parent(), player->transform()) << "the weapon flies to him";
    // The list must hold exactly one entry before it is indexed.
    ASSERT_EQ(player->weaponsToCollect.size(), 1u);
    EXPECT_EQ(player->weaponsToCollect[0].get(), holder);
    auto* w = holder->GetComponent<SilindirWeaponController>();
    EXPECT_FALSE(w->_turnable);
    EXPECT_EQ(w->_levelUpCount, 5) << "the steps the preview showed";
    EXPECT_TRUE(holder->GetComponent<BoxCollider>()->enabled());

    c->OnHit(3);  // a burst cylinder ignores bullets
    // Neither the health nor the coin counter moves after the burst, so extra bullets cannot count
    // the same cylinder twice.
    EXPECT_EQ(c->_health, -1);
    EXPECT_EQ(ui->varilKilledForCoin, 1);
}

}  // namespace
