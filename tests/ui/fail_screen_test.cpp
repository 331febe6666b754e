// The fail screen: the restart pays the earnings once and restarts 1.5 s later behind an
// interstitial request; the multiplied claim goes through rewarded placement 6 at five times.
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

}  // namespace
}  // namespace ui_test
