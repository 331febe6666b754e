// The fire-power and fire-rate upgrade buttons of the pre-run screen. For now only what the
// ads layer reaches after a rewarded upgrade: the scene counters it raises and RefreshAll; the
// buttons, prices and finger hints arrive with the upgrades.
#pragma once

#include "platform/component.h"

namespace Tolvane::UI {

class UpgradeSystem : public eng::Component {
    COMPONENT(UpgradeSystem)
public:
    static inline eng::Ref<UpgradeSystem> instance;

    bool adShownForDamage = false;  // a rewarded fire-power upgrade was paid in this scene
    bool adShownForRate = false;    // a rewarded fire-rate upgrade was paid in this scene
    int buyCountDamage = 0;         // fire-power upgrades bought in this scene
    int buyCountRate = 0;           // fire-rate upgrades bought in this scene
    int lastUpgrade = 0;            // 0 none, 1 fire power, 2 fire rate

    void Awake() override { instance = this; }
    // Redraws the levels, prices and button states.
    void RefreshAll() {}
};

}  // namespace Tolvane::UI
