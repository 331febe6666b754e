#include "shop/TabButton.h"

#include "platform/ui.h"
#include "shop/TabGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT_ENUM(TabButtonType, {{"Weapon", 0}, {"Skin", 1}, {"Accesuary", 2}});

REFLECT(TabButton, "TabButton") {
    REFLECT_FIELDS(_tabGroup, _text, _buttonType);
    REFLECT_METHODS(Click);
}

// Registered at creation (not on the first frame) so the group's first selection paints every tab.
void TabButton::Awake() {
    _backGround = gameObject()->GetComponent<Image>();
    if (_tabGroup) _tabGroup->Subscrible(this);
}

void TabButton::OnPointerClick(const PointerEventData&) { Click(); }

void TabButton::OnPointerExit(const PointerEventData&) {
    if (_tabGroup) _tabGroup->OnTabExit(this);
}

void TabButton::Click() {
    if (_tabGroup) _tabGroup->OnTabSelected(this);
}

}  // namespace Tolvane::UI
