// The parent of the shop's preview weapons: they may be spun by dragging only while the finger
// went down over the preview area (`_area`, the UI rectangle the preview is drawn into).
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class RectTransform;
}
namespace Tolvane::UI {
class ShopWeaponRotate;
}

class shopWeaponRotatableCheck : public eng::Component {
    COMPONENT(shopWeaponRotatableCheck)
public:
    std::vector<eng::Ref<Tolvane::UI::ShopWeaponRotate>> gunsIn;
    eng::Ref<eng::RectTransform> _area;

    void Awake() override;
    void Update() override;

private:
    bool over_ = false;
};
