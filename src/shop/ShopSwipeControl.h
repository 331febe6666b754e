// The swipe surface behind a tab's item buttons: drags the shop's pages with the finger and
// changes page on release (PageSwipe).
#pragma once

#include "platform/component.h"
#include "platform/ui_events.h"
#include "shop/PageSwipe.h"

namespace Tolvane::UI {

class ShopSwipeControl : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
    COMPONENT(ShopSwipeControl)
public:
    PageSwipe swipe;

    void Update() override;
    void OnPointerDown(const eng::PointerEventData& e) override { swipe.Down(e.position); }
    void OnPointerUp(const eng::PointerEventData& e) override { swipe.Up(e.position, false); }
};

}  // namespace Tolvane::UI
