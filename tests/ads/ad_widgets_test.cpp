// The small components of the ads layer: the in-run next-weapon offer (when it stays and what it
// asks for), the ad icon a rewarded button shows by remote setting, and the test ads' own screen
// (countdown, skip and close wired to the test provider), built from its prefab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdBoost.h"
#include "ads/AdManager.h"
#include "ads/AdwardBuyRemote.h"
#include "ads/TestAdScreen.h"
#include "boot/progress_keys.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/content.h"
#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace eng;
using Tolvane::UI::AdBoost;
namespace Keys = Tolvane::Keys;

namespace {

// Every frame steps the clock by a sixtieth of a second, so RunFor(1.0f) comes to about 60 frames.
constexpr float kDt = 1.0f / 60.0f;

// Each test gets its own world, in-memory store and ads provider, but the store, remote settings,
// ads and current world are reached through global setters. SetUp points those globals at the
// fixture's objects, and TearDown detaches the ads and the store.
class AdWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        // Ownership moves to the ads layer in SetAds, so the plain pointer has to be taken first.
        // After the move the local unique_ptr is null, and the tests reach the provider through
        // `ads`.
        auto provider = std::make_unique<TestAdsProvider>(AdPolicy::Finish, 0.5f);
        ads = provider.get();
        SetAds(std::move(provider));
        World::SetCurrent(&world);
        Content::Install(world);
        // The ads are updated once per frame from this hook with unscaled time, so an ad's
        // countdown does not depend on the game's time scale.
        loop.afterInput = [] { Ads().Update(Time::unscaledDeltaTime); };
    }
    void TearDown() override {
        SetAds(nullptr);
        // The fixture owns the store. The global pointer has to be cleared before the fixture
        // goes, or it would point at a destroyed object.
        SetCurrentStore(nullptr);
        Remote().Clear();
    }
    void Frame() { loop.Frame(kDt, raw); }
    void RunFor(float seconds) {
        // The small margin keeps rounding in the summed frame steps from adding one more frame at
        // the end.
        const double end = Time::time + seconds - 1e-6;
        while (Time::time < end) Frame();
    }

    World world;
    // The loop is built on `world`, so `world` must stay declared before it.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    TestAdsProvider* ads = nullptr;
};

TEST_F(AdWidgetsTest, NextWeaponOfferStaysOnlyWhenAWeaponIsDueOnItsLevels) {
    // With ShopBooster at 2 and level 4, weapon 1 with next weapon 3 keeps the offer, while weapon
    // 3 with next weapon 3 has nothing to offer. The kept levels are 1 and 4, and levels 3 and 5
    // are refused.
    struct Row {
        int booster, weapon, next, level;
        bool stays;
    } rows[] = {
        {2, 1, 3, 4, true},  {2, 0, 1, 1, true},   // every third level from 1, a weapon due
        {1, 1, 3, 4, false}, {0, 1, 3, 4, false},  // other booster modes
        {2, 3, 3, 4, false},                       // no weapon due
        {2, 1, 3, 5, false}, {2, 1, 3, 3, false},  // other levels
        {2, 4, 6, 4, false},                       // no icon for that weapon
        {2, -1, 3, 4, false},                      // a damaged store
    };
    // The array length sets which weapons have an icon: four sprites serve weapons 0 to 3, so the
    // row with weapon 4 is one past the end.
    std::vector<std::shared_ptr<Sprite>> icons = {Sprites::Get("star"), Sprites::Get("coin"), Sprites::Get("lock"),
                                                  Sprites::Get("flag")};
    // The rows share one store, world and set of remote settings, so each row writes every value
    // it depends on and removes its objects afterwards.
    for (const Row& r : rows) {
        Remote().Set("ShopBooster", r.booster);
        store->SetInt(Keys::PlayerWeapon, r.weapon);
        store->SetInt(Keys::NextWeapon, r.next);
        store->SetInt(Keys::Level, r.level);
        GameObject* go = GameObject::Create("AdBoost", &world);
        auto* image = GameObject::Create("Weapon", &world)->AddComponent<Image>();
        auto* boost = go->AddComponent<AdBoost>();
        boost->_weaponSpriteArray = icons;
        boost->_weaponImage = image;
        Frame();
        EXPECT_EQ(go->activeSelf(), r.stays) << r.booster << " " << r.weapon << "/" << r.next << " level " << r.level;
        // The image is compared only for offers that stay. Their weapons are 0 and 1, so the cast
        // never sees the -1 of the damaged store.
        if (r.stays) { EXPECT_EQ(image->sprite, icons[static_cast<size_t>(r.weapon)]); }
        world.DestroyImmediate(go);
        // The image sits on an object of its own, not under the offer, so it has to be destroyed
        // separately.
        world.DestroyImmediate(image->gameObject());
    }
}

TEST_F(AdWidgetsTest, NextWeaponOfferAsksForItsRewardedVideo) {
    store->SetInt(Keys::Level, 4);
    GameObject* adsGo = GameObject::Create("AdManager", &world);
    adsGo->tag = "AdManager";
    auto* manager = adsGo->AddComponent<AdManager>();
    auto* boost = GameObject::Create("AdBoost", &world)->AddComponent<AdBoost>();
    // A starting value of -1 makes sure the 7 checked below was written by the click.
    manager->reward = -1;
    // The analytics service is global and may already hold events, so the test compares sizes
    // instead of expecting a fixed count. The ASSERT on growth also guards the back() calls, which
    // need a non-empty list.
    const size_t before = AnalyticsService().Recent().size();
    boost->OnClickWeapon();
    EXPECT_EQ(manager->reward, 7);
    ASSERT_GT(AnalyticsService().Recent().size(), before);
    EXPECT_EQ(AnalyticsService().Recent().back().name, "next_weapon_in_game_rw");
    EXPECT_EQ(AnalyticsService().Recent().back().level, 4);
}

TEST_F(AdWidgetsTest, RewardedButtonsShowTheRemoteAdIcon) {
    // The icons are registered before the loop because the expectations look them up by name.
    AdwardBuyRemote::RegisterIcons();
    struct Row {
        bool buyButton;
        // A buy button maps its own number to an icon once the setting is not 0: numbers 0, 1 and
        // 2 give AdIcon2, AdIcon3 and AdIcon1. A reward button uses the setting itself, so 2 gives
        // AdIcon2 and 7 finds none.
        int which, remote;
        const char* sprite;  // null: the scene's sprite stays
    } rows[] = {
        {true, 0, 1, "AdIcon2"}, {true, 1, 1, "AdIcon3"}, {true, 2, 1, "AdIcon1"}, {true, 5, 1, nullptr},
        {true, 1, 0, "AdIcon0"}, {true, 5, 0, "AdIcon0"},  // "AdIcon" 0 wins over the button
        {false, 0, 2, "AdIcon2"}, {false, 0, 0, "AdIcon0"}, {false, 0, 7, nullptr},
    };
    // Both images start with this sprite, so a change to the wrong one shows up in the second
    // comparison.
    const std::shared_ptr<Sprite> original = Sprites::Get("circle");
    for (const Row& r : rows) {
        Remote().Set("AdIcon", r.remote);
        GameObject* go = GameObject::Create("Button", &world);
        go->SetActive(false);  // fields first, then creation
        go->AddComponent<RectTransform>();
        auto* own = go->AddComponent<Image>();
        own->sprite = original;
        GameObject* iconGo = GameObject::Create("Icon", &world);
        iconGo->transform()->SetParent(go->transform());
        auto* iconRect = iconGo->AddComponent<RectTransform>();
        iconRect->anchoredPosition = {10.0f, 7.5f};
        auto* icon = iconGo->AddComponent<Image>();
        icon->sprite = original;
        GameObject* labelGo = GameObject::Create("Label", &world);
        labelGo->transform()->SetParent(go->transform());
        auto* labelRect = labelGo->AddComponent<RectTransform>();
        labelRect->anchoredPosition = {90.0f, -3.0f};
        labelGo->AddComponent<Text>();
        auto* remote = go->AddComponent<AdwardBuyRemote>();
        remote->buyButton = r.buyButton;
        remote->whichBuyButton = r.which;
        // Activation starts the component with its fields, siblings and children in place. No
        // frame runs before the checks, so the icon and the layout must be settled during this
        // call.
        go->SetActive(true);

        const std::string where = std::string(r.buyButton ? "buy " : "reward ") + std::to_string(r.which) + " icon " +
                                  std::to_string(r.remote);
        // A buy button changes the image on its own object, while a reward button changes the
        // image on its child icon.
        Image* target = r.buyButton ? own : icon;
        Image* other = r.buyButton ? icon : own;
        // These are shared pointers, so equality means the same sprite object and not merely a
        // similar one.
        EXPECT_EQ(target->sprite, r.sprite ? Sprites::Get(r.sprite) : original) << where;
        EXPECT_EQ(other->sprite, original) << where;
        if (r.buyButton) {
            EXPECT_EQ(iconRect->anchoredPosition, Vector2(10.0f, 7.5f)) << where;
        } else {
            // The reward layout applies to every reward row, including setting 7 where the sprite
            // stays. The icon moves from x 10 to 50.1, and the label from (90, -3) to (-26.2,
            // 7.5).
            EXPECT_EQ(iconRect->anchoredPosition, Vector2(50.1f, 7.5f)) << where;
            EXPECT_EQ(labelRect->anchoredPosition, Vector2(-26.2f, 7.5f)) << where;
        }
        world.DestroyImmediate(go);
    }
}

TEST_F(AdWidgetsTest, TestAdScreenCountsDownThenOffersCloseAndSkipsRewardedVideos) {
    const GameObject* prefab = Resources::Load("UI/TestAd");
    ASSERT_NE(prefab, nullptr);
    GameObject* root = Instantiate(prefab);
    auto* screen = root->GetComponent<TestAdScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->_panel && screen->_closeButton && screen->_skipButton && screen->_countdownText);
    auto* close = screen->_closeButton->GetComponent<Button>();
    auto* skip = screen->_skipButton->GetComponent<Button>();
    ASSERT_TRUE(close && skip);
    EXPECT_EQ(screen->_closeButton->name, "TestAdCloseButton");
    EXPECT_EQ(screen->_skipButton->name, "TestAdSkipButton");

    ads->SetInteractive(true);
    // With 2.5 s of play the countdown rounds up: after one frame about 2.48 s remain and it reads
    // 3, and one second later about 1.48 s remain and it reads 2.
    ads->SetPlaySeconds(2.5f);
    ads->Initialize({});
    Frame();
    EXPECT_FALSE(screen->_panel->activeSelf());

    struct Row {
        bool rewarded;
        bool pressSkip;  // during the play; otherwise close once it has played
        RewardResult expected;
    } rows[] = {{true, false, RewardResult::Finished}, {true, true, RewardResult::Skipped}, {false, false, RewardResult::Finished}};
    // All rows reuse one screen and provider, so each ad also proves that the buttons left by the
    // one before were reset.
    for (const Row& r : rows) {
        // Results are collected in a list, so a callback that fires twice fails the comparison as
        // surely as a wrong result.
        std::vector<RewardResult> results;
        int interstitialsClosed = 0;
        ads->onInterstitialShown = [&] { ++interstitialsClosed; };
        if (r.rewarded) ads->ShowRewarded([&](RewardResult x) { results.push_back(x); });
        else ads->ShowInterstitial();
        Frame();
        EXPECT_TRUE(screen->_panel->activeSelf());
        EXPECT_EQ(screen->_skipButton->activeSelf(), r.rewarded);
        EXPECT_FALSE(screen->_closeButton->activeSelf());
        EXPECT_EQ(screen->_countdownText->text, "Ad ends in 3");
        RunFor(1.0f);
        EXPECT_EQ(screen->_countdownText->text, "Ad ends in 2");
        if (r.pressSkip) {
            skip->Click();
        } else {
            // One frame, 1.0 s and 1.6 s add up to about 2.62 s, just past the 2.5 s of play.
            RunFor(1.6f);  // played: the provider waits for the close button
            EXPECT_TRUE(screen->_panel->activeSelf());
            EXPECT_TRUE(screen->_closeButton->activeSelf());
            EXPECT_FALSE(screen->_skipButton->activeSelf());
            close->Click();
        }
        // The panel must close within the click itself, as no frame has run since.
        EXPECT_FALSE(screen->_panel->activeSelf());
        // The callbacks are read one frame later, so they may arrive with the next ads update and
        // need not come inside the click.
        Frame();
        if (r.rewarded) EXPECT_EQ(results, std::vector<RewardResult>{r.expected});
        else EXPECT_EQ(interstitialsClosed, 1);
    }
}

}  // namespace
