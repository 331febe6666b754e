// The win screen: the moving arrow and its multiplier zones, the claims (the plain earnings
// are paid once), the steps after the buttons, the chest card and the new-weapon reward screen.
#include "result_fixture.h"

namespace ui_test {
namespace {

using WinScreen = ResultScene;

// Each zone takes its left bound and leaves its right one to the next zone, so the bar isn't
// symmetric at the bounds: -96 gives 5 but 96 gives 3, and -285 gives 3 but 285 gives 2. The last
// zone also takes its right end, 350, so both ends of the bar count.
TEST_F(WinScreen, ArrowZonesAndTheirBounds) {
    struct Row {
        float x;
        int multiplier;  // 0: outside the bar, no change
    } rows[] = {{-350.1f, 0}, {-350, 2}, {-285.1f, 2}, {-285, 3}, {-96.1f, 3}, {-96, 5}, {0, 5},
                {95.9f, 5},   {96, 3},   {284.9f, 3},  {285, 2},  {350, 2},    {350.1f, 0}};
    for (const auto& r : rows) EXPECT_EQ(WinUI::ArrowZoneMultiplier(r.x), r.multiplier) << r.x;
}

TEST_F(WinScreen, ArrowUnderTheStopDecidesTheRewardedMultiplier) {
    Remote().Set("DynamicClaim", true);
    Build();
    auto* arrowRect = arrowGo->GetComponent<RectTransform>();
    win->_addMoney = 40;
    // Set by hand instead of calling StartArrow(), so each frame judges the position the row has
    // just placed.
    win->_arrowStart = true;
    struct Row {
        float x;
        int multiplier;
        const char* shown;
    } rows[] = {{300, 2, "80"}, {0, 5, "200"}, {-96, 5, "200"}, {96, 3, "120"}, {400, 3, "120"}};
    // The order of the rows matters. At 400 the arrow is outside the bar and no zone applies, so
    // the 3 and the "120" left by the row at 96 must stay. The shown amounts are _addMoney times
    // the zone: 40 * 2 = 80, 40 * 5 = 200, 40 * 3 = 120.
    for (const auto& r : rows) {
        arrowRect->anchoredPosition.x = r.x;
        Frame();
        // The multiplier is held twice, by the ads layer and by the win screen, and the two must
        // agree after each frame.
        EXPECT_EQ(ads->multipleGold, r.multiplier) << r.x;
        EXPECT_EQ(win->multipleGold, r.multiplier) << r.x;
        EXPECT_EQ(dynamicText->text, r.shown) << r.x;
    }
}

TEST_F(WinScreen, FixedLayoutNeverTouchesTheArrowAmount) {
    Build();
    win->_addMoney = 40;
    win->_arrowStart = true;
    // At x = 300 the moving-arrow layout would write "80" and a multiplier of 2, so this text and
    // the 5 below would both change if the arrow were evaluated without DynamicClaim.
    dynamicText->text = "untouched";
    ads->multipleGold = 5;
    arrowGo->GetComponent<RectTransform>()->anchoredPosition.x = 300;
    Run(0.2f);
    EXPECT_EQ(dynamicText->text, "untouched");
    EXPECT_EQ(ads->multipleGold, 5);
}

TEST_F(WinScreen, ArrowSwingsEndToEndUntilTheClaimStopsIt) {
    Remote().Set("DynamicClaim", true);
    Build();
    auto* arrowRect = arrowGo->GetComponent<RectTransform>();
    win->StartArrow();
    Run(0.4f);
    EXPECT_NEAR(arrowRect->anchoredPosition.x, 350.0f, 0.5f);
    // Each leg starts on the frame after the last one ended: a frame of travel (about 16 units).
    Run(0.75f);
    EXPECT_NEAR(arrowRect->anchoredPosition.x, -350.0f, 16.0f);
    // A whole leg is 700 units in 0.75 s, so half that time covers 350 units and brings the arrow
    // from -350 to the middle. The tolerance is two frames of travel because two legs have by now
    // started a frame late.
    Run(0.375f);
    EXPECT_NEAR(arrowRect->anchoredPosition.x, 0.0f, 32.0f);
    win->NewMultipleClick();
    const float stopped = arrowRect->anchoredPosition.x;
    // An arrow still swinging would cover about 467 units in this time, reaching the end and
    // turning back, so an unchanged position means it has stopped.
    Run(0.5f);
    EXPECT_FLOAT_EQ(arrowRect->anchoredPosition.x, stopped);
    EXPECT_EQ(ads->reward, 1);
    // The arrow stopped within 32 units of the middle, well inside the zone from -96 to 96, so the
    // result doesn't depend on the exact frame of the click.
    EXPECT_EQ(ads->multipleGold, 5) << "the zone under the stopped arrow";
    win->clicked = true;  // the video is under way
    // -1 is not a placement, so a second request would overwrite it and show up below.
    ads->reward = -1;
    win->NewMultipleClick();
    EXPECT_EQ(ads->reward, -1);
}

TEST_F(WinScreen, PlainClaimPaysOnce) {
    Build();
    store->SetInt(Keys::Coin, 300);
    win->_addMoney = 40;
    // Both plain claim handlers share one payment: three clicks across the two of them add 40 to
    // 300 once. A second payment would give 380.
    win->ClickNormalGold();
    win->ClickNormalGold();
    win->NewNormalClick();
    EXPECT_EQ(Coin(), 340);
    // Nor does the reward screen's claim pay again.
    win->clickedNormal = false;
    // With clickedNormal cleared and _openWeapon at 1, the click is no longer held back as a
    // repeat, yet the balance must stay at 340. The pay-once rule therefore can't rest on
    // clickedNormal alone.
    win->_openWeapon = 1;
    win->ClickNormalGold();
    EXPECT_EQ(Coin(), 340);
}

TEST_F(WinScreen, MultipliedClaimAsksForTheRightPlacement) {
    struct Row {
        bool weaponDue;
        int placement, openWeapon;
    } rows[] = {{false, 1, 0}, {true, 2, 1}};
    for (const auto& r : rows) {
        Build();
        win->_weaponFull = r.weaponDue;
        win->startAnim = true;
        // A value other than 5, so the check below proves that this claim sets its own fixed
        // multiplier and doesn't keep the one left in the ads layer.
        ads->multipleGold = 3;
        win->ClickMultipleGold();
        EXPECT_EQ(ads->reward, r.placement);
        EXPECT_EQ(ads->multipleGold, 5);
        EXPECT_EQ(win->_openWeapon, r.openWeapon);
        if (r.weaponDue) {
            EXPECT_FALSE(win->startAnim);
        }
        // Build() makes a new canvas and ads layer for each row, so the old pair has to go before
        // the next pass.
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, PlainClaimWithANewWeaponDueLeadsToTheRewardScreen) {
    store->SetInt(Keys::Level, 2);
    Build();
    win->_weaponFull = true;
    win->_addMoney = 40;
    const int before = Coin();
    win->ClickNormalGold();
    EXPECT_EQ(store->GetInt(Keys::NextLevelLeader), 2);
    EXPECT_EQ(win->_openWeapon, 1);
    // The earnings are paid at the click, before the reward screen opens, so leaving from that
    // screen has nothing left to pay.
    EXPECT_EQ(Coin(), before + 40);
    EXPECT_TRUE(burst->pasif);
    // On the reward screen the plain claim leaves for the next level with an interstitial.
    win->RewardedWin();
    // RewardedWin() must clear the click flags, or the claim on the reward screen would be taken
    // for a repeat of the first one and ignored.
    EXPECT_FALSE(win->_weaponFull || win->clicked || win->clickedNormal);
    ads->intstitialReward = -1;
    win->ClickNormalGold();
    EXPECT_EQ(ads->intstitialReward, 2);
    Frame();
    EXPECT_FALSE(loads.empty());
    EXPECT_EQ(loads.back(), "Kontrol");
    EXPECT_EQ(Coin(), before + 40);
}

TEST_F(WinScreen, InterstitialAfterThePlainClaimWhenNotShownOnOpening) {
    struct Row {
        int level;  // already advanced by the win
        int start;  // "InterBaslamaLevel"
        bool interstitial;
    } rows[] = {{2, 2, true}, {2, 1, false}, {3, 2, true}, {6, 1, true}};
    // The setting isn't a plain lower bound on the level: at stored level 2 a start of 2 gives the
    // interstitial, while the smaller start of 1 doesn't.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        Remote().Set("ReklamWinUiOnce", false);
        Remote().Set("InterBaslamaLevel", r.start);
        store->SetInt(Keys::Level, r.level);
        Build();
        ui->_status = true;
        MarkEvents();
        ads->intstitialReward = -1;
        win->ClickNormalGold();
        // The event and the coin burst are settled within the click itself. The request to the ads
        // layer is checked after a further 0.6 s, and the -1 set above remains when none is made.
        EXPECT_EQ(Events("win_butondan_sonra_interstital"), r.interstitial ? 1 : 0);
        EXPECT_EQ(burst->pasif, r.interstitial) << "the coin burst goes with the interstitial";
        Run(0.6f);
        // A win with the leaderboard on: the interstitial comes with the leaderboard.
        EXPECT_EQ(ads->intstitialReward, r.interstitial ? 1 : -1);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, ContinueAsksForTheInterstitialByTheLevelPlayed) {
    struct Row {
        int played, start;
        bool interstitial;
    } rows[] = {{1, 2, false}, {1, 1, true}, {2, 2, true}, {2, 1, false}, {4, 2, true}};
    // The two start values give opposite answers on the first two levels: a start of 1 asks after
    // level 1 and not after level 2, a start of 2 the reverse.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.played);
        Remote().Set("InterBaslamaLevel", r.start);
        store->SetInt(Keys::Level, r.played);
        Build();
        ui->OpenWinUI();
        MarkEvents();
        win->ContinueButtonClick();
        EXPECT_EQ(Events("win_butondan_sonra_interstital"), r.interstitial ? 1 : 0);
        // The panels close in every row, whether or not an interstitial follows.
        EXPECT_FALSE(firstUI->activeSelf() || secondUI->activeSelf() || coinBar->activeSelf());
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, ChestCardShowsTheCountAtTheStartOfTheLevel) {
    struct Row {
        int collected;
        const char* normalText;
        const char* rewardText;
        float fill;
        bool weaponDue;
        int firstEntry;
    } rows[] = {{0, "%0", "", 0.0f, false, 0},
                {1, "%33", "", 0.33f, false, 0},
                {2, "%66", "", 0.66f, true, 1},
                {3, "", "%100", 1.0f, true, 0}};
    // The flag is already up with two collected, because the current win brings the third step.
    // With three collected the text moves to the reward label and the normal one stays blank,
    // though the normal card is still the one on display.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.collected);
        // The row with two collected writes FirsEntry = 1. Without the wipe that value would reach
        // the last row, which expects 0.
        store->DeleteAll();
        store->SetInt(Keys::WeaponCollectLevel, r.collected);
        world.BeginBatch();
        GameObject* card = Panel("Card", nullptr);
        GameObject* reward = Panel("Reward", nullptr);
        Text* normal = Label("Normal", card->transform());
        Text* rewardLabel = Label("RewardText", reward->transform());
        Image* weapon = Panel("Weapon", card->transform())->AddComponent<Image>();
        world.EndBatch();
        Build();
        win->_normalWinButton = card;
        win->_rewardWinButton = reward;
        win->_normalWinGiftAmoutText = normal;
        win->_rewardWinGiftAmoutText = rewardLabel;
        win->_weaponImage = weapon;
        // Cleared just before Start(), which is called by hand once the widgets are attached, so
        // the flag checked below comes from this call and the stored count.
        win->_weaponFull = false;
        win->Start();
        EXPECT_EQ(normal->text, r.normalText);
        EXPECT_EQ(rewardLabel->text, r.rewardText);
        EXPECT_FLOAT_EQ(weapon->fillAmount, r.fill);
        EXPECT_EQ(win->_weaponFull, r.weaponDue);
        EXPECT_TRUE(card->activeSelf());
        EXPECT_FALSE(reward->activeSelf());
        EXPECT_EQ(store->GetInt(Keys::FirsEntry), r.firstEntry);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
        // These two panels were made without a parent, so destroying the canvas doesn't remove
        // them.
        world.DestroyImmediate(card);
        world.DestroyImmediate(reward);
    }
}

TEST_F(WinScreen, ChestFillsTowardsTheNextStepAndCompletesTheWeapon) {
    struct Row {
        bool withAd;
        int collectedAtStart;
        float from, to;  // -1: no fill
        bool collected;  // the weapon card turns to colour
    } rows[] = {{false, 0, 0, 33, false}, {false, 1, 33, 66, false}, {false, 2, 66, 100, true},
                {true, 1, 0, 33, false},  {true, 3, 66, 100, true},   {true, 0, -1, -1, true}};
    // With the ad setting on, the same fill belongs to a count one higher: 0 to 33 runs at count 0
    // when free and at count 1 with the ad. Count 0 with the ad runs no fill and shows the weapon
    // as collected at once.
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.collectedAtStart) + (r.withAd ? " with ad" : " free"));
        store->DeleteAll();
        Remote().Set("SilahAlReklamla", r.withAd);
        store->SetInt(Keys::WeaponCollectLevel, r.collectedAtStart);
        Build();
        world.BeginBatch();
        Text* normal = Label("Normal", canvasGo->transform());
        Image* weapon = Panel("Weapon", canvasGo->transform())->AddComponent<Image>();
        GameObject* star = Panel("Star", canvasGo->transform(), false);
        GameObject* starBlack = Panel("StarBlack", canvasGo->transform());
        world.EndBatch();
        win->_normalWinGiftAmoutText = normal;
        win->_weaponImage = weapon;
        win->_starImage = star->AddComponent<Image>();
        win->_starBlackImage = starBlack->AddComponent<Image>();
        normal->text.clear();
        win->IncreaseWinUI();
        if (r.from >= 0) {
            // Half a second at 30 points per second is 15 points, less than the shortest step of
            // 33, so the fill must be caught strictly between its two ends.
            Run(0.5f);
            EXPECT_GT(weapon->fillAmount, r.from / 100.0f);
            EXPECT_LT(weapon->fillAmount, r.to / 100.0f);
            // This is the full length of the fill, 1.1 s for 33 points, on top of the half second
            // already run. The spare time lets it settle on its exact end value.
            Run((r.to - r.from) / 30.0f);  // 30 percent points per second
            EXPECT_EQ(normal->text, "%" + std::to_string(static_cast<int>(r.to)));
            EXPECT_FLOAT_EQ(weapon->fillAmount, r.to / 100.0f);
        }
        EXPECT_EQ(star->activeSelf(), r.collected);
        EXPECT_EQ(starBlack->activeSelf(), !r.collected);
        // Both counters move only when a fill reaches 100. The row without a fill turns the star
        // to colour but leaves them at 0.
        EXPECT_EQ(store->GetInt("skyboxCount"), r.to == 100 ? 1 : 0);
        EXPECT_EQ(store->GetInt(Keys::KuklaMaterial), r.to == 100 ? 1 : 0);
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, WeaponCardKeepsTheBackgroundDrawnTheFirstTime) {
    store->SetInt(Keys::NextWeapon, 4);
    std::vector<std::shared_ptr<Sprite>> backgrounds;
    for (int k = 0; k < 9; ++k) backgrounds.push_back(Sprites::Get("weapon_bg_" + std::to_string(k)));
    std::shared_ptr<Sprite> first;
    // The scene is rebuilt on each visit while the store is kept, so the drawn background can
    // survive only through its stored index.
    for (int visit = 0; visit < 3; ++visit) {
        Build();
        world.BeginBatch();
        Image* bg = Panel("Background", canvasGo->transform())->AddComponent<Image>();
        std::vector<Ref<GameObject>> guns;
        for (int n = 0; n < 6; ++n) guns.push_back(Panel("Gun", canvasGo->transform()));
        world.EndBatch();
        win->_backGround = bg;
        win->_weaponBGSprites = backgrounds;
        win->guns3D = guns;
        win->RewardedWin();
        Frame();
        ASSERT_NE(bg->sprite, nullptr);
        if (!first) first = bg->sprite;
        EXPECT_EQ(bg->sprite, first) << "visit " << visit;
        // The default of -1 lies outside the nine backgrounds, so a draw that was never saved
        // fails the range check.
        const int drawn = store->GetInt(Keys::WeaponCardBackground(4), -1);
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, 8);
        // Weapons are numbered from 1 and the list from 0, so NextWeapon 4 shows the gun at index
        // 3.
        for (int n = 0; n < 6; ++n) EXPECT_EQ(guns[n]->activeSelf(), n == 3) << n;
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, FreeNewWeaponIsGivenOnceAndStopsAtEighteen) {
    struct Row {
        int before, after;
    } rows[] = {{3, 4}, {17, 18}, {18, 18}};
    for (const auto& r : rows) {
        store->SetInt(Keys::PlayerWeapon, r.before);
        loads.clear();
        Build();
        win->ClickWeaponReward();
        // The second click must not give another weapon: 3 becomes 4, not 5. At 18 the count stays
        // put, but the claim still has to lead to a level load.
        win->ClickWeaponReward();
        EXPECT_EQ(store->GetInt(Keys::PlayerWeapon), r.after);
        Run(0.6f);  // the ads layer moves on to the next level
        EXPECT_FALSE(loads.empty());
        world.DestroyImmediate(canvasGo);
        world.DestroyImmediate(ads->gameObject());
    }
}

TEST_F(WinScreen, NewWeaponWithAnAdGoesThroughTheRewardedVideo) {
    Remote().Set("SilahAlReklamla", true);
    store->SetInt(Keys::PlayerWeapon, 3);
    Build();
    MarkEvents();
    win->ClickWeaponReward();
    // Placement 0 belongs to the new weapon, apart from 1 and 2, which the multiplied claim uses.
    EXPECT_EQ(ads->reward, 0);
    EXPECT_EQ(Events("level_sonu_slah_buy_rw"), 1);
    EXPECT_EQ(store->GetInt(Keys::PlayerWeapon), 3) << "paid by the ads layer when the video finishes";
}

}  // namespace
}  // namespace ui_test
