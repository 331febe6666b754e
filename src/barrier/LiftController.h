// A lift that carries the soldier up one floor (16.2055 units). The soldier's long look-ahead
// reports it from 60 units away (PlayerFearableControl: no fever may open until the ride is
// over); entering its volume starts the ride: he walks into the cabin, the camera turns to
// watch him press the call button, cabin and soldier rise one floor, the door opens and he
// runs on with his gun raised. A fever on when the ride ends winds down 5 s later. The whole
// ride takes _elevatorUpMultiplier (remote "elevatorupmultiplier") times about 3 s.
#pragma once

#include <memory>

#include "barrier/EnvoirmentTriggerAbstract.h"

namespace eng {
class Material;
class SkinnedMeshRenderer;
}  // namespace eng
namespace Tolvane::Player {
class PlayerController;
}
namespace Tolvane::PlayerCamera {
class CameraController;
}

namespace Tolvane::Barrier {

class LiftController : public EnvoirmentTriggerAbstract {
    COMPONENT(LiftController)
public:
    static constexpr float kFloorHeight = 16.2055f;

    eng::Ref<eng::SkinnedMeshRenderer> _buttonRenderer;  // blend shape 0 is the press
    std::shared_ptr<eng::Material> _greenMaterial, _redMaterial;
    eng::Ref<eng::Transform> _target1;  // the standing point in the cabin
    eng::Ref<Player::PlayerController> _playerController;
    eng::Ref<PlayerCamera::CameraController> _cameraController;
    eng::Ref<eng::Transform> _liftDoor;
    float _elevatorUpMultiplier = 1.0f;
    bool feverClamp = false;
    bool skydegistir = false;

    void Start() override;
    void OnTrigger() override;
    virtual void PlayerFearableControl();
    void PressButton();

private:
    eng::Routine Ride();
};

}  // namespace Tolvane::Barrier
