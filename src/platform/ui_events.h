// Pointer events for UI widgets.
//
// A component receives pointer events by also deriving from one or more of these interfaces:
//
//     class Joystick : public eng::Component, public eng::IBeginDragHandler, public eng::IDragHandler {
//         void OnBeginDrag(const eng::PointerEventData& e) override { ... }
//         void OnDrag(const eng::PointerEventData& e) override { origin += e.delta; }
//     };
//
// UI::ProcessInput (ui.h) sends them in frame phase 5, before any Update. The pointer is a
// finger: events only flow while it is down (there is no hover on a phone, so enter and exit
// mean sliding onto and off an object). The object hit under the
// finger is the topmost raycast-target graphic; the event goes to the nearest object at or above
// it in the hierarchy that has a handler for it, and there to every active, enabled component
// implementing that interface:
// - OnPointerDown when the finger goes down over it;
// - OnPointerEnter / OnPointerExit when the finger slides onto / off it while down, and
//   OnPointerExit when the finger lifts (a finger that went down on no UI object, such as the
//   steering drag, belongs to the game until it lifts: sliding it over the UI sends nothing);
// - OnPointerUp on release, to the object that got the down (wherever the finger is now);
// - OnPointerClick on release when the finger is still over the object it went down on;
// - OnBeginDrag once the finger has moved more than UI::dragThreshold pixels from where it went
//   down, then OnDrag every frame it moves, then OnEndDrag on release. Drag events go to the
//   object under the press that handles dragging. When that is not the pressed object, the drag
//   takes over: the pressed object gets OnPointerUp and no click.
#pragma once

#include "platform/math.h"

namespace eng {

struct PointerEventData {
    Vector2 position;       // finger position, framebuffer pixels, origin bottom left
    Vector2 delta;          // movement since the previous frame, pixels
    Vector2 pressPosition;  // where the finger went down
    bool dragging = false;  // moved past the drag threshold since going down
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace eng
