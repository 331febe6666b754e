// A weapon door pair: two doorways side by side, each closed by a paper flag with a weapon
// printed on it and a better weapon waiting behind it. On the first frame the pair picks the
// two weapons (the soldier's start level and one tier more, on a random side unless he is at
// the top door tier), prints the pictures (the better door red, needing "RedDoorBulletCount"
// bullets; the other green, "GreenDoorBulletCount") and tells the pickups what they give. The
// cloths simulate only while the soldier is within 35 m; 2 m past it the pair is gone.
#pragma once

#include <memory>
#include <vector>

#include "barrier/KapiWeapon.h"
#include "platform/component.h"

namespace eng {
class Cloth;
class Material;
class MeshRenderer;
class Texture;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Barrier {

class PaperController;

class DoubleDoorController : public eng::Component {
    COMPONENT(DoubleDoorController)
public:
    using MaterialSet = std::vector<std::shared_ptr<eng::Material>>;

    int _dType = 0;
    eng::Ref<eng::MeshRenderer> _door1Mesh, _door2Mesh;
    eng::Ref<PaperController> _door1Paper, _door2Paper;
    eng::Ref<KapiWeapon> _door1WeaponObject, _door2WeaponObject;
    // Three pictures per door weapon index w: 3w green, 3w + 1 orange, 3w + 2 red.
    std::vector<std::shared_ptr<eng::Texture>> _weaponTextureArray;
    int door1Weapon = 0, door2Weapon = 0;
    std::vector<eng::Ref<eng::Cloth>> _tearableClothArray;
    bool clothOpened = false, closed = false;
    eng::Ref<Player::PlayerController> _playerController;
    DoorType _door1Type = DoorType::Minigun, _door2Type = DoorType::Minigun;
    DoorType2 _door1Type2 = DoorType2::Green, _door2Type2 = DoorType2::Green;
    MaterialSet _greenTarget, _orangeTarget, _redTarget;
    MaterialSet _tekliGreenMaterial, _tekliOrangeMaterial, _tekliRedMaterial;
    MaterialSet _uziGreenMaterial, _uziOrangeMaterial, _uziRedMaterial;
    MaterialSet _akGreenMaterial, _akOrangeMaterial, _akRedMaterial;
    MaterialSet _scarGreenMaterial, _scarOrangeMaterial, _scarRedMaterial;
    MaterialSet _augGreenMaterial, _augOrangeMaterial, _augRedMaterial;
    MaterialSet _m4a1GreenMaterial, _m4a1OrangeMaterial, _m4a1RedMaterial;
    MaterialSet _m249GreenMaterial, _m249OrangeMaterial, _m249RedMaterial;
    MaterialSet _minigunGreenMaterial, _minigunOrangeMaterial, _minigunRedMaterial;

    void Start() override;
    void Update() override;

    void ClothOpen(bool state);
    void SetGreenDoorWeaponColorTest(int weaponLevel, eng::MeshRenderer* doorMesh);
    void SetOrangeDoorWeaponColorTest(int weaponLevel, eng::MeshRenderer* doorMesh);
    void SetRedDoorWeaponColorTest(int weaponLevel, eng::MeshRenderer* doorMesh);
    void StartNumberDoors();
    void StartDoorMaterial();

    static constexpr int kTopDoorWeapon = 18;
    static constexpr float kOpenDistance = 35.0f, kPassedDistance = 2.0f;

private:
    void SetPicture(int weaponLevel, int colour, eng::MeshRenderer* doorMesh);
};

}  // namespace Tolvane::Barrier
