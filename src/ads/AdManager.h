// The game's one placement layer over the ads service (banner, interstitial, rewarded video).
// One instance lives for the whole run: the boot scene (or the soldier) instantiates it from its
// template, marks it to survive scene loads, and finds it again by the tag "AdManager"; so its
// countdown, the last placement codes, multipleGold and the pending actions carry over from
// level to level.
//
// Every place that wants an ad calls it with a placement (ads/ad_placements.h): a
// RewardedPlacement names what a finished video pays, an InterstitialPlacement what happens
// around the ad.
//
// Interstitials wait for a countdown (remote "InterSaniye", 30 s by default) that starts with
// the application and restarts after every interstitial and every finished or skipped rewarded
// video. A rewarded request that cannot be served shows the no-ad notice and lets the screen
// press its button again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_placements.h"
#include "platform/component.h"

namespace eng {
enum class RewardResult;
}

class AdManager : public eng::Component {
    COMPONENT(AdManager)
public:
    AdManager();

    static inline eng::Ref<AdManager> Instance;

    // Makes sure the run has its ads manager: finds it by the tag "AdManager", or instantiates
    // `prefab` and keeps it across scene loads. Logs "AdManagerFound" or "AdManagerNotFound".
    static void EnsureExists(eng::World& world, const eng::GameObject* prefab);

    // Ad unit identifiers of the ads account (one each), from the service settings.
    std::vector<std::string> _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits;
    int reward = 0;             // rewarded placement code of the last request
    int intstitialReward = 0;   // interstitial code of the last request
    float adCounter = 0.0f;     // seconds until an interstitial may show; may go negative
    eng::Ref<eng::GameObject> bannerCanvasPrefab;  // scene: banner backdrop, made when banners are on
    bool canShowInterstital = false;  // adCounter < 0
    bool canShowAds = false;          // the ads service reported that it is initialised
    float reklamInterval = 0.0f;      // minimum seconds between interstitials
    int multipleGold = 5;             // multiplier of the coin placements
    std::function<void()> _openItemAction;    // completion of a shop item (placement 3)
    std::function<void()> _openWeaponAction;  // completion of a weapon card (placement 8)
    int fakeRateAdd = 0, fakeDamageAdd = 0;   // display bonuses paid with weapon rewards
    int playerWeaponLevel = 0;                // weapon count granted by placement 8

    void Awake() override;
    void Update() override;

    void CallRewarded(RewardedPlacement calledReward);
    void CallShopRewarded(std::function<void()> openItemAction);
    void CallWeaponRewarded(std::function<void()> openItemAction);
    void CallInterstital(InterstitialPlacement leaderboard);
    void CallBanner() {}
    eng::Routine WeaponCollectDelay();
    eng::Routine LeaderBoardOpen(float time);

    // Ads service callbacks.
    void RewardedAdResultCallback(eng::RewardResult result);
    void OnQuarroAdsSdkInitialized(const std::string& adUnitID);
    void OnQuarroAdsInterstitialShownEvent(const std::string& adUnitId);

private:
    void PayReward(RewardedPlacement code);
    void StartNoAdNotice();
    void LetWinClaimRetry();

    // The screen that asked for the interstitial of the last request: its follow-up on the
    // shown event belongs to that screen only, not to one a scene load brought in since.
    eng::RefBase interstitialScreen_;
    eng::Ref<eng::GameObject> testAdScreen_;
    int rewardedRequests_ = 0;  // rewarded videos asked for so far
    int answeredRequest_ = 0;   // the latest request whose result was handled
};
