// The in-run offer of the next weapon for a rewarded video (the screen flow's _adBoostUI
// panel). It stays only on the levels where the shop booster mode offers it and a next weapon
// is due; pressing it asks for the rewarded video that unlocks the weapon and replays the
// level with it.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

namespace Tolvane::UI {

class AdBoost : public eng::Component {
    COMPONENT(AdBoost)
public:
    std::vector<std::shared_ptr<eng::Sprite>> _weaponSpriteArray;  // scene: one per weapon index
    eng::Ref<eng::Image> _weaponImage;                           // scene: shows the weapon offered

    void Start() override;
    void OnClickWeapon();
};

}  // namespace Tolvane::UI
