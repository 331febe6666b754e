// The handle of an on/off switch: a drag that begins on it flips the ToggleController of its
// parent, so the switch can be flicked as well as tapped.
#pragma once

#include "platform/component.h"
#include "platform/ui_events.h"

class ToggleController;

class ToggleButton : public eng::Component, public eng::IBeginDragHandler {
    COMPONENT(ToggleButton)
public:
    eng::Ref<ToggleController> toggle;  // the parent's switch

    void Awake() override;
    void OnBeginDrag(const eng::PointerEventData& e) override;
};
