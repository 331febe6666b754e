// A weapon of the shop's 3D preview: turns slowly about the up axis by itself (25 degrees per
// second, the way the last drag went) and follows a horizontal drag over the preview while its
// parent (shopWeaponRotatableCheck) says the finger is over it. It also wears the skin and the
// accessory chosen in the shop.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class MeshRenderer;
class Texture;
}  // namespace eng

namespace Tolvane::UI {

class ShopWeaponRotate : public eng::Component {
    COMPONENT(ShopWeaponRotate)
public:
    eng::Ref<eng::Transform> _transform;
    std::vector<eng::Ref<eng::MeshRenderer>> _meshArray;  // the model's renderers
    eng::Ref<eng::GameObject> _acsesuar;                  // the accessories holder
    std::vector<eng::Ref<eng::GameObject>> _acseuarArray; // one per accessory
    int setWay = 1;
    eng::Vector3 firstPos, secondPos;  // viewport points
    float transformX = 0.0f;           // yaw, degrees
    bool _turnable = false;
    bool rotating = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Dresses the gun in a skin's texture; none puts its own look back.
    void ChangeWeaponSprite(const std::shared_ptr<eng::Texture>& texture);
    // 5 means no accessory.
    void OpenAcces(int temp);

private:
    // _meshArray (the parts a skin dresses, unless the scene names them) and their own look.
    void Collect();
    struct Look {
        std::shared_ptr<eng::Texture> texture;
        eng::Color color;
    };
    std::vector<Look> own_;
    bool collected_ = false;
};

}  // namespace Tolvane::UI
