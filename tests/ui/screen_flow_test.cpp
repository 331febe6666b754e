// The screen flow at the end of a level: the earnings of a win and of a fail (pay factor bands,
// the multiple-of-four bonus, the cap, the minimum and the top-ups), the bookkeeping of a win in
// the progress store, the level-end interstitial rule, the attribution events, the reveal of the
// plain claim, the no-ad notice and the level_end line.
#include "platform/service_settings.h"
#include "platform/services.h"
#include "result_fixture.h"

namespace ui_test {
namespace {

using Screens = ResultScene;

// One result screen: what the store and the kill counters hold when it opens, and the money it
// must promise.
struct EarningsRow {
    const char* what;
    bool win;
    int level;  // "Level" when the result opens (the level just played)
    // Copied into the kill counters of UIManager after Build.
    int men, barrels, bosses;
    // The gap between the balance and this price drives the top-ups, and the price also sets the
    // cap.
    int coin, damagePrice;
    // The two first-result rows use 0; every other row uses 1, which keeps the first-time top-up
    // out of their sums.
    int firstRewardWatched;
    int expected;
};

// The topped-up amounts are a fifth of the missing money plus a margin. With 250 of 400 the gap is
// 150, a fifth is 30, and the first win gets 30 + 10 = 40, the first fail 30 + 1 = 31. With 100 of
// 400 a fifth is 60, giving 61 for the early rows and 70 with the bonus. Five times any of these
// covers the gap: 250 + 5 x 31 = 405. The cap row would otherwise pay 100 men x 6 = 600 and is
// held to 1000 / 5 = 200.
TEST_F(Screens, EarningsFollowTheRulesOfWinAndFail) {
    const EarningsRow rows[] = {
        {"first win, nothing killed: 10, then topped up to the price", true, 1, 0, 0, 0, 250, 400, 0, 40},
        {"first fail, nothing killed: topped up with the fail margin", false, 1, 0, 0, 0, 250, 400, 0, 31},
        {"win from 5: factor 4", true, 5, 10, 0, 0, 10000, 400, 1, 40},
        {"fail at 5: factor 2", false, 5, 10, 0, 0, 10000, 400, 1, 20},
        {"win from 4: barrels pay twice", true, 4, 0, 3, 0, 10000, 400, 1, 30},
        {"win from 4, short of the price: bonus top-up", true, 4, 0, 3, 0, 100, 400, 1, 70},
        {"fail at 8: barrels pay twice", false, 8, 0, 2, 0, 5000, 400, 1, 20},
        {"cap at a fifth of the price", true, 11, 100, 0, 0, 5000, 1000, 1, 200},
        {"bosses pay 5 each", false, 10, 0, 0, 3, 5000, 400, 1, 15},
        {"minimum of 10", true, 6, 0, 0, 0, 5000, 400, 1, 10},
        {"early fail tops up towards the price", false, 3, 0, 0, 0, 100, 400, 1, 61},
        {"no early top-up from level 7 on a fail", false, 7, 0, 0, 0, 100, 400, 1, 10},
        {"early win tops up up to level 5", true, 3, 0, 0, 0, 100, 400, 1, 61},
        {"no early top-up after level 5 on a win", true, 5, 0, 0, 0, 100, 400, 1, 10},
    };
    // The win from 5 pays 4 a man and the fail at 5 pays 2, because a win is paid by the level it
    // leads to. The barrel bonus goes by the level just played: the win from 4 gets it, at 10 a
    // barrel.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        store->DeleteAll();
        store->SetInt(Keys::Level, r.level);
        store->SetInt(Keys::DamagePrice, r.damagePrice);
        store->SetInt(Keys::FirstMoneyRewardedWatched, r.firstRewardWatched);
        Build();
        // Written after Build so that no start-up step of the canvas can replace the balance the
        // row relies on.
        store->SetInt(Keys::Coin, r.coin);
        ui->manKilledForCoin = r.men;
        ui->varilKilledForCoin = r.barrels;
        ui->bossKilledForCoin = r.bosses;
        if (r.win) ui->OpenWinUI();
        else ui->OpenFailUI();
        EXPECT_EQ(store->GetInt(Keys::AddMoney), r.expected);
        if (r.win) {
            EXPECT_EQ(win->_addMoney, r.expected);
        }
        EXPECT_EQ(normalCoin->text, std::to_string(r.expected));
        EXPECT_EQ(dynamicCoin->text, std::to_string(r.expected));
        // The multiplied label shows the earnings times multipleGold, which is checked to be 5
        // below.
        EXPECT_EQ(multiCoin->text, std::to_string(5 * r.expected));
        EXPECT_EQ(ads->multipleGold, 5);
        // The ads object is no child of the canvas, so both are destroyed; otherwise the next row
        // would run beside the screens of this one.
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(Screens, PayFactorGrowsInBandsOfLevels) {
    struct Row {
        int level;
        double paraArtis;  // 0: the default
        int earnings;      // for 10 men
    } rows[] = {{5, 0, 20},  {6, 0, 40},  {9, 0, 40},  {10, 0, 60},   {14, 0, 60},  {15, 0, 80},
                {19, 0, 80}, {20, 0, 100}, {33, 0, 100}, {20, 3.0, 140}, {7, 0.55, 25}};
    for (const auto& r : rows) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        store->DeleteAll();
        Remote().Clear();
        if (r.paraArtis > 0) Remote().Set("ParaArtis", r.paraArtis);
        store->SetInt(Keys::Level, r.level);
        // Price and balance are equal and large: there is no gap to top up, and the cap of 20000
        // is far above each row.
        store->SetInt(Keys::DamagePrice, 100000);
        store->SetInt(Keys::FirstMoneyRewardedWatched, 1);
        Build();
        store->SetInt(Keys::Coin, 100000);
        ui->manKilledForCoin = 10;
        ui->OpenFailUI();  // a fail pays by the level just played
        EXPECT_EQ(store->GetInt(Keys::AddMoney), r.earnings);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(Screens, RemoteMultipliersOfTheEarnings) {
    Remote().Set("ManMultiplier", 1.5);
    Remote().Set("VarilMultiplier", 2.0);
    Remote().Set("BossMultiplier", 4);
    // Level 2 keeps the factor at its base of 2 and, not being a multiple of four, leaves barrels
    // single. The factor applies to men alone, so the sum is 9 + 4 + 8 = 21.
    store->SetInt(Keys::Level, 2);
    store->SetInt(Keys::DamagePrice, 100000);
    store->SetInt(Keys::FirstMoneyRewardedWatched, 1);
    Build();
    store->SetInt(Keys::Coin, 100000);
    ui->manKilledForCoin = 3;    // 2 x 1.5 x 3 = 9
    ui->varilKilledForCoin = 2;  // 2 x 2 = 4
    ui->bossKilledForCoin = 2;   // 2 x 4 = 8
    ui->OpenFailUI();
    EXPECT_EQ(store->GetInt(Keys::AddMoney), 21);
}

// With a start of 2, level 1 stays quiet and levels 2 and 3 request. A start of 1 is no plain
// lower bound: levels 1 and 7 request, level 2 does not. The rule uses the level just played,
// since a win from 1 with a start of 2 requests nothing although it moves the store to level 2.
// With the opening switch off, neither result requests.
TEST_F(Screens, LevelEndInterstitialDependsOnTheLevelAndTheRemoteStart) {
    struct Row {
        bool onOpen;  // "ReklamWinUiOnce"
        int start;    // "InterBaslamaLevel"
        int level;
        bool win;
        int requests;
    } rows[] = {
        {true, 2, 1, true, 0},  {true, 2, 2, true, 1},  {true, 2, 3, true, 1},  {true, 1, 1, true, 1},
        {true, 1, 2, true, 0},  {true, 1, 7, true, 1},  {true, 2, 2, false, 1}, {true, 1, 2, false, 0},
        {false, 2, 3, true, 0}, {false, 2, 3, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.level) + (r.win ? " win" : " fail") + " S=" + std::to_string(r.start));
        store->DeleteAll();
        Remote().Clear();
        Remote().Set("ReklamWinUiOnce", r.onOpen);
        Remote().Set("InterBaslamaLevel", r.start);
        store->SetInt(Keys::Level, r.level);
        Build();
        MarkEvents();
        // A marker value: a request resets the field to 0, so a remaining -1 shows that opening
        // the screen left it alone.
        ads->intstitialReward = -1;
        if (r.win) ui->OpenWinUI();
        else ui->OpenFailUI();
        EXPECT_EQ(Events(r.win ? "winden_nce_inter" : "fail_buton_nce_inter"), r.requests);
        EXPECT_EQ(ads->intstitialReward, r.requests ? 0 : -1);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

// Exactly one of the two moments asks for the interstitial at level 3, so a player who restarts
// does not get two requests for one fail.
TEST_F(Screens, RestartButtonRequestsTheInterstitialOnlyWhenOpeningDidNot) {
    for (bool onOpen : {true, false}) {
        SCOPED_TRACE(onOpen);
        loads.clear();
        Remote().Set("ReklamWinUiOnce", onOpen);
        store->SetInt(Keys::Level, 3);
        Build();
        ui->OpenFailUI();
        // Marked after the fail screen opens, so only what the button itself sends is counted.
        MarkEvents();
        ui->RestartButton();
        EXPECT_EQ(Events("fail_buton_sonra_inter"), onOpen ? 0 : 1);
        // The scene change is carried out by the loop, not inside RestartButton, so the name is
        // looked for after a frame.
        Frame();
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0], "Kontrol");
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

// The stored values that a win moves. The member sname is kept under Keys::SceneIndex and multi
// under Keys::Multi.
struct Progress {
    int level, weaponCollect, nextWeapon, damageCount, sname;
    float fireRate, multi;
};

// The second row starts from the values the first one ends with, which shows the split: the win
// from level 1 raises damageCount and fireRate, and the next one raises multi by 0.3 instead. The
// collect count goes 0, 1, 2 and returns to 0 on the third win while nextWeapon moves on. At
// weapon 18 there is nothing to move to, so the count runs on to 3.
TEST_F(Screens, WinAdvancesTheLevelAndItsCounters) {
    struct Row {
        const char* what;
        Progress before, after;
    } rows[] = {
        {"first win grows fire power and rate, not the health multiplier", {1, 0, 0, 1, 0, 4.0f, 1.0f},
         {2, 1, 0, 2, 1, 4.1f, 1.0f}},
        {"second win grows the health multiplier only", {2, 1, 0, 2, 1, 4.1f, 1.0f}, {3, 2, 0, 2, 2, 4.1f, 1.3f}},
        {"third collected win advances the weapon bar", {5, 2, 4, 3, 4, 4.2f, 2.0f}, {6, 0, 5, 3, 5, 4.2f, 2.3f}},
        {"the weapon bar stops at 18 and the count goes on", {9, 2, 18, 3, 8, 4.2f, 2.0f},
         {10, 3, 18, 3, 9, 4.2f, 2.3f}},
        {"weapon 17 still advances", {9, 2, 17, 3, 8, 4.2f, 2.0f}, {10, 0, 18, 3, 9, 4.2f, 2.3f}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        store->DeleteAll();
        store->SetInt(Keys::Level, r.before.level);
        store->SetInt(Keys::WeaponCollectLevel, r.before.weaponCollect);
        store->SetInt(Keys::NextWeapon, r.before.nextWeapon);
        store->SetInt(Keys::DamageCount, r.before.damageCount);
        store->SetInt(Keys::SceneIndex, r.before.sname);
        store->SetFloat(Keys::FireRate, r.before.fireRate);
        store->SetFloat(Keys::Multi, r.before.multi);
        // These two grow on every win, whatever the row: 4 becomes 5 and 4.0 becomes 4.12.
        store->SetInt(Keys::DamageForLevel, 4);
        store->SetFloat(Keys::RateForLevel, 4.0f);
        // Set to 1 first, because after DeleteAll a zero would not prove that the win cleared
        // them.
        for (const char* flag : {Keys::Rate, Keys::Damage, Keys::FailCount, Keys::WeaponRewardWatched})
            store->SetInt(flag, 1);
        Build();
        ui->OpenWinUI();
        EXPECT_EQ(store->GetInt(Keys::Level), r.after.level);
        EXPECT_EQ(store->GetInt(Keys::WeaponCollectLevel), r.after.weaponCollect);
        EXPECT_EQ(store->GetInt(Keys::NextWeapon), r.after.nextWeapon);
        EXPECT_EQ(store->GetInt(Keys::DamageCount), r.after.damageCount);
        EXPECT_EQ(store->GetInt(Keys::SceneIndex), r.after.sname);
        EXPECT_NEAR(store->GetFloat(Keys::FireRate), r.after.fireRate, 1e-5f);
        EXPECT_NEAR(store->GetFloat(Keys::Multi), r.after.multi, 1e-5f);
        EXPECT_EQ(store->GetInt(Keys::DamageForLevel), 5);
        EXPECT_NEAR(store->GetFloat(Keys::RateForLevel), 4.12f, 1e-5f);
        EXPECT_EQ(store->GetInt(Keys::FinalEnemyCount), 1);
        for (const char* flag : {Keys::Rate, Keys::Damage, Keys::FailCount, Keys::WeaponRewardWatched})
            EXPECT_EQ(store->GetInt(flag), 0) << flag;
        EXPECT_TRUE(ui->_status);
        EXPECT_TRUE(win->startAnim);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

// A fail leaves the level and the scene index alone, so the same level is played again; only the
// fail count moves, here from 2 to 3.
TEST_F(Screens, FailCountsTheFailAndKeepsTheLevel) {
    store->SetInt(Keys::Level, 4);
    store->SetInt(Keys::FailCount, 2);
    Build();
    MarkEvents();
    ui->OpenFailUI();
    EXPECT_EQ(store->GetInt(Keys::FailCount), 3);
    EXPECT_EQ(store->GetInt(Keys::Level), 4);
    EXPECT_EQ(store->GetInt(Keys::SceneIndex), 0);
    EXPECT_FALSE(ui->_status);
    EXPECT_TRUE(firstLose->activeSelf());
    EXPECT_FALSE(firstWin->activeSelf());
}

// Only the first result counts. If the later calls got through, the level would reach 5, the fail
// count 1, and the win flag would be lost.
TEST_F(Screens, OneResultPerLevel) {
    store->SetInt(Keys::Level, 3);
    Build();
    ui->OpenWinUI();
    const int addMoney = store->GetInt(Keys::AddMoney);
    ui->OpenWinUI();
    ui->OpenFailUI();
    EXPECT_EQ(store->GetInt(Keys::Level), 4);
    EXPECT_EQ(store->GetInt(Keys::FailCount), 0);
    EXPECT_EQ(store->GetInt(Keys::AddMoney), addMoney);
    EXPECT_TRUE(ui->_status);
}

// The level just played decides, not the one the win leads to: 9 sends nothing although the store
// then holds 10, and 10 sends its token although the store then holds 11. Level 60 is the multiple
// of ten beyond the limit.
TEST_F(Screens, AttributionEventGoesForEveryTenthLevelUpToFifty) {
    ServiceSettings settings;
    for (int n : {10, 20, 30, 40, 50}) settings.attributionEvents["level" + std::to_string(n)] = "tok" + std::to_string(n) + "a";
    SetServiceSettings(settings);
    AttributionConfig config;
    config.appToken = "abcdefabcdef";
    AttributionService().Start(config);
    for (int level : {9, 10, 11, 20, 50, 60}) {
        SCOPED_TRACE(level);
        store->DeleteAll();
        store->SetInt(Keys::Level, level);
        // The tracked list is process-wide and grows with each round, so the check compares its
        // length with the length before this win.
        const size_t before = AttributionService().Tracked().size();
        Build();
        ui->OpenWinUI();
        const auto& tracked = AttributionService().Tracked();
        const bool expected = level % 10 == 0 && level <= 50;
        ASSERT_EQ(tracked.size(), before + (expected ? 1 : 0));
        if (expected) {
            EXPECT_EQ(tracked.back(), "tok" + std::to_string(level) + "a");
        }
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
    // The settings are global and TearDown does not touch them, so the test tokens are removed
    // here.
    SetServiceSettings({});
}

TEST_F(Screens, TellsTheSocialServiceTheAppIsActiveAtStartAndOnResume) {
    Social& social = Social::Get();
    // Social is shared by the process, so pending work is finished before the count is read, and
    // the checks compare differences instead of totals.
    social.Update();  // finishes any initialisation an earlier level asked for
    const int before = social.activateCalls();
    Build();
    social.Update();
    const int started = social.activateCalls();
    EXPECT_EQ(started, before + 1);
    world.SendApplicationPause(true);
    social.Update();
    EXPECT_EQ(social.activateCalls(), started) << "going to the background says nothing";
    world.SendApplicationPause(false);
    social.Update();
    EXPECT_EQ(social.activateCalls(), started + 1);
}

// The clock runs from OpenWinUI: 0.8 s of entrance, then 2 s of waiting, so the button is due at
// 2.8 s. The checks fall at 2.7 s, still hidden, and at 2.9 s, visible. The last 0.3 s let its
// scale reach 1. The remote switch picks which of the two buttons appears, and the other one must
// stay hidden.
TEST_F(Screens, PlainClaimShowsTwoSecondsAfterThePanelArrives) {
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        Remote().Set("DynamicClaim", dynamic);
        Build();
        ui->OpenWinUI();
        GameObject* shown = dynamic ? dynamicClaim : claim;
        GameObject* other = dynamic ? claim : dynamicClaim;
        Run(0.8f);  // the entrance
        Run(1.9f);
        EXPECT_FALSE(shown->activeSelf());
        Run(0.2f);
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_FALSE(other->activeSelf());
        Run(0.3f);
        EXPECT_NEAR(shown->transform()->localScale().x, 1.0f, 1e-4f);
        // The coin bar now draws with the result panel.
        EXPECT_EQ(coinBar->transform()->parent(), firstUI->transform());
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(Screens, ResultPanelComesUpFromBelowTheScreen) {
    Build();
    ui->OpenFailUI();
    auto* rect = firstUI->GetComponent<RectTransform>();
    // Read before a frame has run, so this is the start position. It is in canvas units, 1920 on a
    // screen 960 pixels high.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -1920.0f);  // the canvas height
    EXPECT_EQ(firstUI->transform()->localScale().x, 0.0f);
    Run(0.8f);
    EXPECT_NEAR(rect->anchoredPosition.y, 0.0f, 1e-3f);
    EXPECT_NEAR(firstUI->transform()->localScale().x, 1.0f, 1e-4f);
    // A fail leaves the coin bar where it is.
    EXPECT_EQ(coinBar->transform()->parent(), canvasGo->transform());
}

// The coin bar moves under the second panel after a win and after a fail, though a fail did not
// move it to the first. Closing hides the bar along with both panels, and CloseSecondWinUI does
// this for a lost level too.
TEST_F(Screens, SecondPanelShowsTheHolderOfTheResult) {
    for (bool won : {true, false}) {
        Build();
        if (won) ui->OpenWinUI();
        else ui->OpenFailUI();
        // Longer than the 0.8 s entrance, so the second panel opens when the first has come to
        // rest.
        Run(1.0f);
        ui->OpenSecondUI();
        EXPECT_FALSE(firstUI->activeSelf());
        EXPECT_TRUE(secondUI->activeSelf());
        EXPECT_EQ(secondWin->activeSelf(), won);
        EXPECT_EQ(secondLose->activeSelf(), !won);
        EXPECT_EQ(coinBar->transform()->parent(), secondUI->transform());
        ui->CloseSecondWinUI();
        EXPECT_FALSE(secondUI->activeSelf() || firstUI->activeSelf() || coinBar->activeSelf());
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(Screens, NoAdNoticeSurvivesTheLevelEndingUnderIt) {
    Build();
    // The ads layer outlives the level and runs the notice on its own object.
    ads->StartRoutine(ui->showNoAdAvailableText());
    Frame();
    // The notice is up after one frame, at full size and in place half a second later, and gone
    // again by about 0.9 s.
    EXPECT_TRUE(noAd->activeSelf());
    Run(0.5f);
    EXPECT_NEAR(noAd->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(noAd->GetComponent<RectTransform>()->anchoredPosition.y, 0.0f, 1e-3f);
    Run(0.4f);
    EXPECT_FALSE(noAd->activeSelf());

    ads->StartRoutine(ui->showNoAdAvailableText());
    // Stops during the entrance, while the routine is still moving the notice. Destroying the
    // canvas takes away both the notice and the UIManager whose method made the routine, yet the
    // ads object keeps running it.
    Run(0.1f);
    world.DestroyImmediate(canvasGo);  // the level goes away mid-notice
    Run(1.0f);                         // the routine must not touch it any more
    SUCCEED();
}

// The balance starts at 250 and the price is 400, so the first-win top-up gives 150 / 5 + 10 = 40,
// and 290 coins once paid. The reported level is 1, the one played, although the win has already
// stored 2.
TEST_F(Screens, LevelEndLineGoesOutOnceWhenTheEarningsArePaid) {
    store->SetInt(Keys::Level, 1);
    store->SetInt(Keys::DamagePrice, 400);
    Build();
    ui->OpenWinUI();  // earnings 40 on a balance of 250
    Frame();
    EXPECT_TRUE(LevelEndLines().empty()) << "nothing is paid yet";
    win->ClickNormalGold();
    EXPECT_TRUE(LevelEndLines().empty()) << "the line waits for the end of the frame";
    Frame();
    // A second press must neither pay again nor write another line; the 3 s let the payout finish
    // before the lines are counted.
    win->ClickNormalGold();
    Run(3.0f);
    const auto lines = LevelEndLines();
    ASSERT_EQ(lines.size(), 1u);
    const JsonValue line = JsonValue::Parse(lines[0]);
    EXPECT_EQ(line["level"].asInt(), 1);
    EXPECT_EQ(line["result"].asString(), "win");
    EXPECT_EQ(line["AddMoney"].asInt(), 40);
    EXPECT_EQ(line["paid"].asInt(), 40);
    EXPECT_EQ(line["coins"].asInt(), 290);
    world.DestroyImmediate(canvasGo);
    EXPECT_EQ(LevelEndLines().size(), 1u) << "leaving the level does not repeat it";
}

// Destroying the screens unpaid writes the line at once, without waiting for a frame, with paid at
// 0. Together with the test above this gives one line per level, whichever way it ends.
TEST_F(Screens, LevelLeftWithoutPayingStillReportsItsEnd) {
    store->SetInt(Keys::Level, 2);
    Build();
    ui->OpenFailUI();
    Run(0.5f);
    EXPECT_TRUE(LevelEndLines().empty());
    world.DestroyImmediate(canvasGo);
    const auto lines = LevelEndLines();
    ASSERT_EQ(lines.size(), 1u);
    const JsonValue line = JsonValue::Parse(lines[0]);
    EXPECT_EQ(line["result"].asString(), "fail");
    EXPECT_EQ(line["level"].asInt(), 2);
    EXPECT_EQ(line["paid"].asInt(), 0);
}

}  // namespace
}  // namespace ui_test
