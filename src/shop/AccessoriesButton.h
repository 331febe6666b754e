// One accessory of the shop's accessory tab: an object the soldier's gun carries. Unlocks like
// a skin; selecting saves "SelectedAcc" = _itemCount + 1 (index 5 is "none": 6). Takes plain
// clicks (no page swipe).
#pragma once

#include "shop/ShopItemButton.h"

namespace Tolvane::UI {

class AccessoriesGroup;

class AccessoriesButton : public ShopItemButton {
    COMPONENT(AccessoriesButton)
public:
    eng::Ref<AccessoriesGroup> _accessoriesGroup;

    void Awake() override;
    void BuyItem() override;
    void OpenMoneyWeapon() override;
    void OpenRewardedWeapon() override;
    void AdjustWeaponButton() override;
    void Tap() override;

protected:
    ShopItemGroup* group() const override;
    bool Swipes() const override { return false; }
};

}  // namespace Tolvane::UI
