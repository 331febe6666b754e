// The loading panel over the first level scene of a launch: a bar that fills in 3 seconds
// while the frame rate is measured (over its last 1.5 s), then the effects quality is chosen
// from the mean per-frame rate: low (level 6, no post-processing) at or below the remote
// "AndroidOptimizationFPS" (35), high (level 3, with the vignette) above. Later level scenes of
// the same run skip the panel and follow the quality already chosen. The soldier's red flashes
// follow the choice (_graphicSettings).
#pragma once

#include "platform/component.h"
#include "platform/routine.h"

namespace eng {
class Slider;
class Text;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::UI {

class LoadingPanel : public eng::Component {
    COMPONENT(LoadingPanel)
public:
    eng::Ref<Player::PlayerController> _playerController;
    int counter = 0;          // sum of the per-frame rates counted so far
    float timePassed = 0.0f;  // frames counted so far
    float averageFramRate = 0.0f;
    eng::Ref<eng::GameObject> loadingPanel;
    eng::Ref<eng::Slider> loadingbar;  // 0 to 100
    bool startCounting = false;
    eng::Ref<eng::Text> _text;  // not used
    int _fpsNeededForHigh = 35;

    static constexpr int kLowQuality = 6;
    static constexpr int kHighQuality = 3;
    static constexpr float kBarSeconds = 3.0f;
    static constexpr float kCountAfter = 1.5f;  // the bar's last 1.5 s are measured
    static constexpr float kHoldSeconds = 1.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    void getAverageFps();
    eng::Routine SetLoadingPanel();
    eng::Routine ChanceQuality();

private:
    void ApplyChosen(bool high);
};

}  // namespace Tolvane::UI
