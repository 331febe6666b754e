/*
 * Keeps a tab's list of buttons and makes one shared buy button follow the selected item. Buttons
 * join through Subscrible, selected() names the current one, and AdjustBuyButtonSprite copies its
 * state to the buy button. Nothing here watches for changes, so AdjustBuyButtonSprite has to be
 * called again when the selection, the coins or the unlock state change.
 */
#include "shop/ShopItemGroup.h"

#include <string>

#include "platform/ui.h"
#include "shop/ShopItemButton.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ShopItemGroup, "ShopItemGroup") {
    REFLECT_FIELDS(_mainButtonBackground, _buttonBuyableSprite, _buttonCantBuyableSprite, RewardBuyWeapon,
        MoneyBuyWeapon, GreyRewardBuyWeapon, GreyMoneyBuyWeapon, _buyButtonText, _buyGreyButtonText, _buyPriceText,
        _buyGreyPriceText, _weaponOpenSprite, _weaponCloseSprite, _weaponGreyCloseSprite, _selectAndOpenItem,
        _selectAndCloseItem, _weaponOpenGreenSprite);
    REFLECT_METHODS(BuyWeapon);
}

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const Ref<Text>& t, const std::string& s) {
    // Text that already matches is not set again.
    if (t && t->text != s) t->SetText(s);
}
}  // namespace

// Adding the same button twice keeps one entry, and the list keeps the order of registration.
void ShopItemGroup::Subscrible(ShopItemButton* button) {
    for (const auto& b : buttons_)
        if (b.get() == button) return;
    buttons_.emplace_back(button);
}

void ShopItemGroup::AdjustBuyButtonSprite() {
    ShopItemButton* item = selected();
    if (!item) return;
    GameObject* buy = _mainButtonBackground ? _mainButtonBackground->gameObject() : nullptr;
    if (item->_unlocked) {
        if (buy) buy->SetActive(false);
        return;
    }
    if (buy) buy->SetActive(true);
    const bool buyable = item->Buyable();
    if (_mainButtonBackground) {
        const auto& face = buyable ? _buttonBuyableSprite : _buttonCantBuyableSprite;
        // Without a sprite for this state the button keeps its present face.
        if (face) _mainButtonBackground->sprite = face;
    }
    Show(RewardBuyWeapon, item->_isRewarded && buyable);
    Show(GreyRewardBuyWeapon, item->_isRewarded && !buyable);
    Show(MoneyBuyWeapon, !item->_isRewarded && buyable);
    Show(GreyMoneyBuyWeapon, !item->_isRewarded && !buyable);
    // The normal and the grey label both get the text, so whichever of the two is visible is up to
    // date.
    if (item->_isRewarded) {
        SetText(_buyButtonText, item->GetButtonString());
        SetText(_buyGreyButtonText, item->GetButtonString());
    } else {
        SetText(_buyPriceText, std::to_string(item->_moneyCount));
        SetText(_buyGreyPriceText, std::to_string(item->_moneyCount));
    }
}

void ShopItemGroup::BuyWeapon() {
    if (ShopItemButton* item = selected()) item->BuyItem();
}

}  // namespace Tolvane::UI

