/*
 * Passes ad requests from the screens to the ads service and turns finished videos into stored
 * progress. A rewarded request saves its placement code in reward, and the service's later
 * callback reads that code to choose the payout; shop and weapon card requests also save an action
 * for the payout to run. Interstitials depend on the shared countdown adCounter, which Update
 * lowers and a shown ad or a watched or skipped video restarts. Awake must run before any request,
 * because it connects the callbacks and starts the service, and no ad is shown until the service
 * reports that it is initialised.
 */
#include "ads/AdManager.h"

#include <algorithm>
#include <cstdint>

#include "ads/AdwardBuyRemote.h"
#include "boot/Kontrol.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/ads.h"
#include "platform/animator.h"
#include "platform/input.h"
#include "platform/remote.h"
#include "platform/resources.h"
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
namespace Keys = Tolvane::Keys;
namespace Tags = Tolvane::Tags;
namespace Tuning = Tolvane::Tuning;
using Tolvane::Manager::UIManager;
using Tolvane::UI::FailUI;
using Tolvane::UI::UpgradeSystem;
using Tolvane::UI::WinUI;

REFLECT(AdManager, "AdManager") {
    REFLECT_FIELDS(bannerCanvasPrefab, multipleGold);
    REFLECT_METHODS(CallBanner, WeaponCollectDelay);
}

namespace {

constexpr int kDefaultInterval = 30;
constexpr int kLastWeaponToGrow = 17;  // "playerWeapon" grows only up to 18 weapons
constexpr int kWeaponCount = 18;
constexpr const char* kTestAdPrefab = "UI/TestAd";

// The first identifier of a unit list, or an empty one.
std::string First(const std::vector<std::string>& units) { return units.empty() ? std::string() : units.front(); }

// price x multiplier, lowered to the ceiling; computed wide so a large remote multiplier cannot
// wrap around.
int NextPrice(int price, int multiplier, int ceiling) {
    const int64_t next = static_cast<int64_t>(price) * multiplier;
    // The ceiling is applied before narrowing to int. With multiplier 2 and ceiling 20000, a price
    // of 6000 becomes 12000, and 12000 becomes 20000 instead of 24000.
    return static_cast<int>(std::min<int64_t>(next, ceiling));
}

// The two multiplied win claims, whose screen may offer the claim again when no video plays.
bool IsWinClaim(RewardedPlacement p) {
    return p == RewardedPlacement::WinMultiple || p == RewardedPlacement::WinMultipleNewWeapon;
}

// Accepts a null screen or a missing arrow, so callers can pass WinUI::Instance without checking
// it first.
void SetArrowAnimator(WinUI* win, bool on) {
    if (!win || !win->arrow) return;
    if (auto* anim = win->arrow->GetComponent<Animator>()) anim->SetEnabled(on);
}

}  // namespace

AdManager::AdManager() {
    const ServiceSettings& settings = CurrentServiceSettings();
    _bannerAdUnits = {settings.ads.banner};
    _interstitialAdUnits = {settings.ads.interstitial};
    _rewardedVideoAdUnits = {settings.ads.rewarded};
    reklamInterval = static_cast<float>(Remote().GetInt(Tuning::InterSaniye, kDefaultInterval));
}

// ---- creation and the countdown ----

void AdManager::Awake() {
    // A later copy returns before it can replace the service callbacks or restart the countdown.
    // It is not destroyed here.
    if (Instance && Instance.get() != this) return;  // the first one created serves the whole run
    Instance = this;

    AdsService& ads = Ads();
    // The service keeps these callbacks after Awake returns, so they hold a Ref and test it before
    // each use.
    Ref<AdManager> self = this;
    ads.onInitialized = [self] {
        if (self) self->OnQuarroAdsSdkInitialized(First(self->_rewardedVideoAdUnits));
    };
    ads.onInterstitialShown = [self] {
        if (self) self->OnQuarroAdsInterstitialShownEvent(First(self->_interstitialAdUnits));
    };
    // Both callbacks are set before this call, so an event raised during initialisation already
    // finds its handler.
    ads.Initialize(AdUnits{First(_bannerAdUnits), First(_interstitialAdUnits), First(_rewardedVideoAdUnits)});
    // A remote value of 0 counts as unset and becomes 30. The countdown then starts full, so the
    // first interstitial has to wait a whole interval.
    if (reklamInterval == 0.0f) reklamInterval = static_cast<float>(kDefaultInterval);
    adCounter = reklamInterval;

    // The ad icons of the rewarded buttons exist before any level screen asks for them.
    AdwardBuyRemote::RegisterIcons();

    // The built-in test ads draw their screen through the game's own UI.
    if (dynamic_cast<TestAdsProvider*>(&ads)) {
        if (const GameObject* screen = Resources::Load(kTestAdPrefab)) {
            testAdScreen_ = Instantiate(screen);
            if (testAdScreen_) DontDestroyOnLoad(testAdScreen_.get());
        }
    }
}

void AdManager::Update() {
    adCounter -= Time::deltaTime;
    // The test is strict, so a counter of exactly 0 still blocks. This flag is a snapshot taken
    // once per update; CallInterstital tests adCounter itself.
    canShowInterstital = adCounter < 0.0f;
    if (Input::GetKeyDown(Key::X)) StartNoAdNotice();
}

// ---- rewarded ----

void AdManager::CallShopRewarded(std::function<void()> openItemAction) {
    // Stored before the request, because the payout calls it when the video finishes. It stays set
    // until the next shop request replaces it.
    _openItemAction = std::move(openItemAction);
    CallRewarded(RewardedPlacement::ShopItem);
}

void AdManager::CallWeaponRewarded(std::function<void()> openItemAction) {
    _openWeaponAction = std::move(openItemAction);
    CallRewarded(RewardedPlacement::WeaponCard);
}

// Ends in one of three ways. With a video available, it is shown and the result arrives through
// the callback. With the service initialised but no video, the player gets the notice and a win
// claim is opened again. Before initialisation, the notice appears and the pressed buttons are
// released.
void AdManager::CallRewarded(RewardedPlacement calledReward) {
    reward = static_cast<int>(calledReward);
    const bool winClaim = IsWinClaim(calledReward);
    WinUI* win = WinUI::Instance.get();
    AdsService& ads = Ads();

    if (canShowAds && ads.IsRewardedAvailable()) {
        if (winClaim && win) win->clicked = true;
        Ref<AdManager> self = this;
        // One answer per request: a result delivered twice, or the late answer of a request a
        // newer one replaced, pays nothing.
        const int request = ++rewardedRequests_;
        ads.ShowRewarded([self, request](RewardResult result) {
            // Request numbers grow by one. Once request 5 is answered, any answer numbered 5 or
            // lower is dropped.
            if (!self || request <= self->answeredRequest_) return;
            // Recorded before the result is handled, so a repeat arriving during the payout is
            // dropped as well.
            self->answeredRequest_ = request;
            self->RewardedAdResultCallback(result);
        });
        return;
    }

    StartNoAdNotice();
    if (canShowAds) {
        if (winClaim) LetWinClaimRetry();
        return;
    }
    // The ads service is not ready at all.
    if (win) win->clicked = false;
    // Unlike LetWinClaimRetry, this branch stops the arrow and clears startAnim, leaving only the
    // button free again.
    if (calledReward == RewardedPlacement::WinMultiple) {
        SetArrowAnimator(win, false);
        if (win) win->startAnim = false;
    }
    if (calledReward == RewardedPlacement::FailMultiple && FailUI::instance) FailUI::instance->clicked = false;
}

// A failed video leaves the countdown alone. A skipped or finished one restarts it, so an
// interstitial does not follow directly after a rewarded video. The last log line is reached only
// by a value outside the three cases.
void AdManager::RewardedAdResultCallback(RewardResult result) {
    switch (result) {
        case RewardResult::Failed:
            Log::Write("Fail ad");
            if (IsWinClaim(static_cast<RewardedPlacement>(reward))) LetWinClaimRetry();
            return;
        case RewardResult::Skipped:
            adCounter = reklamInterval;
            return;
        case RewardResult::Finished:
            PayReward(static_cast<RewardedPlacement>(reward));
            adCounter = reklamInterval;
            return;
    }
    Log::Write("No ad rewarded");
}

// Progress is written to the store first and foremost; the win screen, coin burst and upgrade
// panel may each be absent, so each is tested before use. Every case is paid at most once per
// call.
void AdManager::PayReward(RewardedPlacement code) {
    ProgressStore& store = Prefs();
    RemoteSettings& remote = Remote();
    WinUI* win = WinUI::Instance.get();
    CoinExplotion* burst = CoinExplotion::Instance.get();
    // A key not stored yet counts as 0, so the first payment creates it.
    auto add = [&store](const char* key, int amount) { store.SetInt(key, store.GetInt(key, 0) + amount); };
    // With AddMoney at 40 and the default multiplier 5, this adds 200 coins. AddMoney itself is
    // left unchanged.
    auto payCoins = [&] {
        add(Keys::Coin, store.GetInt(Keys::AddMoney, 0) * multipleGold);
        Log::Write("AdFinishedClaim");
    };

    switch (code) {
        case RewardedPlacement::WinWeapon:
            // The limit is tested before adding, so 17 still becomes 18 and 18 stays.
            if (store.GetInt(Keys::PlayerWeapon, 0) <= kLastWeaponToGrow) add(Keys::PlayerWeapon, 1);
            store.SetInt(Keys::WeaponRewardWatched, 1);
            add(Keys::FakeDamageAdd, fakeDamageAdd);
            add(Keys::FakeRateAdd, fakeRateAdd);
            // Runs on this manager, which EnsureExists keeps across scene loads, not on the win
            // screen.
            StartRoutine(WeaponCollectDelay());
            break;
        case RewardedPlacement::WinMultiple:
            if (win) win->clicked = true;
            store.SetInt(Keys::FirstMoneyRewardedWatched, 1);
            payCoins();
            store.SetInt(Keys::NextLevelLeader, 1);
            if (burst) {
                if (win && win->_multiMoneyTranform) burst->AddMoneyExplotion(win->_multiMoneyTranform.get());
                else burst->AddMoneyExplotion();
            }
            break;
        case RewardedPlacement::WinMultipleNewWeapon:
            store.SetInt(Keys::FirstMoneyRewardedWatched, 1);
            payCoins();
            // Stores 2 where WinMultiple stores 1, so readers of the key can tell the two claims
            // apart.
            store.SetInt(Keys::NextLevelLeader, 2);
            if (burst) burst->AddMoneyExplotion();
            break;
        case RewardedPlacement::ShopItem:
            // Counted before the action runs, so an action that reads the count sees the new
            // value.
            add(Keys::WeaponUpgradeCount, 1);
            if (_openItemAction) _openItemAction();
            break;
        case RewardedPlacement::DamageUpgrade: {
            add(Keys::DamageCount, 1);
            // The new price builds on the stored one, so it compounds: with the defaults, 500 goes
            // to 1000, then 2000, until it stops at 20000.
            store.SetInt(Keys::DamagePrice, NextPrice(store.GetInt(Keys::DamagePrice, 0),
                                                      remote.GetInt(Tuning::DamagePriceMultiplier, 2),
                                                      remote.GetInt(Tuning::MaxDamagePrice, 20000)));
            if (UpgradeSystem* upgrades = UpgradeSystem::instance.get()) {
                // These fields are set before RefreshAll so that the refresh can show them.
                // lastUpgrade is 1 for damage and 2 for rate.
                upgrades->buyCountDamage += 1;
                upgrades->lastUpgrade = 1;
                upgrades->adShownForDamage = true;
                upgrades->RefreshAll();
            }
            // A soldier already in the scene gets the new damage at once. Damage is the count plus
            // one, so a count of 4 gives 5.
            if (auto* soldier = world()->FindObjectOfType<Tolvane::Player::PlayerController>())
                soldier->_playerDamage = store.GetInt(Keys::DamageCount, 0) + 1;
            break;
        }
        case RewardedPlacement::RateUpgrade:
            add(Keys::RateCount, 1);
            store.SetInt(Keys::RatePrice, NextPrice(store.GetInt(Keys::RatePrice, 0),
                                                    remote.GetInt(Tuning::RatePriceMultiplier, 2),
                                                    remote.GetInt(Tuning::MaxRatePrice, 10000)));
            // Each payment adds 0.1 to the stored rate. Unlike damage, nothing here is passed to a
            // soldier already in the scene.
            store.SetFloat(Keys::FireRate, store.GetFloat(Keys::FireRate, 0.0f) + 0.1f);
            if (UpgradeSystem* upgrades = UpgradeSystem::instance.get()) {
                upgrades->buyCountRate += 1;
                upgrades->lastUpgrade = 2;
                upgrades->adShownForRate = true;
                upgrades->RefreshAll();
            }
            break;
        case RewardedPlacement::FailMultiple:
            // Pays the same multiplied coins as a win claim, but leaves NextLevelLeader and the
            // first-reward flag untouched.
            payCoins();
            if (burst) burst->AddMoneyExplotion();
            break;
        case RewardedPlacement::NextWeaponInGame:
            // The weapon is stored before the boot scene loads, so the restarted level can read
            // it.
            if (store.GetInt(Keys::PlayerWeapon, 0) <= kLastWeaponToGrow) add(Keys::PlayerWeapon, 1);
            SceneManager::LoadScene(Tolvane::kBootScene);
            break;
        case RewardedPlacement::WeaponCard: {
            // The action runs before the weapon level is read, so a level it sets is the one
            // granted.
            if (_openWeaponAction) _openWeaponAction();
            const int weapon = playerWeaponLevel;
            // A card always names a weapon from 1 up; anything else would write the unlock key
            // of no weapon and take every weapon away.
            if (weapon >= 1 && weapon <= kWeaponCount) {
                store.SetInt(Keys::PlayerWeapon, weapon);
                // The unlock keys count from 0 while weapons count from 1: weapon 3 opens key 2,
                // and weapon 18 opens key 17.
                store.SetInt(Keys::WeaponOpen(weapon - 1), 1);
                store.SetInt(Keys::SelectedWeaponLevel, weapon);
            }
            store.SetInt(Keys::WeaponRewardWatched, 1);
            add(Keys::WeaponUpgradeCount, 1);
            add(Keys::FakeDamageAdd, fakeDamageAdd);
            add(Keys::FakeRateAdd, fakeRateAdd);
            break;
        }
        default:
            break;  // no placement pays for other codes
    }
}

// Makes the win claim pressable again and restarts its arrow after a failed or unavailable video.
void AdManager::LetWinClaimRetry() {
    WinUI* win = WinUI::Instance.get();
    if (!win) return;
    win->clicked = false;
    SetArrowAnimator(win, true);
    win->startAnim = true;
}

void AdManager::StartNoAdNotice() {
    // The notice belongs to the level's screen, so it runs there and ends with that scene.
    if (UIManager* ui = UIManager::Instance.get()) ui->StartRoutine(ui->showNoAdAvailableText());
}

Routine AdManager::WeaponCollectDelay() {
    co_await WaitForSeconds(0.5f);
    // The screen is looked up after the wait, since it may have gone during that half second.
    if (WinUI::Instance) WinUI::Instance->NextLevel();
    Log::Write("AdFinishedNewGun");
}

Routine AdManager::LeaderBoardOpen(float time) {
    co_await WaitForSeconds(time);
    if (LeaderBoard::Instance) LeaderBoard::Instance->LeaderBoardOn();
}

// ---- interstitial ----

void AdManager::CallInterstital(InterstitialPlacement leaderboard) {
    // The screen's own action runs at once, whether or not an ad follows. The shown event may run
    // it a second time, which is why the code and the asking screen are kept.
    intstitialReward = static_cast<int>(leaderboard);
    // Cleared first, so a placement without a screen cannot inherit the one from an earlier
    // request.
    interstitialScreen_.Reset();
    if (leaderboard == InterstitialPlacement::Restart) {
        if (UIManager* ui = UIManager::Instance.get()) {
            interstitialScreen_.Reset(ui);
            ui->RestartLevel();
        }
    } else if (leaderboard == InterstitialPlacement::LeaderBoard) {
        if (LeaderBoard* board = LeaderBoard::Instance.get()) {
            interstitialScreen_.Reset(board);
            board->LeaderBoardOn();
        }
    }
    AdsService& ads = Ads();
    // Reads adCounter instead of canShowInterstital, which stays true until the next Update. A
    // second call in the same frame is therefore refused once the first has restarted the
    // countdown.
    if (canShowAds && ads.IsInterstitialReady() && adCounter < 0.0f) {
        ads.ShowInterstitial();
        adCounter = reklamInterval;
    }
}

void AdManager::OnQuarroAdsInterstitialShownEvent(const std::string& adUnitId) {
    // The interstitial closes after its screen may already have moved on (the restart loads the
    // boot scene while the ad plays): the follow-up runs again only on the screen that asked.
    Object* screen = interstitialScreen_.object();
    if (!screen) return;
    const auto placement = static_cast<InterstitialPlacement>(intstitialReward);
    // After a restart has loaded a new scene, Instance is a different UIManager from the recorded
    // one, so the new level is not restarted again.
    if (placement == InterstitialPlacement::Restart && UIManager::Instance.get() == screen) UIManager::Instance->RestartLevel();
    if (placement == InterstitialPlacement::LeaderBoard && LeaderBoard::Instance.get() == screen)
        LeaderBoard::Instance->LeaderBoardOn();
}

// ---- initialisation and the banner ----

void AdManager::OnQuarroAdsSdkInitialized(const std::string& adUnitID) {
    // Set before the banner setting is checked, so the other ad kinds work with banners switched
    // off.
    canShowAds = true;
    if (!Remote().GetBool(Tuning::BannerGelsin, false)) return;
    if (bannerCanvasPrefab) {
        if (GameObject* backdrop = Instantiate(bannerCanvasPrefab.get())) DontDestroyOnLoad(backdrop);
    }
    Ads().LoadBanner();
    Ads().ShowBanner(true);
}

// The prefab must carry the tag itself; otherwise the next call would not find the instance and
// would create another.
void AdManager::EnsureExists(World& world, const GameObject* prefab) {
    if (world.FindWithTag(Tags::AdManager)) {
        Log::Write("AdManagerFound");
        return;
    }
    if (GameObject* ads = Instantiate(prefab)) DontDestroyOnLoad(ads);
    Log::Write("AdManagerNotFound");
}
