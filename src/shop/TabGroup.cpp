/*
 * Ties the row of tabs to the item panels and the three item groups. OnTabSelected records the new
 * tab before calling ResetTabs, which paints the others idle and would otherwise repaint the new
 * one too. It then switches panels and hands the group its own remembered item, so a tab opens on
 * the item last selected there.
 */
#include "shop/TabGroup.h"

#include "platform/ui.h"
#include "shop/AccessoriesButton.h"
#include "shop/AccessoriesGroup.h"
#include "shop/SkinGroup.h"
#include "shop/TabButton.h"
#include "shop/WeaponButton.h"
#include "shop/WeaponGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(TabGroup, "TabGroup") {
    REFLECT_FIELDS(_tabIdle, _tabActive, _idleColor, _selectedColor, _selectedTabButton, _itemPanelList,
        _weaponGroup, _skinGroup, _accessoriesGroup);
    REFLECT_METHODS(RefreshShopPanel);
}

namespace {
void Paint(TabButton* b, const std::shared_ptr<Sprite>& sprite, const Color& color) {
    // A missing sprite keeps the present picture, while the text still changes colour.
    if (b->_backGround && sprite) b->_backGround->sprite = sprite;
    if (b->_text) b->_text->color = color;
}
}  // namespace

void TabGroup::Start() {
    OnTabSelected(_selectedTabButton.get());
    // Runs whichever tab starts selected, so the weapon group gets its first selection even when
    // the shop opens on skins.
    if (_weaponGroup) _weaponGroup->OnTabSelectedFirst(_weaponGroup->_selectedWeaponButton.get());
}

void TabGroup::Subscrible(TabButton* button) {
    // A tab that signs up twice is kept once.
    for (const auto& b : _tabButtons)
        if (b.get() == button) return;
    _tabButtons.emplace_back(button);
}

void TabGroup::OnTabSelected(TabButton* button) {
    if (!button) return;
    _selectedTabButton = button;
    Paint(button, _tabActive, _selectedColor);
    ResetTabs();
    // The order of the tabs under their parent must match _itemPanelList: the tab at index 1 shows
    // panel 1, and an index past the end hides all panels.
    const int index = button->transform()->GetSiblingIndex();
    for (size_t i = 0; i < _itemPanelList.size(); ++i)
        if (_itemPanelList[i]) _itemPanelList[i]->SetActive(static_cast<int>(i) == index);
    switch (button->_buttonType) {
        case TabButtonType::Weapon:
            if (_weaponGroup) _weaponGroup->OnTabSelected(_weaponGroup->_selectedWeaponButton.get());
            break;
        case TabButtonType::Skin:
            if (_skinGroup) _skinGroup->FirstSkinButtonCLick();
            break;
        case TabButtonType::Accesuary:
            if (_accessoriesGroup) _accessoriesGroup->OnTabSelected(_accessoriesGroup->_selectedAccessoriesButton.get());
            break;
    }
}

// Which tab was left does not matter, since the selected one is skipped and keeps its active look.
void TabGroup::OnTabExit(TabButton*) { ResetTabs(); }

void TabGroup::ResetTabs() {
    for (const auto& ref : _tabButtons)
        if (TabButton* b = ref.get(); b && b != _selectedTabButton.get()) Paint(b, _tabIdle, _idleColor);
}

// No tab is selected here, so the panel on screen stays the same.
void TabGroup::RefreshShopPanel() {
    if (_weaponGroup) _weaponGroup->ResetTabs();
    if (_skinGroup) _skinGroup->ResetTabs();
    if (_accessoriesGroup) _accessoriesGroup->ResetTabs();
    ResetTabs();
}

}  // namespace Tolvane::UI
