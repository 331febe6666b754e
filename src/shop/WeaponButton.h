// One weapon of the shop's weapon tab (shop index k = _itemCount). Buyable once "Level" is
// above its gate: a coin weapon when the balance reaches its price, a rewarded one always (each
// finished video counts one of its m). Unlocking saves k"open" (and <name>"Unlock"); a coin
// purchase also counts one more weapon owned ("playerWeapon", up to 18), a rewarded unlock
// selects it. Tapping an unlocked weapon selects it for the next runs ("SelectedWeaponLevel" =
// k + 1, through the group).
#pragma once

#include "shop/ShopItemButton.h"

namespace Tolvane::UI {

class WeaponGroup;

class WeaponButton : public ShopItemButton {
    COMPONENT(WeaponButton)
public:
    eng::Ref<WeaponGroup> _weaponGroup;
    std::string openedWeaponString;  // k"open"

    void Awake() override;
    bool Buyable() const override;
    void BuyItem() override;
    void OpenMoneyWeapon() override;
    void OpenRewardedWeapon() override;
    void AdjustWeaponButton() override;
    void Tap() override;

protected:
    ShopItemGroup* group() const override;
};

}  // namespace Tolvane::UI
