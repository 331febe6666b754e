#include "shop/SkinGroup.h"

#include <vector>

#include "platform/render.h"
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
    button->SetBackground(button->_unlocked ? _selectAndOpenItem : _selectAndCloseItem);
    ResetTabs();
}

void SkinGroup::FirstSkinButtonCLick() { OnTabSelected(_selectedSkinButton.get()); }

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
    if (!skin || !weapons || !weapons->_selected3DWeapon || !weapons->_selectedWeaponButton) return;
    // Shop weapon k is the soldier's tier k + 4 (the first tiers are not sold).
    const int tier = weapons->_selectedWeaponButton->_itemCount + 4;
    if (tier < 0 || tier >= static_cast<int>(skin->_weaponTextures.size())) return;
    const std::shared_ptr<Texture>& texture = skin->_weaponTextures[static_cast<size_t>(tier)];
    if (!texture) return;
    std::vector<MeshRenderer*> renderers;
    weapons->_selected3DWeapon->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) r->material()->mainTexture = texture;
}

}  // namespace Tolvane::UI
