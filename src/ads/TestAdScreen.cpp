/*
 * Polls the test ads provider every frame and shows its state on the ad panel. Awake, Update and
 * both button handlers end in Refresh, which compares the state number and whole seconds with
 * those last shown and leaves texts and buttons alone when neither changed. The handlers only tell
 * the provider; the screen follows what it then reports.
 */
#include "ads/TestAdScreen.h"

#include <cmath>
#include <cstdio>

#include "ads/AdwardBuyRemote.h"
#include "boot/sound_names.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/sprites.h"
#include "platform/ui.h"

using namespace eng;

REFLECT(TestAdScreen, "TestAdScreen") {
    REFLECT_FIELDS(_panel, _titleText, _countdownText, _closeButton, _skipButton, _playImage, _progressImage);
    REFLECT_METHODS(CloseAd, SkipAd);
}

namespace {

// Null when the running ads service is not the test one, so callers check it.
TestAdsProvider* Provider() { return dynamic_cast<TestAdsProvider*>(&Ads()); }

void Show(const Ref<GameObject>& o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

// What the screen shows, as one number: hidden, playing (interstitial or rewarded) or waiting
// for the close button.
int StateOf(const AdScreenState& s) {
    if (!s.visible) return 0;
    if (s.closeVisible) return 3;
    return s.rewarded ? 2 : 1;
}

}  // namespace

void TestAdScreen::Awake() {
    AdwardBuyRemote::RegisterIcons();
    if (_playImage) _playImage->sprite = Sprites::Get("AdIcon1");
    Refresh();
}

void TestAdScreen::Update() { Refresh(); }

void TestAdScreen::Refresh() {
    TestAdsProvider* ads = Provider();
    const AdScreenState hidden;
    const AdScreenState& s = ads ? ads->screen() : hidden;
    const int state = StateOf(s);
    // Rounded up: 4.2 seconds left reads 5, and 0 comes only when no time remains.
    const int seconds = s.visible && !s.closeVisible ? static_cast<int>(std::ceil(s.remaining)) : 0;
    // shownState_ starts at -1, so the first Refresh plays no jingle.
    if (shownState_ == 0 && state != 0) Sound::Play(Tolvane::Sounds::AdJingle);
    // The time left when the ad is first seen playing stands for its full length.
    if (state != shownState_ && s.visible && !s.closeVisible) playTime_ = s.remaining;
    // Comes before the early return so the bar moves between whole seconds; 5 of 20 left fills
    // 0.75.
    if (_progressImage && s.visible)
        _progressImage->SetFillAmount(playTime_ > 0.0f ? 1.0f - s.remaining / playTime_ : 1.0f);
    if (state == shownState_ && seconds == shownSeconds_) return;

    Show(_panel, s.visible);
    Show(_closeButton, s.visible && s.closeVisible);
    Show(_skipButton, s.visible && s.skipVisible);
    if (s.visible) {
        // Short texts: they fit the strings' own buffers, so a countdown allocates nothing.
        if (_titleText && state != shownState_) _titleText->SetText(s.rewarded ? "REWARDED VIDEO" : "AD");
        if (_countdownText) {
            if (s.closeVisible) {
                _countdownText->SetText(s.rewarded ? "Reward earned!" : "Thanks for watching");
            } else {
                char buf[32];
                std::snprintf(buf, sizeof buf, "Ad ends in %d", seconds);
                _countdownText->SetText(buf);
            }
        }
    }
    shownState_ = state;
    shownSeconds_ = seconds;
}

void TestAdScreen::CloseAd() {
    if (TestAdsProvider* ads = Provider()) ads->Close();
    Refresh();
}

void TestAdScreen::SkipAd() {
    if (TestAdsProvider* ads = Provider()) ads->Skip();
    Refresh();
}
