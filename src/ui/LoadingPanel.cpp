/*
 * Measures the frame rate behind a filling bar on the first run through Start, then picks the
 * quality level and hides the panel. SetLoadingPanel runs the bar and switches counting on
 * partway, Update gathers the samples, and the bar's completion starts ChanceQuality, which
 * decides and disables the component. A flag in the progress store makes later scenes skip all
 * this and only reapply the choice, until OnApplicationQuit clears it.
 */
#include "ui/LoadingPanel.h"

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"

namespace Tolvane::UI {

REFLECT(LoadingPanel, "LoadingPanel") {
    REFLECT_FIELDS(counter, timePassed, averageFramRate, loadingPanel, loadingbar, startCounting, _text);
    REFLECT_METHODS(getAverageFps);
}

void LoadingPanel::Awake() {
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
    _fpsNeededForHigh = eng::Remote().GetInt(Tuning::AndroidOptimizationFPS, 35);
}

void LoadingPanel::Start() {
    eng::ProgressStore& store = eng::Prefs();
    if (store.GetInt(Keys::Loading, 0) != 0) {
        // A level was already shown in this run: follow the quality chosen then.
        ApplyChosen(eng::QualitySettings::GetQualityLevel() != kLowQuality);
        if (eng::GameObject* panel = loadingPanel.get()) panel->SetActive(false);
        return;
    }
    store.SetInt(Keys::Loading, 1);
    if (eng::GameObject* panel = loadingPanel.get()) panel->SetActive(true);
    StartRoutine(SetLoadingPanel());
}

// The soldier's flashes and the camera's post-processing, for the low or the high setting.
void LoadingPanel::ApplyChosen(bool high) {
    Player::PlayerController* player = _playerController.get();
    if (high) {
        if (player) {
            player->_graphicSettings = Player::GraphicSettings::_high;
            player->StartPostProcess();
        }
    } else {
        if (player) player->_graphicSettings = Player::GraphicSettings::_low;
        if (eng::Camera* cam = eng::Camera::main())
            if (auto* follow = cam->GetComponent<PlayerCamera::CameraController>()) follow->StopPostProcess();
    }
}

void LoadingPanel::Update() {
    if (!startCounting) return;
    const float dt = eng::Time::unscaledDeltaTime;
    if (dt <= 0.0f) return;  // a frame without time has no rate
    timePassed += 1.0f;
    // Each rate is cut to a whole number before it is added, and every frame weighs the same
    // whatever its length. Frames of 10 ms and 30 ms add 100 and 33, a mean of 66.5, although two
    // frames in 40 ms is 50 per second.
    counter += static_cast<int>(1.0f / dt);
}

void LoadingPanel::getAverageFps() { averageFramRate = timePassed > 0.0f ? counter / timePassed : 0.0f; }

eng::Routine LoadingPanel::SetLoadingPanel() {
    co_await eng::NextFrame();
    if (eng::Slider* bar = loadingbar.get()) {
        eng::Tweens::To(
            this, [bar] { return bar->value; }, [bar](float v) { bar->SetValue(v); }, 100.0f, kBarSeconds)
            .SetEase(eng::Ease::Linear)
            .OnComplete([this] {
                StartRoutine(ChanceQuality());
                getAverageFps();
                eng::Log::Write("bitti");
            });
    } else {
        StartRoutine(ChanceQuality());  // no bar to fill: choose at once
    }
    // The tween is already running during this wait, so counting covers only the rest of the bar
    // and leaves out the frames just after the scene starts.
    co_await eng::WaitForSeconds(kCountAfter);
    startCounting = true;
}

eng::Routine LoadingPanel::ChanceQuality() {
    getAverageFps();
    // With no frames counted the average is 0, so the no-bar path ends up low for any threshold of
    // 0 or more.
    const bool high = averageFramRate > static_cast<float>(_fpsNeededForHigh);
    if (high) {
        eng::QualitySettings::SetQualityLevel(kHighQuality);
        ApplyChosen(true);
        eng::Log::Write("High");
    } else {
        eng::QualitySettings::SetQualityLevel(kLowQuality);
        eng::Log::Write("Low");
        ApplyChosen(false);
    }
    startCounting = false;
    co_await eng::WaitForSeconds(kHoldSeconds);
    // The panel is looked up again after the wait, since it may have gone in the meantime.
    if (eng::GameObject* panel = loadingPanel.get()) panel->SetActive(false);
    SetEnabled(false);
}

void LoadingPanel::OnApplicationQuit() { eng::Prefs().SetInt(Keys::Loading, 0); }

}  // namespace Tolvane::UI
