/*
 * Runs a lift ride as one coroutine that takes control of the soldier, moves him, the camera and
 * the cabin by tweens, and then gives control back. Tweens run on their own, so the waits between
 * them keep the steps in order. PlayerFearableControl may come before the ride; feverClamp records
 * that it did, so the end of the ride knows whether to release the fever lock. Without a
 * _playerController, which Start looks up when unset, the ride ends at once.
 */
#include "barrier/LiftController.h"

#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/material.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(LiftController, "LiftController") {
    r.base<EnvoirmentTriggerAbstract>();
    REFLECT_FIELDS(_buttonRenderer, _greenMaterial, _redMaterial, _target1, _liftDoor, _elevatorUpMultiplier,
        skydegistir);
    REFLECT_METHODS(OnTrigger, PlayerFearableControl, PressButton);
}

namespace {

const Vector3 kWatchButton{16.37f, -9.2f, 0.0f};
const Vector3 kCameraEuler{16.37f, 5.9f, 0.0f};
constexpr float kPressDown = 0.3f;
constexpr float kPressUp = 0.4f;
constexpr size_t kSkyCount = 4;

Animator* HandAnimator(Player::PlayerController& p) {
    return p._hand ? p._hand->gameObject()->GetComponent<Animator>() : nullptr;
}

// The getter and setter share one heap float, which outlives this call, so the tween reads back
// the weight it last wrote.
Tween PressTo(SkinnedMeshRenderer* button, float from, float to, float duration) {
    auto value = std::make_shared<float>(from);
    return Tweens::To(
               button, [value] { return *value; },
               [button, value](float x) {
                   *value = x;
                   button->SetBlendShapeWeight(0, x);
               },
               to, duration)
        .SetEase(Ease::Linear);
}

}  // namespace

void LiftController::Start() {
    _elevatorUpMultiplier = Remote().GetFloat(Tuning::ElevatorUpMultiplier, 1.0f);
    if (!_playerController) _playerController = world()->FindObjectOfType<Player::PlayerController>();
    if (Camera* cam = Camera::MainIn(*world()))
        _cameraController = cam->gameObject()->GetComponent<PlayerCamera::CameraController>();
    // The remote flag can only switch the sky change off; a lift whose skydegistir is false stays
    // that way.
    if (!Remote().GetBool(Tuning::SkyChange, true)) skydegistir = false;
}

void LiftController::PlayerFearableControl() {
    // A one-time latch: repeated reports change nothing, and a lift already ridden cannot lock
    // fever again.
    if (feverClamp || !_playerController) return;
    _playerController->_liftFeverControl = true;
    feverClamp = true;
}

void LiftController::OnTrigger() { StartRoutine(Ride()); }

void LiftController::PressButton() {
    SkinnedMeshRenderer* button = _buttonRenderer.get();
    if (!button) return;
    // The callback runs after the 0.3 s press, so it holds a Ref and tests it again instead of
    // keeping the bare pointer.
    Ref<SkinnedMeshRenderer> handle(button);
    std::shared_ptr<Material> green = _greenMaterial;
    PressTo(button, 0.0f, 100.0f, kPressDown).OnComplete([handle, green] {
        SkinnedMeshRenderer* b = handle.get();
        if (!b) return;
        if (green) b->sharedMaterial = green;
        PressTo(b, 100.0f, 0.0f, kPressUp);
    });
}

Routine LiftController::Ride() {
    // The timed waits add up to 2.95 times m (0.4 + 0.3 + 0.25 + 0.5 + 0.3 + 1 + 0.2), so 5.9 s at
    // m = 2.
    const float m = _elevatorUpMultiplier;
    co_await NextFrame();
    Player::PlayerController* p = _playerController.get();
    if (!p) co_return;

    // Into the cabin.
    p->_lifting = true;
    p->CloseCharacterRun();
    p->fireable = false;
    p->control = false;
    if (_target1) {
        // Keeps his own height, so only x and z move to the standing point.
        const Vector3 stand{_target1->position().x, p->transform()->position().y, _target1->position().z};
        Tweens::Move(p->transform(), stand, m * 0.4f);
    }
    co_await WaitForSeconds(m * 0.4f);

    // The camera turns to watch him press the button.
    Transform* cam = _cameraController ? _cameraController->transform() : nullptr;
    if (_cameraController) _cameraController->closeCam = true;
    if (cam) Tweens::LocalRotate(cam, kWatchButton, m * 0.3f).SetEase(Ease::Linear);
    co_await WaitForSeconds(m * 0.3f);

    if (p->_customAnimation) p->_customAnimation->SetTrigger("Lift");
    co_await WaitForSeconds(m * 0.25f);

    PressButton();
    if (skydegistir && p->skybox.size() == kSkyCount && p->skybox[3]) RenderSettings::skybox = p->skybox[3];
    if (Animator* hand = HandAnimator(*p)) hand->speed = 0.3f;
    co_await WaitForSeconds(m * 0.5f);

    if ((cam = _cameraController ? _cameraController->transform() : nullptr))
        Tweens::LocalRotate(cam, kCameraEuler, m * 0.3f).SetEase(Ease::Linear);
    co_await WaitForSeconds(m * 0.3f);

    // Up one floor, the camera following.
    if (_cameraController) _cameraController->closeCam = false;
    // The cabin goes to an absolute height, the soldier up by a relative one: with _floor at 1 the
    // cabin ends at 32.411, while he gains 16.2055 from where he stands. Both take m seconds, so
    // they rise together.
    Tweens::MoveY(transform(), static_cast<float>(p->_floor) * kFloorHeight + kFloorHeight, m);
    Tweens::MoveY(p->transform(), p->transform()->position().y + kFloorHeight, m);
    Sound::StartLoop(Sounds::LiftHum);
    co_await WaitForSeconds(m);
    Sound::StopLoop(Sounds::LiftHum);

    if (Animator* hand = HandAnimator(*p)) hand->speed = 1.0f;
    if (_liftDoor) Tweens::LocalRotate(_liftDoor, {0.0f, -90.0f, 0.0f}, m * 0.5f);
    // Shorter than the door's turn, which takes half of m, so he is released while the door is
    // still opening.
    co_await WaitForSeconds(m * 0.2f);

    // Out: the gun comes up and he runs on.
    if (p->fearOn) p->StartRoutine(p->FearModeLiftEnumarator(p->WeaponLevel - 3));
    if (feverClamp) {
        p->_liftFeverControl = false;
        p->liftFeverClamped = false;
    }
    p->fireable = true;
    p->StartRoutine(p->ElevatorRun(false));
    p->setSpeedBackToNormal();
    p->control = true;
    p->_lifting = false;
    p->OpenCharacterRun();
    // Raised only after the cabin's target was computed from it; the next ride builds its target
    // on the new value.
    p->_floor += 1;
}

}  // namespace Tolvane::Barrier
