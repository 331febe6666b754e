// The shop's tabs: selecting one paints it active, shows its item panel (the panel at the tab's
// sibling index) and hides the others, and tells that tab's item group which item is selected.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Sprite;
}

namespace Tolvane::UI {

class TabButton;
class WeaponGroup;
class SkinGroup;
class AccessoriesGroup;

class TabGroup : public eng::Component {
    COMPONENT(TabGroup)
public:
    std::vector<eng::Ref<TabButton>> _tabButtons;
    std::shared_ptr<eng::Sprite> _tabIdle, _tabActive;
    eng::Color _idleColor = eng::Color::white(), _selectedColor = eng::Color::white();
    eng::Ref<TabButton> _selectedTabButton;
    std::vector<eng::Ref<eng::GameObject>> _itemPanelList;  // one per tab, in the tabs' order
    eng::Ref<WeaponGroup> _weaponGroup;
    eng::Ref<SkinGroup> _skinGroup;
    eng::Ref<AccessoriesGroup> _accessoriesGroup;

    void Start() override;
    void Subscrible(TabButton* button);
    void OnTabSelected(TabButton* button);
    void OnTabExit(TabButton* button);
    void ResetTabs();
    // For a screen control: every group repaints, then the tabs.
    void RefreshShopPanel();
};

}  // namespace Tolvane::UI
