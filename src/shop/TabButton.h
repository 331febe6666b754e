// A tab of the shop (weapons, skins, accessories): a click selects it in its TabGroup, which
// shows the tab's panel; sliding off it repaints the idle tabs.
#pragma once

#include "platform/component.h"
#include "platform/ui_events.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace Tolvane::UI {

enum class TabButtonType { Weapon = 0, Skin = 1, Accesuary = 2 };

class TabGroup;

class TabButton : public eng::Component, public eng::IPointerClickHandler, public eng::IPointerExitHandler {
    COMPONENT(TabButton)
public:
    eng::Ref<TabGroup> _tabGroup;
    eng::Ref<eng::Text> _text;
    eng::Ref<eng::Image> _backGround;  // its own image
    TabButtonType _buttonType = TabButtonType::Weapon;

    void Awake() override;
    void OnPointerClick(const eng::PointerEventData& e) override;
    void OnPointerExit(const eng::PointerEventData& e) override;
    // Selects the tab as a click does.
    void Click();
};

}  // namespace Tolvane::UI
