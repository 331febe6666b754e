#include "player/CameraController.h"

#include "platform/camera.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::PlayerCamera {

REFLECT(CameraController, "CameraController") {
    REFLECT_FIELDS(targetOnlyRotAxisY, rotationY, forward, upward, dstBetweenCamAndTarget, closeCam,
                   _playerController);
    REFLECT_METHODS(StopCameraFollow, StopPostProcess);
}

void CameraController::LateUpdate() {
    if (!closeCam) {
        Move();
        Rotate();
    }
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
