/*
 * Keeps one skin selected and carries that choice to the card backgrounds, the buy button and the
 * gun previewed by the weapon tab. OnTabSelected stores the button first, because AdjustSkinWeapon
 * and ResetTabs both read _selectedSkinButton. Start repaints without dressing the gun; that waits
 * for a selection.
 */
#include "shop/SkinGroup.h"

#include <vector>

#include "platform/render.h"
#include "shop/ShopWeaponRotate.h"
#include "shop/SkinButton.h"
#include "shop/WeaponButton.h"
#include "shop/WeaponGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(SkinGroup, "SkinGroup") {
    r.base<ShopItemGroup>();
    REFLECT_FIELDS(_selectedSkinButton, _weaponGroup);
    REFLECT_METHODS(ClickTabDelay, FirstSkinButtonCLick);
}

void SkinGroup::Start() { ResetTabs(); }

ShopItemButton* SkinGroup::selected() const { return _selectedSkinButton.get(); }

void SkinGroup::OnTabSelected(Shop::SkinButton* button) {
    if (!button) return;
    _selectedSkinButton = button;
    AdjustSkinWeapon();
    // The selected card is painted here because ResetTabs skips it.
    button->SetBackground(button->_unlocked ? _selectAndOpenItem : _selectAndCloseItem);
    ResetTabs();
}

void SkinGroup::FirstSkinButtonCLick() { OnTabSelected(_selectedSkinButton.get()); }

// Makes the same selection as FirstSkinButtonCLick, but after the current frame has ended.
Routine SkinGroup::ClickTabDelay() {
    co_await EndOfFrame();
    OnTabSelected(_selectedSkinButton.get());
}

void SkinGroup::ResetTabs() {
    AdjustBuyButtonSprite();
    for (const auto& ref : buttons_) {
        ShopItemButton* b = ref.get();
        if (!b || b == _selectedSkinButton.get()) continue;
        b->SetBackground(b->_unlocked ? _weaponOpenSprite : _weaponCloseSprite);
    }
}

void SkinGroup::AdjustSkinWeapon() {
    Shop::SkinButton* skin = _selectedSkinButton.get();
    WeaponGroup* weapons = _weaponGroup.get();
    // Without a selected weapon there is no tier to look up, so the preview keeps what it wears.
    if (!skin || !weapons || !weapons->_selected3DWeapon || !weapons->_selectedWeaponButton) return;
    // Shop weapon k is the soldier's tier k + 4 (the first tiers are not sold).
    const int tier = weapons->_selectedWeaponButton->_itemCount + 4;
    // A skin without textures (the classic look) gives the gun its own look back.
    std::shared_ptr<Texture> texture;
    // A list too short for the tier also leaves the texture null: weapon 2 is tier 6, which six
    // textures (0 to 5) do not reach.
    if (tier >= 0 && tier < static_cast<int>(skin->_weaponTextures.size()))
        texture = skin->_weaponTextures[static_cast<size_t>(tier)];
    if (auto* preview = weapons->_selected3DWeapon->GetComponent<ShopWeaponRotate>())
        preview->ChangeWeaponSprite(texture);
}

}  // namespace Tolvane::UI
