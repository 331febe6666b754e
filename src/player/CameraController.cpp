#include "player/CameraController.h"

#include "platform/camera.h"
#include "platform/time.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::PlayerCamera {

namespace {
// The reload close-up: the camera comes in beside the soldier's right shoulder, a little above
// it, and looks at the fever gun, which the follow framing shows only past his back. It takes
// a quarter of the entry's second to come in and a little longer to go back to the run.
const Vector3 kCloseUpOffset{2.5f, 2.0f, -1.9f};  // from the soldier, in his frame
const Vector3 kCloseUpLook{0.25f, 1.25f, 0.6f};   // where it looks when no gun is found
constexpr float kCloseUpIn = 0.22f;
constexpr float kCloseUpOut = 0.35f;
}  // namespace

REFLECT(CameraController, "CameraController") {
    REFLECT_FIELDS(targetOnlyRotAxisY, rotationY, forward, upward, dstBetweenCamAndTarget, closeCam,
                   _playerController);
    REFLECT_METHODS(StopCameraFollow, StopPostProcess);
}

void CameraController::LateUpdate() {
    if (!closeCam) {
        Move();
        Rotate();
        ReloadCloseUp();
    } else {
        reloadCloseUp = 0.0f;  // whoever holds the camera now places it
    }
}

void CameraController::ReloadCloseUp() {
    Player::PlayerController* p = _playerController.get();
    // With the sniper scope the camera goes onto the shoulder from the follow framing instead.
    const bool reloading = p && !p->feverModeSniperScope && p->_feverHand && p->_feverHand->activeInHierarchy();
    const float dt = Time::deltaTime;
    reloadCloseUp = Mathf::MoveTowards(reloadCloseUp, reloading ? 1.0f : 0.0f, dt / (reloading ? kCloseUpIn : kCloseUpOut));
    if (reloadCloseUp <= 0.0f || !targetOnlyRotAxisY) return;

    Transform* target = targetOnlyRotAxisY.get();
    const Quaternion yaw = Quaternion::AngleAxis(rotationY + target->eulerAngles().y, Vector3::up());
    Vector3 look = target->position() + yaw * kCloseUpLook;
    if (reloading)
        for (const auto& gun : p->_feverWeapons)
            if (gun && gun->activeInHierarchy()) {
                look = gun->transform()->position();
                break;
            }
    const float w = reloadCloseUp * reloadCloseUp * (3.0f - 2.0f * reloadCloseUp);  // eased in and out
    const Vector3 from = Vector3::Lerp(transform()->position(), target->position() + yaw * kCloseUpOffset, w);
    transform()->SetPosition(from);
    const Vector3 dir = look - from;
    if (dir.sqrMagnitude() > 1e-10f)
        transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), Quaternion::LookRotation(dir, Vector3::up()), w));
}

void CameraController::Move() {
    if (!targetOnlyRotAxisY) return;
    const float yaw = rotationY + targetOnlyRotAxisY->eulerAngles().y;
    const Vector3 offset = Quaternion::AngleAxis(yaw, Vector3::up()) * Vector3{0, upward, forward};
    transform()->SetPosition(targetOnlyRotAxisY->position() + offset * dstBetweenCamAndTarget);
}

void CameraController::Rotate() {
    if (!targetOnlyRotAxisY) return;
    const Vector3 dir = targetOnlyRotAxisY->position() - transform()->position();
    if (dir.sqrMagnitude() > 1e-10f) transform()->SetRotation(Quaternion::LookRotation(dir, Vector3::up()));
}

void CameraController::StopPostProcess() {
    if (auto* volume = GetComponentInChildren<PostProcessVolume>(true)) Destroy(volume->gameObject());
    if (auto* cam = GetComponent<Camera>()) cam->farClipPlane = 80.0f;
    if (auto* layer = GetComponent<PostProcessLayer>()) Destroy(layer);
}

}  // namespace Tolvane::PlayerCamera
