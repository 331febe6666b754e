// One attachment of a gun (scope, silencer, magazine, grip, ...). When the soldier gains it the
// parts it replaces are hidden, and once it has finished growing a small burst plays on it;
// losing it shows the replaced parts again and finally hides the item itself.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class ParticleSystem;
}

namespace Tolvane::Weapon {

class WeaponItemController : public eng::Component {
    COMPONENT(WeaponItemController)
public:
    std::vector<eng::Ref<eng::GameObject>> CloseItemArray;  // scene: hidden while this item is on
    eng::Ref<eng::ParticleSystem> _particles;                 // scene: played when the item has grown
    eng::Ref<eng::Transform> _effectPoss;                     // scene: where the burst plays

    void OnLevelUp();
    void OnLevelDown();
    void CloseItem();
    void ParticleOpen();
};

}  // namespace Tolvane::Weapon
