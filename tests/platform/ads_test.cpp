/*
 * Steps a TestAdsProvider through simulated frames and checks when results, screen state and
 * counters change. Initialize, the Show calls, Skip and Close only start something; the outcome
 * reaches the callbacks during a later Update, so the tests pump frames and look at what the
 * callbacks recorded. The remaining tests parse policy names, load unit ids and attribution events
 * from a JSON file, and swap the global provider. Log quieting and the global provider are
 * process-wide, so what a test changes there outlives it unless it is put back.
 */
#include "platform/ads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace fs = std::filesystem;
using eng::AdPolicy;
using eng::Log;
using eng::RewardResult;
using eng::TestAdsProvider;

namespace {

constexpr float kFrame = 0.125f;  // exact in binary, so 0.5 s is exactly four frames

// A provider that has finished initializing, with recorded callbacks.
struct AdsFixture : ::testing::Test {
    // Initialization completes inside Update, so without the one frame pumped here the ASSERT
    // would fail and the test body would not run.
    void SetUp() override {
        Log::SetQuiet(true);
        ads.onInterstitialShown = [this] { ++interstitialCallbacks; };
        ads.Initialize({"banner-id", "inter-id", "reward-id"});
        ads.Update(kFrame);
        ASSERT_TRUE(ads.initialized());
    }
    void TearDown() override { Log::SetQuiet(false); }
    // The callback captures the fixture and appends to the shared results vector. Several ads can
    // therefore record into it, and its order is the order in which their results arrived.
    std::function<void(RewardResult)> Record() {
        return [this](RewardResult r) { results.push_back(r); };
    }
    // Runs frames until a result arrives (or a limit); returns how many frames it took.
    int FramesUntil(const std::function<bool()>& done, int limit = 40) {
        // Update runs before the check, so the count starts at 1 and a condition that already
        // holds still costs one frame. -1 means the limit ran out; a limit of 8 covers 1 s, twice
        // the length of an ad.
        for (int frame = 1; frame <= limit; ++frame) {
            ads.Update(kFrame);
            if (done()) return frame;
        }
        return -1;
    }

    TestAdsProvider ads;
    std::vector<RewardResult> results;
    int interstitialCallbacks = 0;
};

TEST_F(AdsFixture, HeadlessAdsEndPerPolicy) {
    struct Case {
        AdPolicy policy;
        bool available;
        RewardResult result;
        int rewardedFrames;      // frames until the result arrives
        bool interstitialShows;  // onInterstitialShown after four frames
    };
    // A played ad lasts 0.5 s, which is four frames of 0.125 s. Fail and Unavailable both answer
    // on the first frame; they differ in whether an ad is offered beforehand.
    const Case cases[] = {
        {AdPolicy::Finish, true, RewardResult::Finished, 4, true},
        {AdPolicy::Skip, true, RewardResult::Skipped, 4, true},
        {AdPolicy::Fail, true, RewardResult::Failed, 1, false},
        {AdPolicy::Unavailable, false, RewardResult::Failed, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        // One provider serves the whole table, so the recorded results are cleared per case while
        // its counters keep adding up.
        ads.SetPolicy(c.policy);
        results.clear();
        interstitialCallbacks = 0;
        EXPECT_EQ(ads.IsRewardedAvailable(), c.available);
        EXPECT_EQ(ads.IsInterstitialReady(), c.available);

        ads.ShowRewarded(Record());
        EXPECT_TRUE(results.empty()) << "no callback inside ShowRewarded";
        // An ad that is going to fail is not on screen even while its result is still pending.
        EXPECT_EQ(ads.IsShowing(), c.rewardedFrames > 1);
        EXPECT_EQ(FramesUntil([&] { return !results.empty(); }), c.rewardedFrames);
        EXPECT_EQ(results, std::vector<RewardResult>{c.result});
        EXPECT_FALSE(ads.IsShowing());
        EXPECT_EQ(FramesUntil([&] { return results.size() > 1; }, 8), -1) << "exactly one result";

        ads.ShowInterstitial();
        EXPECT_EQ(interstitialCallbacks, 0);
        // -1 is the expected value where the interstitial fails: the shown callback stays silent
        // for all eight frames.
        EXPECT_EQ(FramesUntil([&] { return interstitialCallbacks > 0; }, 8), c.interstitialShows ? 4 : -1);
    }
    // Totals over the four cases: Finish and Skip each show one ad of both kinds, Fail and
    // Unavailable each fail one of both kinds.
    const auto& n = ads.counters();
    EXPECT_EQ(n.rewardedShown, 2);
    EXPECT_EQ(n.rewardedFinished, 1);
    EXPECT_EQ(n.rewardedSkipped, 1);
    EXPECT_EQ(n.rewardedFailed, 2);
    EXPECT_EQ(n.interstitialsShown, 2);
    EXPECT_EQ(n.interstitialsFailed, 2);
}

TEST_F(AdsFixture, OneAdAtATime) {
    ads.ShowRewarded(Record());
    ads.ShowRewarded(Record());  // while the first plays: fails, the first goes on
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.ShowInterstitial();
    // This single frame delivers the refusal of the second request and also plays the first of the
    // running ad's four frames, which is why three remain below.
    ads.Update(kFrame);
    EXPECT_EQ(results, std::vector<RewardResult>{RewardResult::Failed});
    EXPECT_TRUE(ads.IsShowing());
    EXPECT_EQ(FramesUntil([&] { return results.size() == 2; }), 3);
    EXPECT_EQ(results.back(), RewardResult::Finished);
    EXPECT_EQ(ads.counters().interstitialsFailed, 1);
}

// The callback calls ShowRewarded from inside Update. The provider must have let go of the
// finished ad before it reports, or the nested request would be refused as a second ad. The new ad
// then plays its full four frames.
TEST_F(AdsFixture, ResultCallbackMayShowTheNextAd) {
    std::vector<RewardResult> second;
    ads.ShowRewarded([&](RewardResult r) {
        results.push_back(r);
        ads.ShowRewarded([&](RewardResult r2) { second.push_back(r2); });
    });
    EXPECT_EQ(FramesUntil([&] { return !results.empty(); }), 4);
    EXPECT_TRUE(ads.IsShowing()) << "the ad shown from the callback is on screen";
    EXPECT_EQ(FramesUntil([&] { return !second.empty(); }), 4);
    EXPECT_EQ(second, std::vector<RewardResult>{RewardResult::Finished});
    EXPECT_EQ(ads.counters().rewardedShown, 2);
}

TEST(AdsTest, NothingIsReadyBeforeInitializationCompletes) {
    Log::SetQuiet(true);
    TestAdsProvider ads;
    int initialized = 0;
    ads.onInitialized = [&] { ++initialized; };
    std::vector<RewardResult> results;
    // A request made before Initialize is not lost: its callback has received Failed by the time
    // the first Update returns.
    ads.ShowRewarded([&](RewardResult r) { results.push_back(r); });
    ads.Initialize({});
    EXPECT_EQ(initialized, 0) << "completion arrives on the frame loop";
    EXPECT_FALSE(ads.IsRewardedAvailable());
    // A zero time step is enough, so completion depends on Update being called and not on time
    // passing.
    ads.Update(0.0f);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(results, std::vector<RewardResult>{RewardResult::Failed});
    EXPECT_TRUE(ads.IsRewardedAvailable());
    // Initializing again must not announce completion a second time.
    ads.Initialize({});
    ads.Update(0.0f);
    EXPECT_EQ(initialized, 1);
    Log::SetQuiet(false);
}

TEST_F(AdsFixture, InteractiveAdWaitsForThePlayer) {
    ads.SetInteractive(true);
    ads.ShowRewarded(Record());
    ads.Update(kFrame);
    // A copy of the screen state at this moment; it has to be fetched again after an Update to see
    // changes.
    auto s = ads.screen();
    EXPECT_TRUE(s.visible && s.rewarded && s.skipVisible && !s.closeVisible);
    EXPECT_FLOAT_EQ(s.remaining, 0.5f - kFrame);
    EXPECT_FALSE(ads.Close()) << "no close button while playing";

    // Only 0.375 s is left, so this step overshoots. The remaining time must stop at zero and not
    // go negative.
    ads.Update(1.0f);
    s = ads.screen();
    EXPECT_TRUE(s.visible && s.closeVisible && !s.skipVisible);
    EXPECT_EQ(s.remaining, 0.0f);
    ads.Update(5.0f);
    EXPECT_TRUE(results.empty()) << "a played ad waits for Close";
    EXPECT_FALSE(ads.Skip());
    EXPECT_TRUE(ads.Close());
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_TRUE(results.empty()) << "the result arrives on the next Update, not inside Close";
    ads.Update(kFrame);
    EXPECT_EQ(results, std::vector<RewardResult>{RewardResult::Finished});

    // Skipping while the ad plays also defers its result to the next Update.
    ads.ShowRewarded(Record());
    ads.Update(kFrame);
    EXPECT_TRUE(ads.Skip());
    ads.Update(kFrame);
    EXPECT_EQ(results.back(), RewardResult::Skipped);

    // Interstitials offer no skip, even in interactive mode, and report as shown only on the
    // Update after Close.
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.screen().skipVisible);
    EXPECT_FALSE(ads.Skip());
    ads.Update(1.0f);
    EXPECT_TRUE(ads.Close());
    EXPECT_EQ(interstitialCallbacks, 0);
    ads.Update(kFrame);
    EXPECT_EQ(interstitialCallbacks, 1);
}

// An upper-case first letter is accepted, but the whole word must match: both the longer
// "finished" and the shortened "fai" give no policy.
TEST(AdsTest, ParseAdPolicy) {
    const std::pair<const char*, std::optional<AdPolicy>> cases[] = {
        {"finish", AdPolicy::Finish}, {"skip", AdPolicy::Skip},   {"fail", AdPolicy::Fail},
        {"unavailable", AdPolicy::Unavailable}, {"Finish", AdPolicy::Finish}, {"", std::nullopt},
        {"finished", std::nullopt}, {"fai", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(eng::ParseAdPolicy(text), want) << text;
}

class ServiceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from sharing one file.
        path_ = (fs::temp_directory_path() / ("services_" + std::to_string(getpid()) + ".json")).string();
    }
    void TearDown() override { fs::remove(path_); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // loader opens it.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::trunc) << text; }
    std::string path_;
};

TEST_F(ServiceSettingsTest, ReadsUnitsTokenAndEvents) {
    // The unknown key "extra" must pass without a log line.
    Write(R"({"ads": {"banner": "b1", "interstitial": "i1", "rewarded": "r1", "extra": 3},
              "attribution": {"appToken": "abc123def456", "events": {"level_5": "x1y2z3", "buy": "q9w8e7"}}})");
    Log::BeginCapture();
    auto s = eng::LoadServiceSettings(path_);
    EXPECT_TRUE(Log::EndCapture().empty());
    EXPECT_EQ(s.ads.banner, "b1");
    EXPECT_EQ(s.ads.interstitial, "i1");
    EXPECT_EQ(s.ads.rewarded, "r1");
    EXPECT_EQ(s.attributionAppToken, "abc123def456");
    EXPECT_EQ(s.attributionEvents, (std::map<std::string, std::string>{{"buy", "q9w8e7"}, {"level_5", "x1y2z3"}}));
    EXPECT_EQ(eng::LoadAdUnits(path_).rewarded, "r1");
}

TEST_F(ServiceSettingsTest, BadFilesAndFieldsLogAndLeaveValuesEmpty) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        bool bannerSet;
        size_t events;
    };
    // One bad field does not discard its neighbours: with the wrong types, the numeric banner
    // stays empty and event "a" is dropped, but "b" is kept, giving one event. A missing
    // attribution section is logged too, although the banner loads.
    const Case cases[] = {
        {"missing file", nullptr, false, 0},
        {"not JSON", "{\"ads\": ", false, 0},
        {"not an object", "[1]", false, 0},
        {"wrong field types", R"({"ads": {"banner": 5, "rewarded": "r"}, "attribution": {"events": {"a": 1, "b": "t"}}})", false, 1},
        {"no attribution section", R"({"ads": {"banner": "b"}})", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path_);
        if (c.content) Write(c.content);
        Log::BeginCapture();
        auto s = eng::LoadServiceSettings(path_);
        EXPECT_FALSE(Log::EndCapture().empty());
        EXPECT_EQ(!s.ads.banner.empty(), c.bannerSet);
        EXPECT_EQ(s.attributionEvents.size(), c.events);
        EXPECT_TRUE(s.attributionAppToken.empty());
    }
}

TEST(AdsTest, GlobalServiceCanBeReplaced) {
    auto mine = std::make_unique<TestAdsProvider>(AdPolicy::Unavailable);
    auto* raw = mine.get();
    eng::SetAds(std::move(mine));
    EXPECT_EQ(&eng::Ads(), raw);
    // Null does not leave the service empty: Ads() then returns a TestAdsProvider again.
    eng::SetAds(nullptr);
    EXPECT_NE(&eng::Ads(), raw);
    EXPECT_NE(dynamic_cast<TestAdsProvider*>(&eng::Ads()), nullptr);
}

}  // namespace
