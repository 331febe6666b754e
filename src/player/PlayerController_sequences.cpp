// How the soldier's run ends and how a hit shows. A hit flashes the screen edges red (the
// post-processing vignette on high quality, the flat fakePost overlay on low); a cylinder ahead
// darkens them for a moment. Losing the last weapon step, reaching the finish too weak, running
// into a wall or cylinder, or being overrun in the final stage ends the level in the fail
// sequence; the end of the final stage ends it in the win sequence; the video stop ends it in
// the melt of the gun. Each ending stops the soldier, reports itself and, after its delay, asks
// the screen flow for the win or fail screen. `gameOn` false is the guard against a second
// ending.
#include <algorithm>
#include <string>

#include "boot/progress_keys.h"
#include "final/FinalManager.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

// The fields the level content sets for these sequences, added to the soldier's reflection.
REFLECT_MORE(PlayerController) {
    REFLECT_FIELDS(_oldfearColor, _bombParticle, _confetiArray, _feverHand, _scarWeapon, _scarMeshArray);
    REFLECT_METHODS(ScreenRedFlash);
}

namespace {

constexpr float kFlashIntensity = 0.25f;
constexpr float kFlashIn = 0.2f;
constexpr float kFlashHold = 0.2f;
constexpr float kFlashOut = 0.1f;
constexpr float kLowFlashTime = 0.2f;

constexpr float kDarkenIn = 0.3f;
constexpr float kDarkenHold = 0.75f;
constexpr float kDarkenOut = 0.15f;

constexpr float kFailDelay = 1.75f;

constexpr float kWinFirstWait = 0.3f;
constexpr float kConfettiGap = 0.1f;
constexpr float kWinLastWait = 1.2f;

constexpr float kMeltStep = 10.0f;     // blend-shape weight added per frame
constexpr float kMeltEnd = 800.0f;     // weight at which a melt ends
constexpr int kMeltStepsPerShrink = 5;  // every fifth step (over all melts) the gun shrinks
constexpr float kMeltShrink = 0.0125f;

Tween VignetteTo(PostProcessVolume* v, float to, float duration) {
    return Tweens::To(
               v, [v] { return v->vignetteIntensity; }, [v](float x) { v->vignetteIntensity = x; }, to, duration)
        .SetEase(Ease::Linear);
}

void Hide(const Ref<GameObject>& o) {
    if (o) o->SetActive(false);
}

int CurrentLevel() { return Prefs().GetInt(Keys::Level, 1); }

}  // namespace

// ---- hits ----

void PlayerController::ScreenRedFlash() {
    if (_graphicSettings == GraphicSettings::_high) {
        PostProcessVolume* v = _postVignette.get();
        if (!v) return;
        Sequence s = Tweens::NewSequence();
        s.SetTarget(v);
        s.Append(VignetteTo(v, kFlashIntensity, kFlashIn));
        s.AppendInterval(kFlashHold);
        s.Append(VignetteTo(v, 0.0f, kFlashOut));
        return;
    }
    if (!fakePost) return;
    fakePost->SetActive(true);
    if (auto* image = fakePost->GetComponent<Image>()) image->color = _oldfearColor;
    StartRoutine(stopRedFlash(kLowFlashTime));
}

Routine PlayerController::stopRedFlash(float time) {
    co_await WaitForSeconds(time);
    Hide(fakePost);
}

Routine PlayerController::ScreenRedPauseable(bool active) {
    if (_graphicSettings == GraphicSettings::_high) {
        co_await NextFrame();
        if (active) {
            if (PostProcessVolume* v = _postVignette.get()) VignetteTo(v, kFlashIntensity, kDarkenIn);
            co_await WaitForSeconds(kDarkenHold);
        }
        if (PostProcessVolume* v = _postVignette.get()) VignetteTo(v, 0.0f, kDarkenOut);
        co_return;
    }
    if (!active) {
        Hide(fakePost);
        co_return;
    }
    if (fakePost) {
        fakePost->SetActive(true);
        if (auto* image = fakePost->GetComponent<Image>()) image->color = _oldfearColor;
    }
    co_await WaitForSeconds(kDarkenHold);
    Hide(fakePost);
}

// ---- fails ----

void PlayerController::HardFail() {
    if (_bombParticle) _bombParticle->Play();
    if (finalFail) {
        Log::Write("finalde fail");
        AnalyticsService().Event("level_fail_in_final", CurrentLevel());
    } else {
        failInGame = true;
        Log::Write("gamede fail");
        AnalyticsService().Event("level_fail_in_game", CurrentLevel());
    }
    CloseAllWeapon();
    if (_hand) _hand->gameObject()->SetActive(false);
    Hide(_laser);
    StartRoutine(FailGameEvent());
}

Routine PlayerController::FailGameEvent() {
    AnalyticsService().Event(std::to_string(levelDownCount) + "_level_down_count_on_fail", CurrentLevel());
    if (!gameOn) co_return;  // a fail or a win is already under way

    Haptics::Get().Play(HapticType::Failure);
    _isDead = true;
    Log::Write("fail event calisiyor");
    gameOn = false;
    run = false;
    Hide(_laser);
    if (_anim) _anim->SetBool("Run", false);
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    if (feverModeSniperScope) stopFever();

    co_await WaitForSeconds(kFailDelay);

    Log::Write("DelayIn");
    Manager::UIManager* ui = Manager::UIManager::Instance.get();
    if (!ui) co_return;
    if (finalFail) {
        ui->_failInGame = true;
        ui->normalFail = false;
    } else {
        ui->normalFail = true;
    }
    ui->OpenFailUI();
}

void PlayerController::NewFinishEvent() {
    if (WeaponLevel <= 0 && WeaponItemLevel < 2) {
        // Too weak for the final stage.
        if (_anim) _anim->SetBool("Run", false);
        StartRoutine(FailGameEvent());
        return;
    }
    final = true;
    if (_finalManager) {
        if (auto* manager = _finalManager->GetComponent<Final::FinalManager>()) manager->AdjustFireableTarget();
    }
    Log::Write("FireableTarget");
}

// ---- win ----

Routine PlayerController::FinalWinAction() {
    Haptics::Get().Play(HapticType::Success);
    if (_whichFinal == 0) {
        Log::Write("FinalWinAction");
        StartRoutine(ElevatorRun(false));
    }
    if (fearOn) {
        StopRoutine(feverRoutine);
        StartRoutine(FeverModeStopManuel(WeaponLevel - 3));
    }
    if (_anim) _anim->SetBool("Run", false);

    co_await WaitForSeconds(kWinFirstWait);
    fireable = false;
    _finalSwipe = true;

    for (size_t i = 0; i < _confetiArray.size(); ++i) {
        if (ParticleSystem* confetti = _confetiArray[i].get()) confetti->Play();
        co_await WaitForSeconds(kConfettiGap);
    }

    if (feverModeSniperScope) stopFever();
    co_await WaitForSeconds(kWinLastWait);

    AnalyticsService().Event(std::to_string(levelUpCount) + "_level_up_count_on_win", CurrentLevel());
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenWinUI();
}

// ---- video stop ----

Routine PlayerController::DelayForVideo() {
    if (_bombParticle) _bombParticle->Play();
    co_await NextFrame();

    if (_anim) _anim->SetBool("Run", false);
    for (const auto& part : _scarMeshArray)
        if (part) StartRoutine(ScarLose(part, 0.0f));
    if (_hand) _hand->gameObject()->SetActive(false);
    Hide(_feverHand);
    Hide(_laser);
    CloseAllWeapon();
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenFailUI();
}

Routine PlayerController::ScarLose(Ref<SkinnedMeshRenderer> renderer, float weight) {
    // One step a frame. The renderer keeps blend-shape weights within 0..100, so the end is
    // tested on the weight this melt set, not on the one read back: the gun goes on shrinking
    // after the shape is fully melted, and the melt ends once its own count reaches the end.
    for (;;) {
        co_await NextFrame();
        weight += kMeltStep;
        if (renderer) renderer->SetBlendShapeWeight(0, weight);
        if (weight >= kMeltEnd) break;
        if (scaleDown++ == kMeltStepsPerShrink - 1) {
            startScale = std::max(0.0f, startScale - kMeltShrink);  // never turned inside out
            if (_scarWeapon) _scarWeapon->transform()->SetLocalScale({startScale, startScale, startScale});
            scaleDown = 0;
        }
    }
    Log::Write("level dustu");
}

}  // namespace Tolvane::Player
