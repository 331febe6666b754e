// The screen of the built-in test ads (desktop and headless builds). It mirrors what the test
// ads provider is showing: a full-screen panel while an ad plays, with the seconds left, then a
// close button once the ad has played (the provider waits for it when it is interactive), and a
// skip button while a rewarded video still plays. The ads layer creates it once for the whole
// run; without the test provider it stays hidden.
#pragma once

#include "platform/component.h"

namespace eng {
class Image;
class Text;
}

class TestAdScreen : public eng::Component {
    COMPONENT(TestAdScreen)
public:
    eng::Ref<eng::GameObject> _panel;         // the full-screen panel
    eng::Ref<eng::Text> _titleText;           // what kind of ad plays
    eng::Ref<eng::Text> _countdownText;       // seconds left, then a thank-you
    eng::Ref<eng::GameObject> _closeButton;   // calls CloseAd
    eng::Ref<eng::GameObject> _skipButton;    // calls SkipAd
    eng::Ref<eng::Image> _playImage;          // shows the game's ad icon
    eng::Ref<eng::Image> _progressImage;      // filled as the ad plays

    void Awake() override;
    void Update() override;

    // Button handlers.
    void CloseAd();
    void SkipAd();

private:
    void Refresh();
    int shownSeconds_ = -1;
    int shownState_ = -1;
    float playTime_ = 0.0f;  // seconds the ad on screen plays in all
};
