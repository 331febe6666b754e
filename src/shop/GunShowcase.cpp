#include "shop/GunShowcase.h"

#include <cmath>

#include "platform/ease.h"
#include "platform/time.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::PlayerCamera {

REFLECT(GunShowcase, "GunShowcase") {
    REFLECT_FIELDS(_cameraController, _playerController, _focus, _offset, _lookDown, _swayDegrees, _swaySeconds,
                   _blendSeconds);
}

void GunShowcase::Start() {
    // A scene that starts running at once (or without its parts) keeps the follow camera.
    if (!_cameraController || !_playerController || !_focus || _playerController->gameOn) return;
    state_ = State::Waiting;
    _cameraController->closeCam = true;
}

Vector3 GunShowcase::ShowcaseTarget() const { return _focus->position() - Vector3{0.0f, _lookDown, 0.0f}; }

Vector3 GunShowcase::ShowcasePosition() const {
    const float sway = _swaySeconds > 0.0f ? _swayDegrees * std::sin(clock_ * 2.0f * kPi / _swaySeconds) : 0.0f;
    const float yaw = _playerController->transform()->eulerAngles().y + sway;
    return _focus->position() + Quaternion::AngleAxis(yaw, Vector3::up()) * _offset;
}

namespace {
void Look(Transform* cam, const Vector3& position, const Vector3& target) {
    const Vector3 aim = target - position;
    if (aim.sqrMagnitude() > 1e-10f) cam->SetPositionAndRotation(position, Quaternion::LookRotation(aim, Vector3::up()));
    else cam->SetPosition(position);
}
}  // namespace

void GunShowcase::LateUpdate() {
    if (state_ == State::Done) return;
    if (!_cameraController || !_playerController || !_focus) {
        state_ = State::Done;
        return;
    }
    clock_ += Time::deltaTime;
    Transform* cam = _cameraController->transform();
    const Vector3 showTarget = ShowcaseTarget(), showPosition = ShowcasePosition();

    if (state_ == State::Waiting && _playerController->gameOn) state_ = State::Swinging;
    if (state_ == State::Waiting) {
        Look(cam, showPosition, showTarget);
        return;
    }
    // The swing: round the soldier, from the showcase to where the follow camera stands this
    // frame, always looking at a point between the gun and the soldier's feet (what the follow
    // camera looks at), so he stays in view all the way.
    blend_ += Time::deltaTime;
    const float t = _blendSeconds > 0.0f ? Mathf::Clamp01(blend_ / _blendSeconds) : 1.0f;
    _cameraController->UpdateCamera();
    if (t >= 1.0f || !_cameraController->targetOnlyRotAxisY) {
        Finish();
        return;
    }
    const float k = Evaluate(Ease::InOutCubic, t);
    const Vector3 followTarget = _cameraController->targetOnlyRotAxisY->position();
    const Vector3 a = showPosition - showTarget, b = cam->position() - followTarget;
    const float yawA = std::atan2(a.x, a.z), yawB = std::atan2(b.x, b.z);
    float turn = yawB - yawA;  // the shorter way round
    if (turn > kPi) turn -= 2.0f * kPi;
    if (turn < -kPi) turn += 2.0f * kPi;
    const float yaw = yawA + turn * k;
    const float flat = Mathf::Lerp(std::sqrt(a.x * a.x + a.z * a.z), std::sqrt(b.x * b.x + b.z * b.z), k);
    const Vector3 target = Vector3::Lerp(showTarget, followTarget, k);
    Look(cam, target + Vector3{std::sin(yaw) * flat, Mathf::Lerp(a.y, b.y, k), std::cos(yaw) * flat}, target);
}

void GunShowcase::Finish() {
    state_ = State::Done;
    if (_cameraController && _cameraController->closeCam) _cameraController->closeCam = false;
}

}  // namespace Tolvane::PlayerCamera
