/*
 * Selecting a button updates the weapon preview first, then the buy button and the backgrounds of
 * the other tabs, and last the background of the chosen tab. The preview belongs to the weapon
 * tab's group, so both tabs meet in its _selected3DWeapon.
 */
#include "shop/AccessoriesGroup.h"

#include "shop/AccessoriesButton.h"
#include "shop/ShopWeaponRotate.h"
#include "shop/WeaponGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(AccessoriesGroup, "AccessoriesGroup") {
    r.base<ShopItemGroup>();
    REFLECT_FIELDS(_selectedAccessoriesButton, _weaponGroup);
}

void AccessoriesGroup::Start() { ResetTabs(); }

ShopItemButton* AccessoriesGroup::selected() const { return _selectedAccessoriesButton.get(); }

void AccessoriesGroup::OnTabSelected(AccessoriesButton* button) {
    if (!button) return;
    // Must precede ResetTabs, which skips the selected button and would otherwise treat the
    // previous one as current.
    _selectedAccessoriesButton = button;
    AdjustAccessoriesWeapon();
    ResetTabs();
    button->SetBackground(button->_unlocked ? _selectAndOpenItem : _selectAndCloseItem);
}

void AccessoriesGroup::ResetTabs() {
    AdjustBuyButtonSprite();
    for (const auto& ref : buttons_) {
        ShopItemButton* b = ref.get();
        if (!b || b == _selectedAccessoriesButton.get()) continue;
        b->SetBackground(b->_unlocked ? _weaponOpenSprite : _weaponCloseSprite);
    }
}

void AccessoriesGroup::AdjustAccessoriesWeapon() {
    // With no weapon previewed yet there is nothing to dress, and the selection still stands.
    if (!_selectedAccessoriesButton || !_weaponGroup || !_weaponGroup->_selected3DWeapon) return;
    if (auto* preview = _weaponGroup->_selected3DWeapon->GetComponent<ShopWeaponRotate>())
        preview->OpenAcces(_selectedAccessoriesButton->_itemCount);
}

}  // namespace Tolvane::UI
