// Ads: the interface game code uses for banner, interstitial and rewarded ads, a built-in test
// provider for desktop and headless runs, and the loader for the services settings file.
//
// - Callbacks (onInitialized, onInterstitialShown, the rewarded result) only ever run inside
//   Update(), which the frame loop calls once per frame with unscaled time. A Show* call never
//   calls back before it returns, so game code may change its state after calling it.
// - Only one full-screen ad shows at a time.
// - onInterstitialShown runs when a shown interstitial has closed. An interstitial that fails to
//   show calls nothing back; check IsInterstitialReady() first.
// - A rewarded show always ends in exactly one result callback: Failed when nothing could be
//   shown, Skipped when the player left early, Finished when the reward is earned.
//
// TestAdsProvider plays an ad for playSeconds of unscaled time (0.5 s by default), then ends it
// according to its AdPolicy. With SetInteractive(true) (a window UI draws screen() and the
// player presses buttons) an ad that has played waits for Close(); Skip() ends a rewarded ad
// early. Headless runs leave it non-interactive.
//
// Ads() is the process-wide service; it starts as a TestAdsProvider with AdPolicy::Finish and is
// replaced by the app through SetAds (which takes ownership).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AdUnits {
    std::string banner, interstitial, rewarded;
};

enum class RewardResult { Failed, Skipped, Finished };

class AdsService {
public:
    virtual ~AdsService() = default;

    virtual void Initialize(const AdUnits& units) = 0;  // onInitialized runs on a later Update
    virtual void LoadBanner() = 0;
    virtual void ShowBanner(bool visible) = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedAvailable() const = 0;
    virtual void ShowRewarded(std::function<void(RewardResult)> onResult) = 0;
    virtual void Update(float unscaledDt) = 0;
    virtual bool IsShowing() const = 0;  // a full-screen ad is on screen

    std::function<void()> onInitialized;
    std::function<void()> onInterstitialShown;
};

// How the test provider's full-screen ads end.
enum class AdPolicy {
    Finish,      // play, then close (rewarded: Finished)
    Skip,        // play, then the player leaves (rewarded: Skipped)
    Fail,        // ads look ready but fail to show (rewarded: Failed next frame)
    Unavailable, // nothing is ever ready (rewarded: Failed next frame)
};
// "finish" | "skip" | "fail" | "unavailable", any letter case.
std::optional<AdPolicy> ParseAdPolicy(std::string_view text);

// What an on-screen renderer draws for the ad that is showing.
struct AdScreenState {
    bool visible = false;
    bool rewarded = false;
    float remaining = 0.0f;     // seconds of play left
    bool closeVisible = false;  // the ad has played; Close() ends it
    bool skipVisible = false;   // a rewarded ad still playing; Skip() leaves it without reward
};

struct AdCounters {
    int initializeCalls = 0;
    int bannerLoads = 0;
    int interstitialsShown = 0;
    int interstitialsFailed = 0;  // show attempts that showed nothing
    int rewardedShown = 0;
    int rewardedFinished = 0;
    int rewardedSkipped = 0;
    int rewardedFailed = 0;
};

class TestAdsProvider : public AdsService {
public:
    explicit TestAdsProvider(AdPolicy policy = AdPolicy::Finish, float playSeconds = 0.5f);

    void Initialize(const AdUnits& units) override;
    void LoadBanner() override;
    void ShowBanner(bool visible) override;
    bool IsInterstitialReady() const override;
    void ShowInterstitial() override;
    bool IsRewardedAvailable() const override;
    void ShowRewarded(std::function<void(RewardResult)> onResult) override;
    void Update(float unscaledDt) override;
    bool IsShowing() const override { return screen_.visible; }

    void SetPolicy(AdPolicy policy) { policy_ = policy; }
    AdPolicy policy() const { return policy_; }
    void SetPlaySeconds(float seconds) { playSeconds_ = seconds > 0.0f ? seconds : 0.0f; }
    void SetInteractive(bool interactive) { interactive_ = interactive; }

    // Window UI: the buttons on the ad screen. They return false when the button is not shown.
    bool Close();
    bool Skip();

    const AdScreenState& screen() const { return screen_; }
    const AdCounters& counters() const { return counters_; }
    const AdUnits& units() const { return units_; }
    bool initialized() const { return initialized_; }
    bool bannerVisible() const { return bannerLoaded_ && bannerWanted_; }

private:
    struct Pending {
        bool rewarded = false;  // false: an interstitial closed
        std::function<void(RewardResult)> onResult;
        RewardResult result = RewardResult::Failed;
    };
    // Hides the ad screen and reports the result, at once (inside Update) or on the next Update.
    void EndAd(RewardResult result, bool deliverNow);
    void Deliver(const Pending& p);

    AdPolicy policy_;
    float playSeconds_;
    bool interactive_ = false;
    bool initPending_ = false, initialized_ = false;
    bool bannerLoaded_ = false, bannerWanted_ = false;
    AdUnits units_;
    AdScreenState screen_;
    std::function<void(RewardResult)> activeRewarded_;
    std::vector<Pending> pending_;  // results delivered on the next Update
    AdCounters counters_;
};

// The services settings file (assets-style JSON):
//   {"ads": {"banner": "...", "interstitial": "...", "rewarded": "..."},
//    "attribution": {"appToken": "...", "events": {"name": "token", ...}}}
// A missing or unreadable file, or a field of the wrong type, logs a line and leaves the
// affected values empty.
struct ServiceSettings {
    AdUnits ads;
    std::string attributionAppToken;
    std::map<std::string, std::string> attributionEvents;  // event name -> event token
};
ServiceSettings LoadServiceSettings(const std::string& path);
AdUnits LoadAdUnits(const std::string& servicesJsonPath);

AdsService& Ads();
void SetAds(std::unique_ptr<AdsService> ads);  // nullptr restores a fresh default test provider

}  // namespace eng
