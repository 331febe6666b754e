// The shop's skin tab: its buttons, the selected skin and the shared buy button. The selected
// skin dresses the preview of the weapon selected in the weapon tab.
#pragma once

#include "shop/ShopItemGroup.h"

namespace Tolvane::Shop {
class SkinButton;
}

namespace Tolvane::UI {

class WeaponGroup;

class SkinGroup : public ShopItemGroup {
    COMPONENT(SkinGroup)
public:
    eng::Ref<Shop::SkinButton> _selectedSkinButton;
    eng::Ref<WeaponGroup> _weaponGroup;

    void Start() override;
    ShopItemButton* selected() const override;
    void OnTabSelected(Shop::SkinButton* button);
    void FirstSkinButtonCLick();
    void ResetTabs();
    // The preview weapon wears the selected skin's texture for its tier.
    void AdjustSkinWeapon();
    eng::Routine ClickTabDelay();
};

}  // namespace Tolvane::UI
