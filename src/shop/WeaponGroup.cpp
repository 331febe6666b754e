/*
 * Keeps one weapon selected in the shop and makes the buttons, the preview models, and the skin
 * and accessory tabs follow it. Both selection entries go through Select, which stores the button
 * and its model before it refreshes the rest, because the refresh methods read those two fields.
 */
#include "shop/WeaponGroup.h"

#include "boot/progress_keys.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/AccessoriesGroup.h"
#include "shop/SkinGroup.h"
#include "shop/WeaponButton.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(WeaponGroup, "WeaponGroup") {
    r.base<ShopItemGroup>();
    REFLECT_FIELDS(_selectedWeaponButton, _3dWeaponArray, _skinGroup, _accesGroup);
}

void WeaponGroup::Start() { ResetTabs(); }

ShopItemButton* WeaponGroup::selected() const { return _selectedWeaponButton.get(); }

void WeaponGroup::Select(WeaponButton* button) {
    _selectedWeaponButton = button;
    const int k = button->_itemCount;
    // An index without a model leaves this reference empty, and Adjust3DWeapon then hides all the
    // previews.
    _selected3DWeapon = k >= 0 && k < static_cast<int>(_3dWeaponArray.size()) ? _3dWeaponArray[static_cast<size_t>(k)]
                                                                               : Ref<GameObject>();
    if (_skinGroup) _skinGroup->AdjustSkinWeapon();
    if (_accesGroup) _accesGroup->AdjustAccessoriesWeapon();
    Adjust3DWeapon();
    ResetTabs();
    // The selected button is painted here because ResetTabs skips it.
    if (!button->_unlocked) button->SetBackground(button->Buyable() ? _selectAndCloseItem : _weaponOpenGreenSprite);
    else button->SetBackground(_selectAndOpenItem);
}

// Selects without saving and without setting `first`, so the next unlocked selection through
// OnTabSelected still saves nothing.
void WeaponGroup::OnTabSelectedFirst(WeaponButton* button) {
    if (button) Select(button);
}

void WeaponGroup::OnTabSelected(WeaponButton* button) {
    if (!button) return;
    Select(button);
    if (!button->_unlocked) return;
    if (first) Prefs().SetInt(Keys::SelectedWeaponLevel, button->_itemCount + 1);
    first = true;
}

void WeaponGroup::ResetTabs() {
    AdjustBuyButtonSprite();
    Adjust3DWeapon();
    for (const auto& ref : buttons_) {
        ShopItemButton* b = ref.get();
        if (!b || b == _selectedWeaponButton.get()) continue;
        b->SetBackground(b->_unlocked ? _weaponOpenSprite : (b->Buyable() ? _weaponCloseSprite : _weaponGreyCloseSprite));
    }
}

void WeaponGroup::Adjust3DWeapon() {
    for (const auto& w : _3dWeaponArray)
        if (w) w->SetActive(w.get() == _selected3DWeapon.get());
}

}  // namespace Tolvane::UI
