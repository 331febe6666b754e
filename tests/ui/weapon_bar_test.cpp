// The HUD's weapon bar: the icons and the empty bar of a new weapon, the stage steps of the
// pickups and of a weapon failure (a second change during the fill starts from the first's
// target), the maximum-weapon and fever icons at the level's top weapon, the 5-second fever
// badge, and the events it follows only while enabled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/WeaponProgressUI.h"

using namespace eng;
using Tolvane::Player::PlayerController;
using Tolvane::UI::WeaponProgressUI;

namespace {

class WeaponBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        GameObject* pg = GameObject::Create("Player", &world);
        pg->SetActive(false);
        p = pg->AddComponent<PlayerController>();
        GameObject* barGo = GameObject::Create("WeaponBar", &world);
        barGo->SetActive(false);
        bar = barGo->AddComponent<WeaponProgressUI>();
        bar->_weaponBarFill = GameObject::Create("Fill", &world)->AddComponent<Image>();
        for (int k = 0; k < 22; ++k) bar->_downWeaponSprites.emplace_back(GameObject::Create("Down", &world));
        for (int k = 0; k < 22 + 22 + 1; ++k) {
            bar->_upWeaponSprites.emplace_back(GameObject::Create("Up", &world));
            bar->_upWeaponSprites.back()->SetActive(k < 22);  // the maximum icons and the badge start hidden
        }
        bar->_feverBarUI = GameObject::Create("FeverBar", &world);
        bar->_feverBarUI->SetActive(false);
    }
    void TearDown() override { SetCurrentStore(nullptr); }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void RunFor(float s) {
        const double end = Time::time + s - 1e-6;
        while (Time::time < end) Frame();
    }
    // The soldier on `tier` with `items` attachments (tier 0 counts as three).
    void Hold(int tier, int items, int maxLevel) {
        p->WeaponLevel = tier;
        p->_maxLevel = maxLevel;
        p->_weaponItems.clear();
        for (int i = 0; i < items; ++i)
            p->_weaponItems.emplace_back(GameObject::Create("Item", &world)->AddComponent<SkinnedMeshRenderer>());
    }
    std::vector<int> Shown(const std::vector<Ref<GameObject>>& icons) const {
        std::vector<int> on;
        for (size_t k = 0; k < icons.size(); ++k)
            if (icons[k]->activeSelf()) on.push_back(static_cast<int>(k));
        return on;
    }
    float Fill() const { return bar->_weaponBarFill->fillAmount; }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    PlayerController* p = nullptr;
    WeaponProgressUI* bar = nullptr;
};

TEST_F(WeaponBarTest, StageStepsFillTheBarAndANewWeaponStartsEmpty) {
    Hold(0, 2, 5);
    bar->gameObject()->SetActive(true);
    EXPECT_EQ(Shown(bar->_downWeaponSprites), std::vector<int>{0});
    EXPECT_EQ(Shown(bar->_upWeaponSprites), std::vector<int>{1});
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_FLOAT_EQ(bar->StageStep(), 0.33f);  // tier 0 counts three stages

    p->onUpgradeWeaponItem.Invoke(true);
    RunFor(0.2f);
    EXPECT_NEAR(Fill(), 0.33f, 1e-5);
    // Two changes within the fill time: the second starts from the first's target.
    p->onUpgradeWeaponItem.Invoke(true);
    RunFor(0.05f);
    p->onUpgradeWeaponItem.Invoke(true);
    EXPECT_NEAR(bar->target, 0.99f, 1e-5);
    RunFor(0.2f);
    EXPECT_NEAR(Fill(), 0.99f, 1e-5);

    struct Row {
        int tier, items;
        bool up;
        float fill;
    };
    const Row rows[] = {
        {1, 4, true, 0.0f},    // the next weapon starts empty
        {0, 3, false, 0.67f},  // dropped back: one stage short of full
        {3, 6, false, 0.84f},  // six stages of 0.16
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tier);
        Hold(r.tier, r.items, 5);
        p->onUpgradeWeaponLevel.Invoke(r.tier, r.up);
        EXPECT_EQ(Shown(bar->_downWeaponSprites), std::vector<int>{r.tier});
        EXPECT_EQ(Shown(bar->_upWeaponSprites), std::vector<int>{r.tier + 1});
        EXPECT_NEAR(Fill(), r.fill, 1e-5);
    }
}

TEST_F(WeaponBarTest, TopWeaponShowsTheMaximumIconAndTheFeverBadgeForFiveSeconds) {
    Hold(7, 3, 7);
    bar->gameObject()->SetActive(true);
    EXPECT_EQ(Shown(bar->_upWeaponSprites), (std::vector<int>{22 + 7, 44}));
    p->onFeverModeOpen.Invoke();
    Frame();
    EXPECT_TRUE(bar->_feverBarUI->activeSelf());
    EXPECT_FALSE(bar->_weaponBarFill->gameObject()->activeSelf());
    RunFor(4.9f);
    EXPECT_TRUE(bar->_feverBarUI->activeSelf());
    RunFor(0.2f);
    EXPECT_FALSE(bar->_feverBarUI->activeSelf());
    EXPECT_TRUE(bar->_weaponBarFill->gameObject()->activeSelf());
    // Back below the top: the maximum icons go.
    Hold(6, 3, 7);
    p->onUpgradeWeaponLevel.Invoke(6, false);
    EXPECT_EQ(Shown(bar->_upWeaponSprites), std::vector<int>{7});
}

TEST_F(WeaponBarTest, ADisabledBarFollowsNoEvents) {
    Hold(2, 3, 5);
    bar->gameObject()->SetActive(true);
    bar->SetEnabled(false);
    p->onUpgradeWeaponItem.Invoke(true);
    p->onUpgradeWeaponLevel.Invoke(4, true);
    RunFor(0.2f);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(Shown(bar->_downWeaponSprites), std::vector<int>{2});
    EXPECT_EQ(p->onUpgradeWeaponItem.count(), 0u);
}

}  // namespace
