// The fail screen: the restart pays the earnings once and restarts 1.5 s later behind an
// interstitial request; the multiplied claim goes through rewarded placement 6 at five times.
// Paying once per screen is deliberate: each press paying would let a double tap before the
// reload pay the level twice.
#include "platform/ads.h"
#include "platform/tween.h"
#include "result_fixture.h"

namespace ui_test {
namespace {

using FailScreen = ResultScene;

TEST_F(FailScreen, RestartPaysOnceAndReloadsAfterOneAndAHalfSeconds) {
    store->SetInt(Keys::Level, 3);
    Build();
    ui->OpenFailUI();
    store->SetInt(Keys::AddMoney, 40);
    const int before = Coin();
    MarkEvents();
    fail->RestartButton();
    EXPECT_EQ(Coin(), before + 40);
    EXPECT_EQ(Events("_final_fail_butondan_sonra_interstital"), 1);
    EXPECT_TRUE(burst->pasif);
    fail->RestartButton();  // a second tap before the reload
    EXPECT_EQ(Coin(), before + 40);

    ads->intstitialReward = -1;
    Run(1.45f);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(ads->intstitialReward, -1);
    Run(0.1f);
    EXPECT_EQ(ads->intstitialReward, 0) << "the interstitial is asked for before the load";
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0], "Kontrol");
}

TEST_F(FailScreen, MultipliedClaimGoesThroughTheRewardedVideoAtFiveTimes) {
    store->SetInt(Keys::Level, 2);
    Build();
    ui->OpenFailUI();
    auto* anim = failArrow->GetComponent<Animator>();
    ASSERT_TRUE(anim->enabled());
    ads->multipleGold = 2;
    MarkEvents();
    fail->ClickMultipleGold();
    EXPECT_EQ(ads->reward, 6);
    EXPECT_EQ(ads->multipleGold, 5);
    EXPECT_FALSE(anim->enabled()) << "the arrow freezes";
    EXPECT_FALSE(fail->startAnim);
    EXPECT_EQ(Events("fail_multiple_coin_rewarded"), 1);
    EXPECT_EQ(Events("lvl_end_multi_rw"), 1);
    // A claim under way: the press is counted but nothing is asked again.
    fail->clicked = true;
    ads->reward = -1;
    fail->ClickMultipleGold();
    EXPECT_EQ(ads->reward, -1);
    EXPECT_EQ(Events("fail_multiple_coin_rewarded"), 2);
    EXPECT_EQ(fail->multipleGold, 5);
}

// The win screen's moving arrow runs over the fail screen too; wherever it stands, a lost
// level's finished video pays five times the earnings.
TEST_F(FailScreen, VideoClaimPaysFiveTimesWhereverTheMovingArrowStands) {
    Remote().Set("DynamicClaim", true);
    store->SetInt(Keys::Level, 2);
    Build();
    ui->OpenFailUI();
    ASSERT_TRUE(win->_arrowStart) << "the arrow is started on the fail screen as well";
    store->SetInt(Keys::AddMoney, 40);
    auto* arrowRect = arrowGo->GetComponent<RectTransform>();
    for (float x : {300.0f, -200.0f, 0.0f}) {
        fail->clicked = false;
        fail->ClickMultipleGold();
        Tweens::Kill(arrowGo);
        arrowRect->anchoredPosition.x = x;  // a 2x, 3x and 5x zone of the win screen
        Run(0.2f);
        EXPECT_EQ(ads->multipleGold, 5) << x;
        const int before = Coin();
        ads->reward = 6;
        ads->RewardedAdResultCallback(RewardResult::Finished);
        EXPECT_EQ(Coin(), before + 200) << x;
    }
}

}  // namespace
}  // namespace ui_test
