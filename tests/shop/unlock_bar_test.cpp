// The weapon unlock bars of the result screens: what each shows after a win and after a fail,
// the fill over a third per win, and the claim through rewarded placement 8, paid once.
#include <functional>

#include "../ui/result_fixture.h"
#include "repeating_ads.h"
#include "platform/ads.h"
#include "shop/WeaponBGController.h"
#include "shop/WeaponBgControllerSecond.h"

namespace ui_test {
namespace {

using shop_test::RepeatingAds;
using Tolvane::UI::WeaponBGController;
using Tolvane::UI::WeaponBgControllerSecond;

// Puts an unlock bar on a result screen and checks what it shows, fills and pays out. Screen sets
// up the level's result and must run before First or Second, which add a bar under the current
// canvas and run one frame. The pointers to panels and labels are shared by both kinds of bar and
// follow the one added last. A test then runs frames to let the fill finish and the ads answer
// before it reads labels, buttons and the store.
class UnlockBar : public ResultScene {
protected:
    void SetUp() override {
        ResultScene::SetUp();
        // The service is set after the base fixture has done its own setup, and TearDown undoes
        // the two in reverse order. Every video is answered twice, so a claim that pays per answer
        // would show.
        SetAds(std::make_unique<RepeatingAds>(2));
        loop.afterInput = [] { Ads().Update(Time::unscaledDeltaTime); };
    }
    void TearDown() override {
        SetAds(nullptr);
        ResultScene::TearDown();
    }

    // The screen of a level that started with `next` weapons completed and `collect` wins since
    // the last one, after the bookkeeping of its result (`storedNext` is "nextWeapon" then).
    void Screen(bool won, int next, int collect, int storedNext) {
        // One screen at a time: the previous table row's goes first.
        if (canvasGo) world.DestroyImmediate(canvasGo);
        // The ad manager is removed along with the canvas, because Build is about to make the
        // screen again.
        if (ads) world.DestroyImmediate(ads->gameObject());
        Build();
        for (int k = 0; k < 6; ++k) win->_collectSprites.push_back(std::make_shared<Sprite>());
        ui->_status = won;
        ui->_nextWeapon = next;
        ui->currentWeaponCollectLevel = collect;
        // The stored number is separate from `_nextWeapon`: one is the value after the result, the
        // other from the start of the level. On a win that completes a weapon the stored one is
        // higher by one.
        store->SetInt(Keys::NextWeapon, storedNext);
    }
    // A bar with its panels and labels, under the canvas.
    template <class Bar>
    Bar* AddBar(const char* name) {
        world.BeginBatch();
        GameObject* go = Panel(name, canvasGo->transform());
        Bar* b = go->AddComponent<Bar>();
        // These fixture pointers are overwritten for every bar. After a second AddBar on the same
        // screen, checks on `info` or `power` no longer see the first bar.
        info = Panel("Info", go->transform(), false);
        progress = Panel("Progress", go->transform(), false);
        claimButton = Panel("Claim", go->transform(), false);
        percent = Label("Percent", go->transform());
        fill = Panel("Fill", go->transform())->AddComponent<Image>();
        power = Label("Power", go->transform());
        rate = Label("Rate", go->transform());
        picture = Panel("Weapon", go->transform())->AddComponent<Image>();
        b->_infoUI = info;
        b->_progressUI = progress;
        b->_weaponYuzde = percent;
        b->_weaponBarFill = fill;
        b->_weaponBuyButton = claimButton;
        b->_weaponUI = picture;
        world.EndBatch();
        return b;
    }
    WeaponBGController* First() {
        auto* b = AddBar<WeaponBGController>("First");
        // Both panels write to the same label, so a test reads the power or rate text without
        // knowing which panel is shown.
        b->_fireInfoPowerText = b->_fireProgressPowerText = power;
        b->_fireInfoRateText = b->_fireProgressRateText = rate;
        Frame();
        return b;
    }
    WeaponBgControllerSecond* Second() {
        auto* b = AddBar<WeaponBgControllerSecond>("Second");
        // The claim panel and the label lists are set after AddBar has closed its batch, but still
        // before the bar's first frame.
        claimPanel = Panel("ClaimPanel", b->transform(), false);
        b->_claimUI = claimPanel;
        b->_firePowerText = {power};
        b->_fireRateText = {rate};
        Frame();
        return b;
    }

    GameObject *info = nullptr, *progress = nullptr, *claimPanel = nullptr, *claimButton = nullptr;
    Text *percent = nullptr, *power = nullptr, *rate = nullptr;
    Image *fill = nullptr, *picture = nullptr;
};

TEST_F(UnlockBar, FirstBarByResultAndWinsCounted) {
    struct Case {
        const char* name;
        bool won;
        int next, collect, storedNext;  // "nextWeapon" at level start and after the result
        bool progressShown;
        const char* label;  // after the fill has run
        bool claimShown, seen;
        int kukla, firsEntry;
        const char *power, *rateText;
    };
    // The fill is the wins so far, plus one for a win now, over three, with the percentage cut
    // down: 1/3 is %33, 2/3 is %66. Two wins and this one give %100, and with it the claim. A fail
    // adds nothing, so two wins stay at %66. Past the last weapon, four wins still show %100 but
    // offer no claim.
    const Case cases[] = {
        {"fresh win: the bonus", true, 0, 0, 0, false, "", false, false, 0, 0, "FIRE POWER: +1", "FIRE RATE: +1"},
        {"waiting, first win", true, 1, 0, 1, true, "%33", false, false, 0, 0, "FIRE POWER: +2", "FIRE RATE: +1"},
        {"waiting, second win", true, 1, 1, 1, true, "%66", false, false, 0, 0, "FIRE POWER: +2", "FIRE RATE: +1"},
        {"third win completes", true, 1, 2, 2, true, "%100", true, true, 1, 0, "FIRE POWER: +2", "FIRE RATE: +1"},
        {"fail at two wins", false, 1, 2, 1, true, "%66", false, false, 0, 1, "FIRE POWER: +2", "FIRE RATE: +1"},
        {"fail past the last weapon", false, 18, 4, 18, true, "%100", false, false, 0, 0, "FIRE POWER: +2",
         "FIRE RATE: +1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store, since a mark written by one row would otherwise be
        // read in the next.
        store->DeleteAll();
        Screen(c.won, c.next, c.collect, c.storedNext);
        WeaponBGController* bar = First();
        // The label is read only after 150 frames, when the fill has come to rest.
        Run(2.5f);
        EXPECT_EQ(progress->activeSelf(), c.progressShown);
        EXPECT_EQ(info->activeSelf(), !c.progressShown);
        // With the info panel shown there is no percentage to compare, so the row's label is left
        // empty and skipped.
        if (c.progressShown) { EXPECT_EQ(percent->text, c.label); }
        EXPECT_EQ(claimButton->activeSelf(), c.claimShown);
        EXPECT_EQ(percent->gameObject()->activeSelf(), !c.claimShown) << "the claim takes the label's place";
        EXPECT_EQ(win->_firstClaimSeenBool, c.seen);
        EXPECT_EQ(store->GetInt(Keys::KuklaMaterial), c.kukla);
        EXPECT_EQ(store->GetInt(Keys::FirsEntry), c.firsEntry);
        EXPECT_EQ(power->text, c.power);
        EXPECT_EQ(rate->text, c.rateText);
        EXPECT_EQ(bar->progressUiBool, c.progressShown);
    }
}

TEST_F(UnlockBar, FillTakesAboutASecondFromSixtySixToFull) {
    // Two earlier wins and this one take the fill from two thirds to full.
    Screen(true, 1, 2, 2);
    First();
    // After 0.9 s the fill is well past its start but not full, so the claim must still be hidden.
    // By 1.3 s it is full and the claim is out.
    Run(0.9f);
    EXPECT_FALSE(claimButton->activeSelf());
    EXPECT_GT(fill->fillAmount, 0.85f);
    EXPECT_LT(fill->fillAmount, 1.0f);
    Run(0.4f);
    EXPECT_TRUE(claimButton->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
}

TEST_F(UnlockBar, ClaimGivesTheCompletedWeaponOnceEvenWhenTheAnswerComesTwice) {
    // The upgrade count starts at 3 so that one payment makes it 4, and a repeated one could be
    // told apart.
    store->SetInt(Keys::WeaponUpgradeCount, 3);
    Screen(true, 4, 2, 5);  // weapon 4 (number 5) completes on this win
    WeaponBGController* bar = First();
    Run(1.5f);  // ads initialised, bar full
    ASSERT_TRUE(claimButton->activeSelf());
    EXPECT_EQ(power->text, "FIRE POWER: +5");
    EXPECT_EQ(rate->text, "FIRE RATE: +2");
    MarkEvents();
    bar->ClickBuyWeapon();
    bar->ClickBuyWeapon();  // a second tap while the video plays
    Run(0.2f);
    // Both taps are recorded as events, yet the store below shows a single payment.
    EXPECT_EQ(Events("level_sonu_slah_buy_rw"), 2);
    // The weapon at index 4 is number 5: the open key uses the index, while the player's weapon
    // and the selection store the number.
    EXPECT_EQ(store->GetInt(Keys::PlayerWeapon), 5);
    EXPECT_EQ(store->GetInt(Keys::WeaponOpen(4)), 1);
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 5);
    EXPECT_EQ(store->GetInt(Keys::OpenNewWeapon), 1);
    // Two taps and a doubled answer still add just one to the starting 3.
    EXPECT_EQ(store->GetInt(Keys::WeaponUpgradeCount), 4) << "paid once";
    // The stored bonuses are the amounts the labels promised before the claim, +5 power and +2
    // rate.
    EXPECT_EQ(store->GetInt(Keys::FakeDamageAdd), 5);
    EXPECT_EQ(store->GetInt(Keys::FakeRateAdd), 2);
    EXPECT_FALSE(claimButton->activeSelf());
    EXPECT_TRUE(win->_firstClaimClickBool);

    // The second bar on the same screen now shows the bonus of the weapon just taken.
    WeaponBgControllerSecond* second = Second();
    // `info` and `power` now belong to the second bar, because Second has just replaced them.
    EXPECT_TRUE(info->activeSelf());
    EXPECT_FALSE(claimPanel->activeSelf());
    EXPECT_EQ(power->text, "FIRE POWER: +5") << "weaponUpgradeCount 4 + 1";
    EXPECT_EQ(second->addFakePower, 5);
}

TEST_F(UnlockBar, SecondBarByResult) {
    struct Case {
        const char* name;
        bool won, seen;
        int next, collect, storedNext, playerWeapon;
        const char* panel;  // "claim", "progress"
        const char* label;
        bool claimShown;
        int grants;  // weapon number its claim would give
    };
    // The claim panel appears when the stored weapon is not yet owned, whether it was completed
    // now or earlier. In the fourth row it is owned but the soldier holds weapon 1 of 3, so the
    // bar is full and claimable on the progress panel. With the soldier at 3, two wins show %66.
    // `grants` is compared only in rows that show the claim.
    const Case cases[] = {
        {"fresh first win fills a third", true, false, 0, 0, 0, 0, "progress", "%33", false, 0},
        {"completed on this win", true, true, 2, 2, 3, 2, "claim", "%100", true, 3},
        {"completed earlier, still waiting", false, false, 3, 0, 3, 2, "claim", "%100", true, 3},
        {"soldier behind the bar after a fail", false, false, 3, 1, 3, 1, "progress", "%100", true, 3},
        {"fail, level with the bar", false, false, 3, 2, 3, 3, "progress", "%66", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        // Opens indices 0 up to the stored number, leaving out the last one for claim rows. With 3
        // stored, a claim row opens 0 and 1, so index 2, weapon number 3, is still to be given; a
        // progress row opens all three.
        for (int k = 0; k < c.storedNext - (std::string(c.panel) == "claim" ? 1 : 0); ++k)
            store->SetInt(Keys::WeaponOpen(k), 1);
        store->SetInt(Keys::PlayerWeapon, c.playerWeapon);
        Screen(c.won, c.next, c.collect, c.storedNext);
        // The flag is set before the bar is added, so it is already in place for the bar's first
        // frame.
        win->_firstClaimSeenBool = c.seen;
        WeaponBgControllerSecond* bar = Second();
        Run(2.5f);
        EXPECT_EQ(claimPanel->activeSelf(), std::string(c.panel) == "claim");
        EXPECT_EQ(progress->activeSelf(), std::string(c.panel) == "progress");
        EXPECT_EQ(percent->text, c.label);
        EXPECT_EQ(claimButton->activeSelf(), c.claimShown);
        // The weapon fills in colour with the bar.
        EXPECT_FLOAT_EQ(picture->fillAmount, fill->fillAmount);
        if (c.claimShown) {
            bar->ButtonClose();
            // The weapon number is checked right after the tap, before a frame can deliver the
            // ad's answer.
            EXPECT_EQ(AdManager::Instance->playerWeaponLevel, c.grants);
            // These frames let a pending answer arrive while this row's bar still exists, before
            // the next row destroys the screen.
            Run(0.1f);
        }
    }
}

}  // namespace
}  // namespace ui_test
