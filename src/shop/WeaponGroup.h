// The shop's weapon tab: its buttons, the selected weapon (whose preview model shows and whose
// skin and accessory the other tabs dress), and the shared buy button. Selecting an unlocked
// weapon saves it as "SelectedWeaponLevel" (k + 1) from the second selection of the tab on, so
// merely opening the shop on the current weapon saves nothing.
#pragma once

#include <vector>

#include "shop/ShopItemGroup.h"

namespace Tolvane::UI {

class WeaponButton;
class SkinGroup;
class AccessoriesGroup;

class WeaponGroup : public ShopItemGroup {
    COMPONENT(WeaponGroup)
public:
    eng::Ref<WeaponButton> _selectedWeaponButton;
    std::vector<eng::Ref<eng::GameObject>> _3dWeaponArray;  // preview models by shop index
    eng::Ref<eng::GameObject> _selected3DWeapon;
    eng::Ref<SkinGroup> _skinGroup;
    eng::Ref<AccessoriesGroup> _accesGroup;
    bool first = false;  // an unlocked weapon was selected since the tab was made

    void Start() override;
    ShopItemButton* selected() const override;
    void OnTabSelectedFirst(WeaponButton* button);
    void OnTabSelected(WeaponButton* button);
    void ResetTabs();
    void Adjust3DWeapon();

private:
    void Select(WeaponButton* button);
};

}  // namespace Tolvane::UI
