// A small level canvas for the result-screen tests: the screen flow, the win and fail screens,
// the coin burst and the ads layer on an in-memory store, with real frames through eng::Loop.
// Scene loads are recorded (the world stays as it is), so a test can ask whether the level
// would have been left.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/CoinExplotion.h"
#include "ui/FailUI.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

namespace ui_test {

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::UI::FailUI;
using Tolvane::UI::WinUI;
namespace Keys = Tolvane::Keys;

// Each test gets a fresh fixture, but the current store, remote values, screen size, log and
// machine output are process-wide, so SetUp puts them into a known state. A test seeds the store
// and the remote values, calls Build, opens a result and then reads the store, the objects or the
// recorded events. A test that builds several times destroys canvasGo and the ads object between
// rounds, because both are separate roots in the same world.
class ResultScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Template objects are sources for the burst and no part of the level, so their world runs
        // no lifecycle.
        templates.lifecycleEnabled = false;
        Log::SetQuiet(true);
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        MachineOutput::SetEnabled(false);
        MachineOutput::ClearLines();
        world.SetSceneBuilder([](World&, const std::string&) { return true; });
        // A requested scene name lands in loads. The false answer reports the scene as absent, so
        // the load goes no further and the canvas pointers stay valid for the checks that follow.
        world.SetSceneExists([this](const std::string& name) {
            loads.push_back(name);
            return false;  // stay: the test keeps its objects
        });
        // In pixels, half the canvas size in each direction: the canvas is 1920 units high on
        // these 960 pixels.
        Screen::width = 540;
        Screen::height = 960;
    }
    void TearDown() override {
        // The current store is a raw pointer into the fixture's own store, so it is cleared before
        // that store is freed.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    // The active state is set last, once the parent and the stretched rectangle are in place. A
    // caller that needs a fixed size, such as the arrow or the coin icon, replaces the anchors and
    // sets sizeDelta afterwards.
    GameObject* Panel(const char* name, Transform* parent, bool active = true) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetParent(parent, false);
        go->AddComponent<RectTransform>()->SetStretch();
        go->SetActive(active);
        return go;
    }
    Text* Label(const char* name, Transform* parent) {
        GameObject* go = Panel(name, parent);
        return go->AddComponent<Text>();
    }

    // Builds the canvas; `configure` may change the screens' fields before their Awake runs.
    void Build(int scatterPoints = 6) {
        // The batch holds back the components' start-up until EndBatch. AddComponent returns
        // before the fields are wired, so without it Awake would see null panels and labels.
        world.BeginBatch();
        GameObject* adsGo = GameObject::Create("AdManager", &world);
        ads = adsGo->AddComponent<AdManager>();

        canvasGo = GameObject::Create("Canvas", &world);
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<CanvasScaler>();
        Transform* root = canvasGo->transform();
        coinBar = Panel("CoinBar", root);
        coinText = Label("Amount", coinBar->transform());
        GameObject* coinIcon = Panel("CoinIcon", coinBar->transform());
        auto* iconRect = coinIcon->GetComponent<RectTransform>();
        // Anchored to the top right corner of the coin bar, 200 units in and 80 down. The burst
        // uses this icon as its end position.
        iconRect->SetAnchors({1, 1}, {1, 1});
        iconRect->sizeDelta = {100, 100};
        iconRect->anchoredPosition = {-200, -80};
        firstUI = Panel("FirstUI", root, false);
        firstWin = Panel("WinHolder", firstUI->transform(), false);
        firstLose = Panel("LoseHolder", firstUI->transform(), false);
        claim = Panel("ClaimButton", firstWin->transform(), false);
        dynamicClaim = Panel("DynamicClaimButton", firstWin->transform(), false);
        normalCoin = Label("NormalCoin", firstUI->transform());
        dynamicCoin = Label("DynamicCoin", firstUI->transform());
        multiCoin = Label("MultiCoin", firstUI->transform());
        secondUI = Panel("SecondUI", root, false);
        secondWin = Panel("WinHolder", secondUI->transform(), false);
        secondLose = Panel("LoseHolder", secondUI->transform(), false);
        weaponBar = Panel("WeaponBar", root);
        noAd = Panel("NoAd", root, false);
        arrowGo = Panel("Arrow", root);
        arrowGo->GetComponent<RectTransform>()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        arrowGo->GetComponent<RectTransform>()->sizeDelta = {80, 80};
        failArrow = Panel("FailArrow", root);
        failArrow->AddComponent<Animator>();
        dynamicText = Label("DynamicText", root);

        ui = canvasGo->AddComponent<UIManager>();
        ui->_firstUI = firstUI;
        ui->_secondUI = secondUI;
        ui->_firstUIWinHolder = firstWin;
        ui->_firstUILoseHolder = firstLose;
        ui->_secondUIWinHolder = secondWin;
        ui->_secondUILoseHolder = secondLose;
        ui->_normalClaimButton = claim;
        ui->_normalDynamicClaimButton = dynamicClaim;
        ui->_coinBarUI = coinBar;
        ui->_coinText = coinText;
        ui->_weaponBar = weaponBar;
        ui->noAdAvailableButton = noAd;
        ui->failNormalCoin = normalCoin;
        ui->failDynamicNormalCoin = dynamicCoin;
        ui->failMultiCoin = multiCoin;

        win = canvasGo->AddComponent<WinUI>();
        win->_coinBarText = coinText;
        win->_arrow = arrowGo->transform();
        win->_dynamicText = dynamicText;

        GameObject* failGo = Panel("FailScreen", root);
        fail = failGo->AddComponent<FailUI>();
        fail->arrow = failArrow;
        ui->_failUIManager = fail;

        GameObject* burstGo = Panel("CoinBurst", root);
        burst = burstGo->AddComponent<CoinExplotion>();
        GameObject* start = Panel("StartPoint", burstGo->transform());
        auto* startRect = start->GetComponent<RectTransform>();
        startRect->SetAnchors({0.5f, 0.25f}, {0.5f, 0.25f});
        startRect->sizeDelta = {10, 10};
        burst->startPos = start->transform();
        // The points form a ring of radius 200 around the start point, whose anchors they share.
        // With 6 points they stand 60 degrees apart: k = 0 is at (200, 0), k = 1 near (100, 173),
        // k = 3 at (-200, 0). With 0 the loop is skipped, so nothing divides by zero and the list
        // stays empty.
        for (int k = 0; k < scatterPoints; ++k) {
            GameObject* p = Panel("Scatter", burstGo->transform());
            auto* r = p->GetComponent<RectTransform>();
            r->SetAnchors({0.5f, 0.25f}, {0.5f, 0.25f});
            r->sizeDelta = {10, 10};
            const float a = 6.2831853f * k / scatterPoints;
            r->anchoredPosition = {200 * std::cos(a), 200 * std::sin(a)};
            burst->dagilma.push_back(p->transform());
        }
        burst->endPos = coinIcon->transform();
        // Made in the templates world, so destroying canvasGo does not remove it.
        coinTemplate = GameObject::Create("CoinTemplate", &templates);
        coinTemplate->AddComponent<RectTransform>()->sizeDelta = {100, 100};
        burst->moneyPrefab = coinTemplate;
        // Must stay after the last field assignment, since the components wake here with whatever
        // has been wired.
        world.EndBatch();
        Frame();  // Start steps
    }

    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame, so a product that lands just under a whole
        // number does not lose one: 0.8 s gives 48 frames, 1.9 s gives 114.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // Counts by sequence number, because the analytics list is shared by the whole process and
    // still holds events from earlier builds and tests.
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& e : AnalyticsService().Recent())
            if (e.name == name && e.seq > eventsBefore) ++n;
        return n;
    }
    // Call it after Build and just before the step under test; events up to this moment no longer
    // count. With an empty list the mark is 0.
    void MarkEvents() {
        const auto& r = AnalyticsService().Recent();
        eventsBefore = r.empty() ? 0 : r.back().seq;
    }
    // Works while machine output is disabled, since it reads the kept lines. SetUp empties them,
    // so the result covers one test, across all its builds.
    std::vector<std::string> LevelEndLines() const {
        std::vector<std::string> out;
        for (const auto& l : MachineOutput::Lines())
            if (l.find("\"event\":\"level_end\"") != std::string::npos) out.push_back(l);
        return out;
    }
    int Coin() const { return store->GetInt(Keys::Coin); }

    World world;
    World templates;  // holds templates outside the running scene, as Resources does
    // Declared after world because it is constructed from it. It drives this world only, not
    // templates.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    std::vector<std::string> loads;
    uint64_t eventsBefore = 0;

    AdManager* ads = nullptr;
    UIManager* ui = nullptr;
    WinUI* win = nullptr;
    FailUI* fail = nullptr;
    CoinExplotion* burst = nullptr;
    // Non-owning pointers, assigned anew by Build. Once canvasGo is destroyed, those inside the
    // canvas must not be used until the next Build.
    GameObject *canvasGo = nullptr, *coinBar = nullptr, *firstUI = nullptr, *firstWin = nullptr,
               *firstLose = nullptr, *claim = nullptr, *dynamicClaim = nullptr, *secondUI = nullptr,
               *secondWin = nullptr, *secondLose = nullptr, *weaponBar = nullptr, *noAd = nullptr,
               *arrowGo = nullptr, *failArrow = nullptr, *coinTemplate = nullptr;
    Text *coinText = nullptr, *normalCoin = nullptr, *dynamicCoin = nullptr, *multiCoin = nullptr,
         *dynamicText = nullptr;
};

}  // namespace ui_test
