// The coin burst: once per screen, the ring follows a moved start point, the counter shows the
// balance when the last coin lands, and the second result panel opens 0.8 s after the coins
// set off for the counter. Positions of UI objects are canvas points under their pivots.
#include "result_fixture.h"

namespace ui_test {
namespace {

using CoinBurst = ResultScene;

TEST_F(CoinBurst, CanvasPointsRoundTripThroughAnyAnchors) {
    Build();
    world.BeginBatch();
    GameObject* parent = Panel("Parent", canvasGo->transform());
    auto* pr = parent->GetComponent<RectTransform>();
    pr->SetAnchors({0.2f, 0.1f}, {0.6f, 0.5f});
    pr->sizeDelta = {-40, 30};
    pr->pivot = {0.25f, 0.75f};
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = Panel("Child", parent->transform());
    world.EndBatch();
    auto* cr = child->GetComponent<RectTransform>();
    struct Row {
        Vector2 anchorMin, anchorMax, pivot;
    } rows[] = {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                {{0, 0}, {0, 0}, {0, 1}},
                {{0, 0}, {1, 1}, {0.3f, 0.6f}},
                {{1, 0.2f}, {1, 0.8f}, {1, 0}}};
    for (const auto& r : rows) {
        cr->SetAnchors(r.anchorMin, r.anchorMax);
        cr->pivot = r.pivot;
        const Vector3 target{333, 777, 0};
        CoinExplotion::SetPointOf(child->transform(), target);
        const Vector3 got = CoinExplotion::PointOf(child->transform());
        EXPECT_NEAR(got.x, target.x, 1e-2f);
        EXPECT_NEAR(got.y, target.y, 1e-2f);
    }
}

TEST_F(CoinBurst, PlaysOncePerScreen) {
    Build(6);
    store->SetInt(Keys::Coin, 500);
    burst->AddMoneyExplotion();
    EXPECT_EQ(burst->moneyList.size(), 6u);
    burst->AddMoneyExplotion();
    burst->AddMoneyExplotion(claim->transform());
    EXPECT_EQ(burst->moneyList.size(), 6u);
    Run(2.0f);
    EXPECT_EQ(coinText->text, "500");
    // A later bonus on the same screen does not touch the counter.
    store->SetInt(Keys::Coin, 900);
    burst->AddMoneyExplotion();
    Run(2.0f);
    EXPECT_EQ(coinText->text, "500");
}

TEST_F(CoinBurst, RingFollowsAMovedStartPoint) {
    Build(6);
    const Vector3 start = CoinExplotion::PointOf(burst->startPos.get());
    std::vector<Vector3> offsets;
    for (const auto& d : burst->dagilma) offsets.push_back(CoinExplotion::PointOf(d.get()) - start);
    world.BeginBatch();
    GameObject* button = Panel("Button", canvasGo->transform());
    auto* br = button->GetComponent<RectTransform>();
    br->SetAnchors({0.7f, 0.6f}, {0.7f, 0.6f});
    br->sizeDelta = {200, 100};
    world.EndBatch();
    const Vector3 at = CoinExplotion::PointOf(button->transform());
    burst->AddMoneyExplotion(button->transform());
    EXPECT_NEAR((CoinExplotion::PointOf(burst->startPos.get()) - at).magnitude(), 0.0f, 1e-2f);
    for (size_t k = 0; k < burst->dagilma.size(); ++k) {
        const Vector3 off = CoinExplotion::PointOf(burst->dagilma[k].get()) - at;
        EXPECT_NEAR((off - offsets[k]).magnitude(), 0.0f, 1e-2f) << k;
    }
    // The coins appear on the new start point.
    ASSERT_FALSE(burst->moneyList.empty());
    EXPECT_NEAR((CoinExplotion::PointOf(burst->moneyList[0]->transform()) - at).magnitude(), 0.0f, 1e-2f);
}

TEST_F(CoinBurst, CounterUpdatesOnTheLastArrivalAndTheSecondPanelFollows) {
    Build(8);
    ui->OpenWinUI();
    Run(1.0f);
    store->SetInt(Keys::Coin, 777);
    coinText->text = "old";
    burst->AddMoneyExplotion();
    double labelAt = -1, secondAt = -1;
    const double t0 = Time::time;
    for (int i = 0; i < 180 && secondAt < 0; ++i) {
        Frame();
        const double t = Time::time - t0;
        if (labelAt < 0 && coinText->text == "777") {
            labelAt = t;
            for (const auto& coin : burst->moneyList) EXPECT_TRUE(!coin || !coin->activeSelf()) << "all coins landed";
        }
        if (secondAt < 0 && secondUI->activeSelf()) secondAt = t;
    }
    const double frame = 1.0 / 60.0;
    // Scatter 0.3 to 0.5 s, a 0.4 s pause, then 0.5 to 0.7 s into the counter.
    EXPECT_GE(labelAt, 0.3 + 0.4 + 0.5 - frame);
    EXPECT_LE(labelAt, 0.5 + 0.4 + 0.7 + 3 * frame);
    // The second panel: 0.8 s after the coins set off, never before the slowest one landed.
    EXPECT_GE(secondAt, 0.3 + 0.4 + 0.8 - frame);
    EXPECT_LE(secondAt, 0.5 + 0.4 + 0.8 + 3 * frame);
    EXPECT_GE(secondAt, labelAt);
    EXPECT_TRUE(secondWin->activeSelf());
    EXPECT_FALSE(firstUI->activeSelf());
}

TEST_F(CoinBurst, CoinsFlyToTheCounter) {
    Build(4);
    burst->AddMoneyExplotion();
    Run(0.5f);
    for (size_t k = 0; k < burst->moneyList.size(); ++k) {
        const Vector3 at = CoinExplotion::PointOf(burst->moneyList[k]->transform());
        const Vector3 scatter = CoinExplotion::PointOf(burst->dagilma[k].get());
        EXPECT_NEAR((at - scatter).magnitude(), 0.0f, 0.5f) << "coin " << k << " sits on its scatter point";
    }
    Run(0.4f + 0.25f);
    const Vector3 end = CoinExplotion::PointOf(burst->endPos.get());
    const Vector3 start = CoinExplotion::PointOf(burst->startPos.get());
    for (const auto& coin : burst->moneyList) {
        ASSERT_TRUE(coin);
        const Vector3 at = CoinExplotion::PointOf(coin->transform());
        EXPECT_LT((at - end).magnitude(), (start - end).magnitude()) << "on its way to the counter";
    }
}

}  // namespace
}  // namespace ui_test
