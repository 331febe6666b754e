// Follows the soldier after every per-frame step: the camera sits at a fixed offset that
// turns with the target's yaw only, and looks at the target. Sequences that move the camera
// themselves set closeCam while they do.
#pragma once

#include "platform/component.h"

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::PlayerCamera {

class CameraController : public eng::Component {
    COMPONENT(CameraController)
public:
    eng::Ref<eng::Transform> targetOnlyRotAxisY;
    float rotationY = 0.0f;
    float forward = -1.0f;
    float upward = 0.5f;
    float dstBetweenCamAndTarget = 20.0f;
    bool closeCam = false;
    bool finalOn = false;
    eng::Ref<Player::PlayerController> _playerController;
    // The close-up of the fever's reload: 0 is the follow framing, 1 the framing over the
    // soldier's right shoulder on the fever gun. It eases in while the fever hand is shown and
    // back out once it is gone, so every way the entry can end lets the camera go.
    float reloadCloseUp = 0.0f;

    void LateUpdate() override;

    void Move();
    void Rotate();
    void ReloadCloseUp();
    void UpdateCamera() {
        Move();
        Rotate();
    }
    void StopCameraFollow() { closeCam = true; }
    void JumpCameraAction() {}
    // Low quality: removes the post-processing volume and layer and shortens the far plane.
    void StopPostProcess();
};

}  // namespace Tolvane::PlayerCamera
