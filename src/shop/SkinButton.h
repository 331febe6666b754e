// One skin of the shop's skin tab: a set of gun textures, one per weapon tier, that dresses
// every gun of the soldier (PlayerController applies "SelectedSkin" when a level starts, by the
// index of this button under the skin panel, so the buttons' order is their _itemCount).
// Unlocks with coins or videos from "Level" = gate on; a default skin is unlocked from the
// start. Selecting (a tap on an unlocked skin, a purchase, every video watched for it) saves
// "SelectedSkin" = _itemCount.
#pragma once

#include <memory>
#include <vector>

#include "shop/ShopItemButton.h"

namespace eng {
class Texture;
}
namespace Tolvane::UI {
class SkinGroup;
}

namespace Tolvane::Shop {

class SkinButton : public UI::ShopItemButton {
    COMPONENT(SkinButton)
public:
    eng::Ref<UI::SkinGroup> _skinGroup;
    // The skin's gun textures, indexed by weapon tier.
    std::vector<std::shared_ptr<eng::Texture>> _weaponTextures;

    void Awake() override;
    void BuyItem() override;
    void OpenMoneyWeapon() override;
    void OpenRewardedWeapon() override;
    void AdjustWeaponButton() override;
    void Tap() override;

protected:
    UI::ShopItemGroup* group() const override;
};

}  // namespace Tolvane::Shop
