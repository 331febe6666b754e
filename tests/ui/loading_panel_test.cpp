// The loading panel: the quality chosen from the mean per-frame rate on both sides of the
// threshold (at most 35 is low), the bar's 3 s and the 1 s hold at 60 frames a second, the
// measurement over the bar's last 1.5 s only, and a later scene that follows the choice.
#include <gtest/gtest.h>

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/loop.h"
#include "platform/quality.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/LoadingPanel.h"

using namespace eng;
using Tolvane::Player::GraphicSettings;
using Tolvane::UI::LoadingPanel;
namespace Keys = Tolvane::Keys;

namespace {

class LoadingPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        QualitySettings::SetQualityLevel(0);
        player = GameObject::Create("Player", &world)->AddComponent<Tolvane::Player::PlayerController>();
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
        QualitySettings::SetQualityLevel(3);
    }
    LoadingPanel* Make() {
        GameObject* root = GameObject::Create("Loading", &world);
        root->SetActive(false);
        auto* p = root->AddComponent<LoadingPanel>();
        panel = GameObject::Create("Panel", &world);
        panel->transform()->SetParent(root->transform(), false);
        panel->SetActive(false);
        bar = GameObject::Create("Bar", &world)->AddComponent<Slider>();
        bar->maxValue = 100;
        p->loadingPanel = panel;
        p->loadingbar = bar;
        root->SetActive(true);
        return p;
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) loop.Frame(dt, raw);
    }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    Tolvane::Player::PlayerController* player = nullptr;
    GameObject* panel = nullptr;
    Slider* bar = nullptr;
};

TEST_F(LoadingPanelTest, SixtyFramesASecondChooseHighAndThePanelGoesAfterFourSeconds) {
    LoadingPanel* p = Make();
    Frames(1, 1 / 60.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(store->GetInt(Keys::Loading), 1);
    Frames(60 * 3 - 5, 1 / 60.0f);
    EXPECT_GT(bar->value, 90.0f);
    EXPECT_TRUE(p->startCounting);
    Frames(10, 1 / 60.0f);  // 3 s: the bar is full, the choice made
    EXPECT_FLOAT_EQ(bar->value, 100.0f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), LoadingPanel::kHighQuality);
    EXPECT_EQ(player->_graphicSettings, GraphicSettings::_high);
    EXPECT_NEAR(p->averageFramRate, 60.0f, 1.0f);
    EXPECT_NEAR(p->timePassed, 90.0f, 2.0f);  // only the last 1.5 s were counted
    EXPECT_TRUE(panel->activeSelf());
    Frames(60, 1 / 60.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(p->enabled());
}

TEST_F(LoadingPanelTest, TheThresholdIsAtMostNotBelow) {
    struct Row {
        int counter;
        float frames;
        int remote;  // "AndroidOptimizationFPS", 0: not set (35)
        int quality;
    } rows[] = {
        {350, 10, 0, LoadingPanel::kLowQuality},    // exactly 35
        {351, 10, 0, LoadingPanel::kHighQuality},   // 35.1
        {240, 10, 0, LoadingPanel::kLowQuality},
        {240, 10, 20, LoadingPanel::kHighQuality},  // a remote threshold of 20
    };
    for (const Row& r : rows) {
        Remote().Clear();
        if (r.remote) Remote().Set(Tolvane::Tuning::AndroidOptimizationFPS, r.remote);
        LoadingPanel* p = Make();
        p->counter = r.counter;
        p->timePassed = r.frames;
        p->StartRoutine(p->ChanceQuality());
        EXPECT_EQ(QualitySettings::GetQualityLevel(), r.quality) << r.counter << " / " << r.remote;
        EXPECT_EQ(player->_graphicSettings,
                  r.quality == LoadingPanel::kHighQuality ? GraphicSettings::_high : GraphicSettings::_low);
        p->gameObject()->SetActive(false);
    }
}

TEST_F(LoadingPanelTest, ASlowDeviceGetsLowAndTheNextSceneKeepsItWithoutThePanel) {
    Make();
    Frames(60 * 5, 1 / 30.0f);  // 30 frames a second
    EXPECT_EQ(QualitySettings::GetQualityLevel(), LoadingPanel::kLowQuality);
    EXPECT_EQ(player->_graphicSettings, GraphicSettings::_low);

    // The next level scene of the run.
    player->_graphicSettings = GraphicSettings::_high;
    LoadingPanel* again = Make();
    panel->SetActive(true);
    Frames(2, 1 / 60.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(again->startCounting);
    EXPECT_EQ(player->_graphicSettings, GraphicSettings::_low);
    Frames(60 * 5, 1 / 60.0f);  // however fast it runs now
    EXPECT_EQ(QualitySettings::GetQualityLevel(), LoadingPanel::kLowQuality);

    // Quitting the application forgets the run.
    again->OnApplicationQuit();
    EXPECT_EQ(store->GetInt(Keys::Loading), 0);
}

}  // namespace
