// The accessory on one of the soldier's guns (each tier root of the weapon rig carries one, with
// the accessories fitted to that gun): on the gun's first frame it shows the one saved as
// "SelectedAcc" (index + 1; 0 and 6 show none). A saved value naming no accessory, or one the
// shop's buttons say is not owned, shows none and says so in the log once.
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

private:
    // Shows accessory `selected` (index + 1) and its holder, or nothing for 0.
    void Show(int selected);
};

}  // namespace Tolvane::Player
