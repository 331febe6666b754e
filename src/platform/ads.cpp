/*
 * Simulates full-screen and banner ads without a network, reads the services settings file and
 * holds the process-wide ads service. A show call either fills in the screen state or fails;
 * Update then counts the ad down and ends it, and a result reaches its callback at once from
 * Update or through a queue emptied on the next one. Close and Skip use that queue, so callbacks
 * stay inside Update. Initialize must be followed by an Update before a full-screen ad can show.
 * Settings loading fails softly: each problem is logged and its values stay empty.
 */
#include "platform/ads.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace eng {

std::optional<AdPolicy> ParseAdPolicy(std::string_view text) {
    std::string lower(text);
    // Lowers ASCII letters only, whatever the locale, so "Skip" and "SKIP" both match while
    // surrounding spaces do not.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "finish") return AdPolicy::Finish;
    if (lower == "skip") return AdPolicy::Skip;
    if (lower == "fail") return AdPolicy::Fail;
    if (lower == "unavailable") return AdPolicy::Unavailable;
    return std::nullopt;
}

// Passes the play time through SetPlaySeconds so that a negative or NaN value becomes 0 here too.
TestAdsProvider::TestAdsProvider(AdPolicy policy, float playSeconds) : policy_(policy), playSeconds_(0.0f) {
    SetPlaySeconds(playSeconds);
}

void TestAdsProvider::Initialize(const AdUnits& units) {
    ++counters_.initializeCalls;
    units_ = units;
    // Repeated calls still replace the units, but must not set initPending_ again, or
    // onInitialized would run twice.
    if (initialized_ || initPending_) {
        Log::Write("ads: already initialized; ad units updated");
        return;
    }
    initPending_ = true;
}

void TestAdsProvider::LoadBanner() {
    ++counters_.bannerLoads;
    bannerLoaded_ = true;
}

void TestAdsProvider::ShowBanner(bool visible) { bannerWanted_ = visible; }

// Under AdPolicy::Fail this still returns true, which lets game code exercise a show that fails
// after a positive check. The show methods therefore test for Fail themselves.
bool TestAdsProvider::IsInterstitialReady() const {
    return initialized_ && policy_ != AdPolicy::Unavailable && !IsShowing();
}

bool TestAdsProvider::IsRewardedAvailable() const { return IsInterstitialReady(); }

void TestAdsProvider::ShowInterstitial() {
    if (!IsInterstitialReady() || policy_ == AdPolicy::Fail) {
        ++counters_.interstitialsFailed;
        Log::Info("ads: interstitial not shown (",
                  !initialized_ ? "ads not initialized" : IsShowing() ? "another ad is showing" : "no ad available",
                  ")");
        return;
    }
    ++counters_.interstitialsShown;
    screen_ = AdScreenState{true, false, playSeconds_, false, false};
}

void TestAdsProvider::ShowRewarded(std::function<void(RewardResult)> onResult) {
    if (!IsRewardedAvailable() || policy_ == AdPolicy::Fail) {
        Log::Info("ads: rewarded ad not shown (",
                  !initialized_ ? "ads not initialized" : IsShowing() ? "another ad is showing" : "no ad available",
                  ")");
        // Queued rather than called here, because the caller must get control back before its
        // callback runs. It is marked rewarded so that Deliver counts the failure and calls
        // onResult.
        pending_.push_back({true, std::move(onResult), RewardResult::Failed});
        return;
    }
    ++counters_.rewardedShown;
    activeRewarded_ = std::move(onResult);
    screen_ = AdScreenState{true, true, playSeconds_, false, true};
}

bool TestAdsProvider::Close() {
    if (!screen_.visible || !screen_.closeVisible) return false;
    EndAd(RewardResult::Finished, false);
    return true;
}

bool TestAdsProvider::Skip() {
    if (!screen_.visible || !screen_.skipVisible) return false;
    EndAd(RewardResult::Skipped, false);
    return true;
}

void TestAdsProvider::EndAd(RewardResult result, bool deliverNow) {
    Pending p{screen_.rewarded, std::move(activeRewarded_), result};
    // A moved-from std::function has an unspecified value, so it is cleared to keep an old
    // callback from being held.
    activeRewarded_ = nullptr;
    screen_ = AdScreenState{};  // hidden before any callback, so the callback may show the next ad
    if (deliverNow) Deliver(p);
    else pending_.push_back(std::move(p));
}

// Counts a rewarded result when it is handed over, not when the ad ends, so after Close() the
// counter moves on the next Update. An empty callback is allowed and the result still counts.
void TestAdsProvider::Deliver(const Pending& p) {
    if (!p.rewarded) {
        if (onInterstitialShown) onInterstitialShown();
        return;
    }
    switch (p.result) {
        case RewardResult::Finished: ++counters_.rewardedFinished; break;
        case RewardResult::Skipped: ++counters_.rewardedSkipped; break;
        case RewardResult::Failed: ++counters_.rewardedFailed; break;
    }
    if (p.onResult) p.onResult(p.result);
}

void TestAdsProvider::Update(float unscaledDt) {
    // A negative, infinite or NaN step counts as 0: it neither lengthens the ad nor ends it, yet
    // queued results are still delivered.
    const float dt = unscaledDt > 0.0f && std::isfinite(unscaledDt) ? unscaledDt : 0.0f;
    if (initPending_) {
        initPending_ = false;
        // Set before the callback so that onInitialized can already show an ad.
        initialized_ = true;
        if (onInitialized) onInitialized();
    }
    // Results from the previous frame. Callbacks may queue new ones; those wait a frame.
    if (!pending_.empty()) {
        // Swapped out first because a callback may push to pending_, which would invalidate the
        // loop's iterators.
        std::vector<Pending> due;
        due.swap(pending_);
        for (const Pending& p : due) Deliver(p);
    }
    if (!screen_.visible || screen_.closeVisible) return;
    screen_.remaining -= dt;
    // With 0.5 s of play and steps of 0.2 the remainder goes 0.3, 0.1, -0.1, so the ad ends on the
    // third Update.
    if (screen_.remaining > 0.0f) return;
    screen_.remaining = 0.0f;
    if (interactive_) {
        // The player decides: the close button appears and skipping no longer makes sense.
        screen_.closeVisible = true;
        screen_.skipVisible = false;
        return;
    }
    // The policy is read when the ad ends, so SetPolicy during play still decides the result.
    EndAd(policy_ == AdPolicy::Skip ? RewardResult::Skipped : RewardResult::Finished, true);
}

// ---- settings ----

namespace {

// A missing key is normal and stays silent; a value of another type is logged. Either way `out`
// keeps what it had.
void ReadString(const nlohmann::json& section, const char* key, std::string& out, const std::string& where) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (it->is_string()) out = it->get<std::string>();
    else Log::Info("services: '", key, "' in ", where, " is not a string; ignored");
}

// The returned pointer refers into root, so root must outlive its use.
const nlohmann::json* Section(const nlohmann::json& root, const char* name, const std::string& path) {
    auto it = root.find(name);
    if (it != root.end() && it->is_object()) return &*it;
    Log::Info("services: '", path, "' has no '", name, "' object; its values are empty");
    return nullptr;
}

}  // namespace

ServiceSettings LoadServiceSettings(const std::string& path) {
    ServiceSettings out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Info("services: cannot read '", path, "'; no ad units or attribution tokens");
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off; bad text, an empty file included, gives a
    // discarded value that the next check catches.
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Info("services: '", path, "' is not a JSON object; no ad units or attribution tokens");
        return out;
    }
    if (const nlohmann::json* ads = Section(root, "ads", path)) {
        const std::string where = "'" + path + "' ads";
        ReadString(*ads, "banner", out.ads.banner, where);
        ReadString(*ads, "interstitial", out.ads.interstitial, where);
        ReadString(*ads, "rewarded", out.ads.rewarded, where);
    }
    if (const nlohmann::json* attribution = Section(root, "attribution", path)) {
        const std::string where = "'" + path + "' attribution";
        ReadString(*attribution, "appToken", out.attributionAppToken, where);
        auto events = attribution->find("events");
        if (events != attribution->end() && events->is_object()) {
            for (const auto& [name, token] : events->items()) {
                if (token.is_string()) out.attributionEvents[name] = token.get<std::string>();
                else Log::Info("services: attribution event '", name, "' in '", path, "' is not a string; ignored");
            }
        } else if (events != attribution->end()) {
            Log::Info("services: 'events' in '", path, "' attribution is not an object; ignored");
        }
    }
    return out;
}

AdUnits LoadAdUnits(const std::string& servicesJsonPath) { return LoadServiceSettings(servicesJsonPath).ads; }

namespace {
// A function-local static is built on first use, so Ads() works even from another file's static
// initialisation.
std::unique_ptr<AdsService>& CurrentAds() {
    static std::unique_ptr<AdsService> ads = std::make_unique<TestAdsProvider>();
    return ads;
}
}  // namespace

AdsService& Ads() { return *CurrentAds(); }

// The old service is destroyed here, so references obtained earlier from Ads() must not be used
// afterwards.
void SetAds(std::unique_ptr<AdsService> ads) {
    CurrentAds() = ads ? std::move(ads) : std::make_unique<TestAdsProvider>();
}

}  // namespace eng
