// A shop button for a soldier skin or accessory. Buying and selecting arrive with the shop;
// the soldier already collects the buttons of the skin panel.
#pragma once

#include <string>

#include "platform/component.h"

namespace Tolvane::Shop {

class SkinButton : public eng::Component {
    COMPONENT(SkinButton)
public:
    std::string _weaponName;
    int index = 0;
};

}  // namespace Tolvane::Shop
