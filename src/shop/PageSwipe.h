// The page swipe gesture the shop shares between its swipe surface and its item buttons: the
// pages follow the finger while it is down; on release a move of 150 pixels or more changes
// page (leftwards: next, rightwards: previous) and anything shorter slides back. Item buttons
// first ask whether the release was a tap (press and release within 20 pixels, the finger
// never having left the button): a tap selects the item and pages nothing.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace Tolvane::UI {

class PageSwipe {
public:
    static constexpr float kPageDistance = 150.0f;  // pixels
    static constexpr float kTapDistance = 20.0f;    // pixels

    bool _pressing = false;
    eng::Vector2 _pressDownPosition, _pressUpPosition, _lastMousePosition;
    eng::Ref<eng::Transform> _targetTransform;  // the pager's transform
    float _difrence = 0.0f;                     // last frame's horizontal pointer movement
    bool _left = false;                         // the finger left the button since going down

    void Down(eng::Vector2 pointer);
    // Each frame while pressing: drags the pages by the pointer's horizontal movement.
    void Drag(eng::Vector2 pointer);
    void Exit() { _left = true; }
    enum class Result { None, Tap, Next, Previous, SlideBack };
    // Release: what the gesture was; pages (or slides back) unless it was a tap and `tapAllowed`.
    Result Up(eng::Vector2 pointer, bool tapAllowed);
};

}  // namespace Tolvane::UI
