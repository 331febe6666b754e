// The ads placement layer: what every rewarded placement pays on a finished video, the
// interstitial countdown (nothing in the first interval, postponed by finished and skipped
// videos), the interstitial codes and their follow-up after a scene load, the no-ad notice and
// the claim flags when no video can be shown, and the banner switch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/ads.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/service_settings.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "shop/CoinExplotion.h"
#include "shop/UpgradeSystem.h"
#include "ui/FailUI.h"
#include "ui/LeaderBoard.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;
using Tolvane::Manager::UIManager;
using Tolvane::Player::PlayerController;
using Tolvane::UI::FailUI;
using Tolvane::UI::UpgradeSystem;
using Tolvane::UI::WinUI;
namespace Keys = Tolvane::Keys;

namespace {

// One simulated frame. Waits and tolerances below are written as multiples of it, because anything
// the loop drives can only happen on a frame boundary.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPlay = 0.5f;  // how long a test ad plays

// Fixture that runs the real AdManager against a scripted ads provider, with no real time passing.
// SetUp installs an in-memory store, the provider and the world behind the global accessors, then
// builds one level. A test arranges saved values, makes a request, steps frames until the provider
// answers, and reads the store, the counters and the screens. The manager outlives level rebuilds,
// while the screens are replaced by each one.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        // The fixture owns the store and the global accessor only gets a raw pointer, so TearDown
        // has to clear that pointer before the member is destroyed.
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        ServiceSettings settings;
        // The order is banner, interstitial, rewarded, as the last test checks. The three ids
        // differ, so a unit that ended up in the wrong slot would be noticed.
        settings.ads = {"b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0", "1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e",
                        "aeaeaeaeaeaeaeaeaeaeaeaeaeaeaeae"};
        SetServiceSettings(settings);
        auto provider = std::make_unique<TestAdsProvider>(AdPolicy::Finish, kPlay);
        // The raw pointer is taken before the move, since `provider` is empty afterwards. It may
        // be used only while this provider stays installed.
        ads = provider.get();
        SetAds(std::move(provider));

        World::SetCurrent(&world);
        // Moves the ad's clock once per frame. It uses unscaled time, so a playing ad still
        // advances if the game's time scale changes.
        loop.afterInput = [] { Ads().Update(Time::unscaledDeltaTime); };
        // Stands in for loading a scene: the name is logged in `loads` and a new level is built
        // whatever the name is. After a load, the screen pointers of the fixture refer to the new
        // objects.
        world.SetSceneBuilder([this](World&, const std::string& name) {
            loads.push_back(name);
            BuildLevel();
            return true;
        });
        GameObject* go = GameObject::Create("AdManager", &world);
        go->tag = "AdManager";
        // Scene loads must not take the manager with them: `manager` is set once here and never
        // looked up again, and its countdown has to run on across levels.
        world.DontDestroyOnLoad(go);
        manager = go->AddComponent<AdManager>();
        BuildLevel();
    }
    void TearDown() override {
        // The builder captures `this`, so it is removed first. The provider and the store follow,
        // which leaves no global pointing into a finished test.
        world.SetSceneBuilder(nullptr);
        SetAds(nullptr);
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    // The screens of a level scene that the placements reach.
    void BuildLevel() {
        GameObject* uiGo = GameObject::Create("UI", &world);
        notice = GameObject::Create("NoAd", &world);
        // Being a child of the UI object, the notice is not a root, so FreshLevel does not list it
        // separately but lets it go with its parent.
        notice->transform()->SetParent(uiGo->transform());
        GameObject* arrowGo = GameObject::Create("Arrow", &world);
        arrowAnim = arrowGo->AddComponent<Animator>();
        ui = uiGo->AddComponent<UIManager>();
        ui->noAdAvailableButton = notice;
        win = uiGo->AddComponent<WinUI>();
        win->arrow = arrowGo;
        fail = GameObject::Create("Fail", &world)->AddComponent<FailUI>();
        burst = GameObject::Create("Coins", &world)->AddComponent<CoinExplotion>();
        upgrades = GameObject::Create("Upgrades", &world)->AddComponent<UpgradeSystem>();
        board = GameObject::Create("Board", &world)->AddComponent<LeaderBoard>();
        GameObject* soldierGo = GameObject::Create("Player", &world);
        soldierGo->tag = "Player";
        soldier = soldierGo->AddComponent<PlayerController>();
    }
    // Throws the level away and builds a fresh one, with an empty store.
    void FreshLevel() {
        // The roots are collected first and destroyed afterwards, because destroying objects while
        // walking the world's own list would change that list under the loop.
        std::vector<GameObject*> roots;
        // Three kinds of object are passed over: children, which go with their root, the manager,
        // and the objects of the test ad, recognised by name because the provider still uses them.
        for (const auto& o : world.objects())
            if (!o->transform()->parent() && o.get() != manager->gameObject() && o->name.find("TestAd") == std::string::npos)
                roots.push_back(o.get());
        for (GameObject* o : roots) world.DestroyImmediate(o);
        // With the store emptied, Int() gives -999 for every key until a test or the manager
        // writes it, so no row can pass on values left by the row before.
        store->DeleteAll();
        BuildLevel();
        // Gives the new components their first frame before the test acts on them. The no-ad
        // notice, for example, is expected to be hidden from here on.
        Frame();
    }

    void Frame() { loop.Frame(kDt, raw); }
    // Steps whole frames until the span has passed, so a part of a frame is rounded up to a full
    // one. Zero or negative spans run nothing. The microsecond taken off keeps rounding in the
    // summed time from adding a frame: 0.5 s should be 30 frames, not 31 because the sum stopped a
    // hair short.
    void RunFor(float seconds) {
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }
    // Runs until the provider has delivered one more rewarded result than `before`.
    void UntilResult(int before) {
        // The limit of 600 frames is 10 s, far more than the half second an ad plays. If no result
        // comes, the loop simply ends and the caller's own checks fail instead of the test
        // hanging.
        for (int i = 0; i < 600 && Results() == before; ++i) Frame();
    }
    // Adds up all three outcomes, so waiting on this number ends whether the video was finished,
    // skipped or failed.
    int Results() const {
        const AdCounters& c = ads->counters();
        return c.rewardedFinished + c.rewardedSkipped + c.rewardedFailed;
    }
    int Interstitials() const { return ads->counters().interstitialsShown; }
    // The fallback is a value no test stores, so a key that was never written cannot be mistaken
    // for a saved 0.
    int Int(const char* key) const { return store->GetInt(key, -999); }

    World world;
    // Initialised from `world`, so it has to stay declared after it.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    TestAdsProvider* ads = nullptr;
    AdManager* manager = nullptr;
    // From here down to `arrowAnim`, the pointers belong to the current level. BuildLevel sets
    // them again on each rebuild, so a copy kept across a scene load would dangle.
    UIManager* ui = nullptr;
    WinUI* win = nullptr;
    FailUI* fail = nullptr;
    CoinExplotion* burst = nullptr;
    UpgradeSystem* upgrades = nullptr;
    LeaderBoard* board = nullptr;
    PlayerController* soldier = nullptr;
    GameObject* notice = nullptr;
    Animator* arrowAnim = nullptr;
    // Names of the scenes loaded, in order. Tests compare the whole list, so a second, unwanted
    // load fails as well.
    std::vector<std::string> loads;
};

// Each row runs in a fresh level: arrange, request, during, wait for the result, check. The
// lambdas reach the screens through `this` when they run, so they see the level built for their
// row and not the one that existed when the table was made.
TEST_F(AdManagerTest, EveryRewardedPlacementPaysItsReward) {
    struct Row {
        const char* name;
        int code;
        std::function<void()> arrange;  // before the request
        std::function<void()> during;   // while the video plays
        std::function<void()> check;    // once the result has arrived
    };
    int actionCalls = 0;
    const Row rows[] = {
        {"0 new weapon", 0,
         [&] {
             store->SetInt(Keys::PlayerWeapon, 3);
             store->SetInt(Keys::FakeDamageAdd, 1);
             manager->fakeDamageAdd = 2;
             manager->fakeRateAdd = 3;
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::PlayerWeapon), 4);
             EXPECT_EQ(Int(Keys::WeaponRewardWatched), 1);
             // The manager's pending amounts are added to the saved ones: 1 + 2 = 3 for damage.
             // Nothing was saved for rate, so it starts from 0 and gives 0 + 3 = 3.
             EXPECT_EQ(Int(Keys::FakeDamageAdd), 3);
             EXPECT_EQ(Int(Keys::FakeRateAdd), 3);
             // The level change is delayed, so nothing may have loaded at the moment the reward is
             // paid.
             EXPECT_TRUE(loads.empty());
             RunFor(0.5f + 2 * kDt);  // the next level half a second later
             EXPECT_EQ(loads, std::vector<std::string>{"Kontrol"});
         }},
        {"0 new weapon at the last weapon", 0, [&] { store->SetInt(Keys::PlayerWeapon, 18); }, nullptr,
         [&] {
             // 18 is the highest weapon index, so the step up is held there, but the reward still
             // counts as watched.
             EXPECT_EQ(Int(Keys::PlayerWeapon), 18);
             EXPECT_EQ(Int(Keys::WeaponRewardWatched), 1);
         }},
        {"1 multiplied win claim, arrow stopped at 3x", 1,
         [&] {
             store->SetInt(Keys::Coin, 250);
             store->SetInt(Keys::AddMoney, 40);
             manager->multipleGold = 5;
         },
         [&] { manager->multipleGold = 3; },  // the zone under the arrow decides when the result arrives
         [&] {
             // 250 + 40 x 3 = 370. Had the multiplier been fixed at the request, when it was 5,
             // the result would be 450.
             EXPECT_EQ(Int(Keys::Coin), 370);
             EXPECT_EQ(Int(Keys::FirstMoneyRewardedWatched), 1);
             EXPECT_EQ(Int(Keys::NextLevelLeader), 1);
             EXPECT_TRUE(win->clicked);
             EXPECT_TRUE(burst->pasif);
         }},
        {"2 multiplied claim with a new weapon due", 2,
         [&] {
             store->SetInt(Keys::Coin, 250);
             store->SetInt(Keys::AddMoney, 40);
             manager->multipleGold = 5;
         },
         nullptr,
         [&] {
             // 250 + 40 x 5 = 450, as the multiplier stays at 5 here. The saved NextLevelLeader is
             // 2, where placement 1 leaves 1.
             EXPECT_EQ(Int(Keys::Coin), 450);
             EXPECT_EQ(Int(Keys::FirstMoneyRewardedWatched), 1);
             EXPECT_EQ(Int(Keys::NextLevelLeader), 2);
             EXPECT_TRUE(burst->pasif);
         }},
        {"3 shop item", 3,
         [&] {
             store->SetInt(Keys::WeaponUpgradeCount, 2);
             manager->_openItemAction = [&] { ++actionCalls; };
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::WeaponUpgradeCount), 3);
             EXPECT_EQ(actionCalls, 1);
         }},
        {"4 fire power", 4,
         [&] {
             store->SetInt(Keys::DamageCount, 2);
             store->SetInt(Keys::DamagePrice, 800);
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::DamageCount), 3);
             // The price doubles with each step, 800 to 1600, up to a ceiling. In the next row
             // 12800 would become 25600 and is held at 20000.
             EXPECT_EQ(Int(Keys::DamagePrice), 1600);
             EXPECT_EQ(upgrades->buyCountDamage, 1);
             EXPECT_EQ(upgrades->lastUpgrade, 1);
             EXPECT_TRUE(upgrades->adShownForDamage);
             EXPECT_FALSE(upgrades->adShownForRate);
             EXPECT_EQ(soldier->_playerDamage, 4);
         }},
        {"4 fire power at the price ceiling", 4, [&] { store->SetInt(Keys::DamagePrice, 12800); }, nullptr,
         [&] { EXPECT_EQ(Int(Keys::DamagePrice), 20000); }},
        {"5 fire rate", 5,
         [&] {
             store->SetInt(Keys::RateCount, 1);
             store->SetInt(Keys::RatePrice, 6400);
             store->SetFloat(Keys::FireRate, 4.0f);
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::RateCount), 2);
             // Fire rate has its own, lower ceiling: 6400 doubled would be 12800 and is held at
             // 10000.
             EXPECT_EQ(Int(Keys::RatePrice), 10000);
             // One step adds 0.1. The comparison is approximate because 4.1 has no exact float
             // value.
             EXPECT_NEAR(store->GetFloat(Keys::FireRate), 4.1f, 1e-5f);
             EXPECT_EQ(upgrades->buyCountRate, 1);
             EXPECT_EQ(upgrades->lastUpgrade, 2);
             EXPECT_TRUE(upgrades->adShownForRate);
         }},
        {"6 multiplied fail claim", 6,
         [&] {
             store->SetInt(Keys::Coin, 250);
             store->SetInt(Keys::AddMoney, 40);
             manager->multipleGold = 5;
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::Coin), 450);
             EXPECT_TRUE(burst->pasif);
         }},
        {"7 next weapon in the run", 7, [&] { store->SetInt(Keys::PlayerWeapon, 5); }, nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::PlayerWeapon), 6);
             // Unlike placement 0, there is no half-second wait: the load is already logged when
             // the result has arrived.
             EXPECT_EQ(loads, std::vector<std::string>{"Kontrol"});
         }},
        {"7 at the last weapon still replays the level", 7, [&] { store->SetInt(Keys::PlayerWeapon, 18); }, nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::PlayerWeapon), 18);
             EXPECT_EQ(loads, std::vector<std::string>{"Kontrol"});
         }},
        {"8 weapon card", 8,
         [&] {
             store->SetInt(Keys::WeaponUpgradeCount, 1);
             // The weapon and both amounts start at zero, so the values checked below can only
             // have come from the callback.
             manager->playerWeaponLevel = 0;
             manager->fakeDamageAdd = manager->fakeRateAdd = 0;
             // The card's completion names the weapon; it runs before the weapon is read.
             manager->_openWeaponAction = [&] {
                 manager->playerWeaponLevel = 5;
                 manager->fakeDamageAdd = 2;
                 manager->fakeRateAdd = 1;
             };
         },
         nullptr,
         [&] {
             EXPECT_EQ(Int(Keys::PlayerWeapon), 5);
             // The keys of opened weapons count from zero, so weapon 5 is recorded under 4.
             EXPECT_EQ(Int("4open"), 1);
             EXPECT_EQ(Int(Keys::SelectedWeaponLevel), 5);
             EXPECT_EQ(Int(Keys::WeaponRewardWatched), 1);
             EXPECT_EQ(Int(Keys::WeaponUpgradeCount), 2);
             EXPECT_EQ(Int(Keys::FakeDamageAdd), 2);
             EXPECT_EQ(Int(Keys::FakeRateAdd), 1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FreshLevel();
        loads.clear();
        // The manager survives FreshLevel, so a callback set by an earlier row would otherwise
        // still be there and run for this one.
        manager->_openItemAction = nullptr;
        manager->_openWeaponAction = nullptr;
        actionCalls = 0;
        if (r.arrange) r.arrange();
        const int before = Results();
        manager->CallRewarded(static_cast<RewardedPlacement>(r.code));
        EXPECT_EQ(manager->reward, r.code);
        if (r.during) r.during();
        UntilResult(before);
        // `before` counts all outcomes but is compared with finished videos only. That works
        // because every video in this test finishes, which keeps the two numbers equal.
        ASSERT_EQ(ads->counters().rewardedFinished, before + 1);
        // A finished video sets the countdown back to the full interval. The tolerance covers the
        // frames it may already have run down again.
        EXPECT_NEAR(manager->adCounter, manager->reklamInterval, 2 * kDt);
        r.check();
        Frame();  // a scene load requested by the payment happens at the end of this frame
    }
}

// The card can pay weapons 1 to 18. The values just outside, 0 and 19, and a negative one must
// leave the owned weapon, the selection and the opened keys as they were, though the video still
// counts as watched.
TEST_F(AdManagerTest, WeaponCardOutsideTheWeaponsPaysNoWeapon) {
    for (int weapon : {0, 19, -3}) {
        SCOPED_TRACE(weapon);
        FreshLevel();
        store->SetInt(Keys::PlayerWeapon, 7);
        // Without a callback, nothing replaces the weapon number set on the next line.
        manager->_openWeaponAction = nullptr;
        manager->playerWeaponLevel = weapon;
        const int before = Results();
        manager->CallRewarded(RewardedPlacement::WeaponCard);
        UntilResult(before);
        EXPECT_EQ(Int(Keys::PlayerWeapon), 7);
        EXPECT_FALSE(store->HasKey(Keys::SelectedWeaponLevel));
        EXPECT_FALSE(store->HasKey(Keys::WeaponOpen(weapon - 1)));
        EXPECT_EQ(Int(Keys::WeaponRewardWatched), 1);
    }
}

TEST_F(AdManagerTest, CodesAboveTheTablePayNothing) {
    FreshLevel();
    store->SetInt(Keys::Coin, 250);
    store->SetInt(Keys::AddMoney, 40);
    // Comparing a dump of the entire store catches a write to any key, not just to the coins. The
    // video itself still plays to its end.
    const std::string saved = store->DumpJson();
    const int before = Results();
    manager->CallRewarded(static_cast<RewardedPlacement>(9));  // no such placement
    UntilResult(before);
    EXPECT_EQ(ads->counters().rewardedFinished, before + 1);
    EXPECT_EQ(store->DumpJson(), saved);
}

TEST_F(AdManagerTest, NoInterstitialInTheFirstIntervalWhateverIsRequested) {
    Frame();
    for (float at : {0.5f, 10.0f, 29.5f}) {
        // `at` is a moment on the game clock, so the time already passed is subtracted to get the
        // wait.
        RunFor(at - static_cast<float>(Time::time));
        // Code 2 also restarts the level, so the countdown has to survive scene loads to still
        // hold at the later moments.
        for (int code : {0, 1, 2}) manager->CallInterstital(static_cast<InterstitialPlacement>(code));
        EXPECT_EQ(Interstitials(), 0) << "at " << at;
    }
    // Slightly past 30 s, so the check does not depend on how rounding falls exactly at the limit.
    RunFor(30.1f - static_cast<float>(Time::time));
    manager->CallInterstital(InterstitialPlacement::Plain);
    EXPECT_EQ(Interstitials(), 1);
    // Waits for the ad to close, so that the refusal that follows comes from the countdown and not
    // from an ad still on screen.
    RunFor(kPlay + 2 * kDt);
    manager->CallInterstital(InterstitialPlacement::Plain);  // the countdown starts again with the interstitial
    EXPECT_EQ(Interstitials(), 1);
}

TEST_F(AdManagerTest, TheIntervalComesFromRemoteSettingsAndZeroMeansThirty) {
    struct Row {
        int remote;
        float interval;
    } rows[] = {{10, 10.0f}, {0, 30.0f}, {45, 45.0f}};
    for (const Row& r : rows) {
        Remote().Set("InterSaniye", r.remote);
        GameObject* go = GameObject::Create("Another", &world);
        auto* m = go->AddComponent<AdManager>();
        // While another manager is registered, the new one takes over the remote number as it is.
        // Zero is therefore still zero here, and turning it into 30 belongs to the setup of the
        // first manager.
        EXPECT_FLOAT_EQ(m->reklamInterval, r.remote == 0 ? 0.0f : r.interval) << r.remote;
        AdManager::Instance = nullptr;  // let it set up as the first one
        m->Awake();
        EXPECT_FLOAT_EQ(m->reklamInterval, r.interval) << r.remote;
        EXPECT_FLOAT_EQ(m->adCounter, r.interval) << r.remote;
        // Put back before the object goes, so Instance never refers to a destroyed manager, and so
        // the next row again starts with one registered.
        AdManager::Instance = manager;
        world.DestroyImmediate(go);
    }
}

// Timeline of a row: interstitial at 0 s, video from 10 s to about 10.5 s, next request at about
// 31.5 s. The countdown from the interstitial has run out by then, so an ad shows unless the video
// restarted it, in which case the next one is due at about 40.5 s.
TEST_F(AdManagerTest, FinishedAndSkippedVideosPostponeTheNextInterstitial) {
    struct Row {
        AdPolicy video;
        bool postpones;
    } rows[] = {{AdPolicy::Finish, true}, {AdPolicy::Skip, true}, {AdPolicy::Fail, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.video));
        FreshLevel();
        // A countdown below zero makes an interstitial due at once, without waiting out the first
        // interval.
        manager->adCounter = -1.0f;
        const int shown = Interstitials();
        manager->CallInterstital(InterstitialPlacement::Plain);
        ASSERT_EQ(Interstitials(), shown + 1);
        RunFor(10.0f);  // 10 s after the interstitial, a rewarded video
        ads->SetPolicy(r.video);
        const int before = Results();
        manager->CallRewarded(RewardedPlacement::DamageUpgrade);
        UntilResult(before);
        // Only the rewarded video is meant to follow the row's policy, so the provider goes back
        // to finishing ads before the next request.
        ads->SetPolicy(AdPolicy::Finish);
        const double videoEnd = Time::time;

        RunFor(21.0f);  // 31 s after the interstitial
        manager->CallInterstital(InterstitialPlacement::Plain);
        // A postponing video leaves just the first interstitial counted. After a failed video the
        // second one has been shown too.
        EXPECT_EQ(Interstitials(), shown + (r.postpones ? 1 : 2));
        if (!r.postpones) continue;
        RunFor(static_cast<float>(videoEnd + 30.1 - Time::time));  // 30 s after the video
        manager->CallInterstital(InterstitialPlacement::Plain);
        EXPECT_EQ(Interstitials(), shown + 2);
        // Lets this ad close before the next row starts.
        RunFor(kPlay + 2 * kDt);
    }
}

// The follow-up action belongs to the request and not to the ad, so it must happen even when the
// countdown holds the ad back. Restart comes last because it replaces the level whose leaderboard
// is checked first.
TEST_F(AdManagerTest, InterstitialCodesRestartOrOpenTheLeaderboardEvenWithoutAnAd) {
    Frame();
    ASSERT_GT(manager->adCounter, 0.0f);  // inside the first interval: no ad will show

    manager->CallInterstital(InterstitialPlacement::LeaderBoard);
    EXPECT_TRUE(board->leaderBoardOpened);
    EXPECT_TRUE(loads.empty());

    manager->CallInterstital(InterstitialPlacement::Plain);
    Frame();
    EXPECT_TRUE(loads.empty());

    manager->CallInterstital(InterstitialPlacement::Restart);
    EXPECT_EQ(manager->intstitialReward, 2);
    Frame();
    EXPECT_EQ(loads, std::vector<std::string>{"Kontrol"});
    EXPECT_EQ(Interstitials(), 0);
}

TEST_F(AdManagerTest, TheRestartAfterAnInterstitialDoesNotRestartTheNextLevelAgain) {
    Frame();
    manager->adCounter = -1.0f;
    manager->CallInterstital(InterstitialPlacement::Restart);
    EXPECT_EQ(Interstitials(), 1);
    // Long enough for the scene load and the closing of the ad. The further half second gives a
    // wrongly repeated restart time to appear in `loads`.
    RunFor(kPlay + 4 * kDt);  // the boot scene loaded while the ad played; then the ad closed
    RunFor(0.5f);
    EXPECT_EQ(loads, std::vector<std::string>{"Kontrol"});
}

TEST_F(AdManagerTest, TheLeaderboardOpensWithTheInterstitialInTheSameScreen) {
    Frame();
    manager->adCounter = -1.0f;
    manager->CallInterstital(InterstitialPlacement::LeaderBoard);
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_TRUE(board->leaderBoardOpened);
    RunFor(kPlay + 4 * kDt);
    EXPECT_TRUE(board->leaderBoardOpened);
    EXPECT_TRUE(loads.empty());
}

TEST_F(AdManagerTest, NoVideoShowsTheNoticeAndLetsTheClaimBeTriedAgain) {
    struct Row {
        const char* name;
        bool initialised;
        int code;
        // The states expected right after the request, before any frame has run.
        bool clicked, arrowAnimating, startAnim, failClicked;
    } rows[] = {
        // Ready, but no video to show: the offer may be tried again.
        {"no video, win claim", true, 1, false, true, true, true},
        {"no video, win claim with weapon", true, 2, false, true, true, true},
        {"no video, fail claim", true, 6, true, false, false, true},  // the win screen is left alone
        // The ads service is not up yet: every claim flag of the win screen goes back.
        {"not ready, win claim", false, 1, false, false, false, true},
        {"not ready, win claim with weapon", false, 2, false, true, true, true},
        {"not ready, fail claim", false, 6, false, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FreshLevel();
        ads->SetPolicy(AdPolicy::Unavailable);
        // Set after FreshLevel, because the first frame brings the ads service up and turns this
        // on.
        manager->canShowAds = r.initialised;
        win->clicked = true;
        win->startAnim = false;
        arrowAnim->SetEnabled(false);
        if (!r.initialised) {
            // These rows start from the opposite state so that a reset to false can be seen. The
            // plain win claim turns both off, while the other two leave them on.
            win->startAnim = true;
            arrowAnim->SetEnabled(true);
        }
        fail->clicked = true;
        const int shownBefore = ads->counters().rewardedShown;
        ASSERT_FALSE(notice->activeSelf());

        manager->CallRewarded(static_cast<RewardedPlacement>(r.code));
        EXPECT_EQ(win->clicked, r.clicked);
        EXPECT_EQ(arrowAnim->enabled(), r.arrowAnimating);
        EXPECT_EQ(win->startAnim, r.startAnim);
        EXPECT_EQ(fail->clicked, r.failClicked);
        // The flags change within the request itself, but the notice is given two frames to
        // appear. It has to be gone again 1.2 s later.
        Frame();
        Frame();
        EXPECT_TRUE(notice->activeSelf());
        // A request that had no video to show must not be counted as shown.
        EXPECT_EQ(ads->counters().rewardedShown, shownBefore);
        RunFor(1.2f);
        EXPECT_FALSE(notice->activeSelf());
        ads->SetPolicy(AdPolicy::Finish);
    }
}

TEST_F(AdManagerTest, AFailedVideoReopensTheWinClaimAndLeavesTheCountdown) {
    FreshLevel();
    ads->SetPolicy(AdPolicy::Fail);
    manager->canShowAds = true;
    store->SetInt(Keys::Coin, 250);
    store->SetInt(Keys::AddMoney, 40);
    arrowAnim->SetEnabled(false);
    manager->adCounter = 12.0f;
    const int before = Results();
    manager->CallRewarded(RewardedPlacement::WinMultiple);
    EXPECT_TRUE(win->clicked);  // the video is under way
    UntilResult(before);
    EXPECT_EQ(ads->counters().rewardedFailed, 1);
    EXPECT_FALSE(win->clicked);
    EXPECT_TRUE(arrowAnim->enabled());
    EXPECT_TRUE(win->startAnim);
    // Still below 12, so the countdown simply ran on. A restart would have put it near the full
    // interval of 30.
    EXPECT_LT(manager->adCounter, 12.0f);
    EXPECT_EQ(Int(Keys::Coin), 250);
}

TEST_F(AdManagerTest, BannerShowsOnlyWhenRemoteSettingsAskForIt) {
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner);
        Remote().Set("BannerGelsin", banner);
        GameObject* backdropTemplate = GameObject::Create("BannerBackdrop", &world);
        backdropTemplate->SetActive(false);
        manager->bannerCanvasPrefab = backdropTemplate;
        // Counted once the template exists, so the only difference left is the one object made for
        // the banner.
        const size_t objects = world.objectCount();
        const int loaded = ads->counters().bannerLoads;

        // Called directly and without running a frame, so the banner checks depend on this call
        // alone.
        manager->OnQuarroAdsSdkInitialized("unit");
        EXPECT_TRUE(manager->canShowAds);
        EXPECT_EQ(ads->counters().bannerLoads, loaded + (banner ? 1 : 0));
        EXPECT_EQ(ads->bannerVisible(), banner);
        EXPECT_EQ(world.objectCount(), objects + (banner ? 1 : 0));
        world.DestroyImmediate(backdropTemplate);
    }
}

TEST_F(AdManagerTest, ServiceIsInitialisedWithTheAccountsUnits) {
    Frame();
    EXPECT_TRUE(manager->canShowAds);
    EXPECT_EQ(ads->units().banner, "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0");
    EXPECT_EQ(ads->units().interstitial, "1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e");
    EXPECT_EQ(ads->units().rewarded, "aeaeaeaeaeaeaeaeaeaeaeaeaeaeaeae");
    EXPECT_EQ(AdManager::Instance.get(), manager);
}

}  // namespace
