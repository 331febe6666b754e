// The accessory on the soldier's gun: at the level's first frame it shows the one saved as
// "SelectedAcc" (index + 1; 0 and 6 show none). A saved value naming no accessory shows none
// and says so in the log.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Player {

class AccessoriesItem : public eng::Component {
    COMPONENT(AccessoriesItem)
public:
    eng::Ref<eng::GameObject> _accessoery;                      // the holder
    std::vector<eng::Ref<eng::GameObject>> _accessoeryArray;    // one per accessory

    void Start() override;
};

}  // namespace Tolvane::Player
