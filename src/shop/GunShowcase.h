// The soldier's gun in view before the run: while the pre-run screen waits for the tap to
// play, the main camera stands at the soldier's right, a little ahead, and frames his gun (with
// the skin and the accessory bought in the shop) in the free band between the level title and
// "TAP TO PLAY", swaying slowly. When the run starts it swings back to the follow camera's
// place behind him over _blendSeconds and hands the camera back to CameraController.
//
// It holds the follow (CameraController::closeCam) from its first frame until the swing ends,
// less than a second into the run, before any sequence of the track moves the camera. Nothing
// in the game reads the camera's place before the run, so the run itself plays as without it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::PlayerCamera {

class CameraController;

class GunShowcase : public eng::Component {
    COMPONENT(GunShowcase)
public:
    eng::Ref<CameraController> _cameraController;  // on the main camera
    eng::Ref<Player::PlayerController> _playerController;
    eng::Ref<eng::Transform> _focus;   // what is framed (the soldier's weapon rig)
    eng::Vector3 _offset{3.2f, 0.4f, 0.8f};  // camera from the focus, in the soldier's frame (his right)
    float _lookDown = 0.35f;   // aim this far below the focus: the gun sits above the screen's middle
    float _swayDegrees = 7.0f; // the slow swing about the soldier while waiting
    float _swaySeconds = 5.0f; // one swing there and back
    float _blendSeconds = 0.8f;

    void Start() override;
    void LateUpdate() override;

    bool showing() const { return state_ != State::Done; }

private:
    enum class State { Waiting, Swinging, Done };
    // Where the showcase camera stands this frame, and the point it looks at.
    eng::Vector3 ShowcasePosition() const;
    eng::Vector3 ShowcaseTarget() const;
    void Finish();

    State state_ = State::Done;
    float clock_ = 0.0f;  // seconds since the first frame (the sway)
    float blend_ = 0.0f;  // seconds of the swing back
};

}  // namespace Tolvane::PlayerCamera
