// An ads service for the shop tests: every rewarded video is available and is answered with
// Finished on the next update, `answers` times (a service that repeats itself).
#pragma once

#include <functional>
#include <utility>

#include "platform/ads.h"

namespace shop_test {

using eng::AdsService;
using eng::AdUnits;
using eng::RewardResult;

// Answers every rewarded request with Finished, `answers` times (a service that repeats itself).
class RepeatingAds : public AdsService {
public:
    explicit RepeatingAds(int answers) : answers_(answers) {}
    void Initialize(const AdUnits&) override { initPending_ = true; }
    void LoadBanner() override {}
    void ShowBanner(bool) override {}
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedAvailable() const override { return true; }
    void ShowRewarded(std::function<void(RewardResult)> onResult) override { pending_ = std::move(onResult); }
    void Update(float) override {
        if (initPending_ && onInitialized) {
            initPending_ = false;
            onInitialized();
        }
        if (!pending_) return;
        auto answer = std::move(pending_);
        pending_ = nullptr;
        for (int i = 0; i < answers_; ++i) answer(RewardResult::Finished);
    }
    bool IsShowing() const override { return false; }

private:
    int answers_;
    bool initPending_ = false;
    std::function<void(RewardResult)> pending_;
};


}  // namespace shop_test
