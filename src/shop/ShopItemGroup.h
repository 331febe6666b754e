// What the shop's three item groups (the weapon, skin and accessory tabs) share: the list of
// their buttons, the selected one, the background sprites by state and the shared buy button
// under the pages, whose face and content follow the selected item:
//   unlocked                 hidden
//   rewarded, buyable        buyable face, RewardBuyWeapon (with n/m)
//   rewarded, not buyable    grey face, GreyRewardBuyWeapon
//   coins, buyable           buyable face, MoneyBuyWeapon (with the price)
//   coins, not buyable       grey face, GreyMoneyBuyWeapon
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace Tolvane::UI {

class ShopItemButton;

class ShopItemGroup : public eng::Component {
    COMPONENT(ShopItemGroup)
public:
    eng::Ref<eng::Image> _mainButtonBackground;  // the buy button's face (its object is the button)
    std::shared_ptr<eng::Sprite> _buttonBuyableSprite, _buttonCantBuyableSprite;
    eng::Ref<eng::GameObject> RewardBuyWeapon, MoneyBuyWeapon, GreyRewardBuyWeapon, GreyMoneyBuyWeapon;
    eng::Ref<eng::Text> _buyButtonText, _buyGreyButtonText;   // n/m of a rewarded item
    eng::Ref<eng::Text> _buyPriceText, _buyGreyPriceText;     // the price of a coin item
    // Backgrounds of the buttons: unselected unlocked / locked buyable / locked not buyable, and
    // selected unlocked / locked buyable / locked not buyable.
    std::shared_ptr<eng::Sprite> _weaponOpenSprite, _weaponCloseSprite, _weaponGreyCloseSprite;
    std::shared_ptr<eng::Sprite> _selectAndOpenItem, _selectAndCloseItem, _weaponOpenGreenSprite;

    void Subscrible(ShopItemButton* button);
    const std::vector<eng::Ref<ShopItemButton>>& buttons() const { return buttons_; }
    virtual ShopItemButton* selected() const { return nullptr; }
    // The shared buy button for the selected item.
    void AdjustBuyButtonSprite();
    // The buy button: buys the selected item.
    void BuyWeapon();

protected:
    std::vector<eng::Ref<ShopItemButton>> buttons_;
};

}  // namespace Tolvane::UI
