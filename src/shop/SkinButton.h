// A shop button for a soldier skin or accessory. Buying and selecting arrive with the shop;
// the soldier already collects the buttons of the skin panel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace eng {
class Texture;
}

namespace Tolvane::Shop {

class SkinButton : public eng::Component {
    COMPONENT(SkinButton)
public:
    std::string _weaponName;
    int index = 0;
    // The skin's gun textures, indexed by weapon tier.
    std::vector<std::shared_ptr<eng::Texture>> _weaponTextures;
};

}  // namespace Tolvane::Shop
