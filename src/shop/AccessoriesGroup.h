// The shop's accessory tab: its buttons, the selected accessory and the shared buy button. The
// selected accessory sits on the preview of the weapon selected in the weapon tab.
#pragma once

#include "shop/ShopItemGroup.h"

namespace Tolvane::UI {

class AccessoriesButton;
class WeaponGroup;

class AccessoriesGroup : public ShopItemGroup {
    COMPONENT(AccessoriesGroup)
public:
    eng::Ref<AccessoriesButton> _selectedAccessoriesButton;
    eng::Ref<WeaponGroup> _weaponGroup;

    void Start() override;
    ShopItemButton* selected() const override;
    void OnTabSelected(AccessoriesButton* button);
    void ResetTabs();
    void AdjustAccessoriesWeapon();
};

}  // namespace Tolvane::UI
