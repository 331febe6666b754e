/*
 * Passes the pointer's position to the PageSwipe on each frame in which that reports a press.
 */
#include "shop/ShopSwipeControl.h"

#include "platform/input.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ShopSwipeControl, "ShopSwipeControl") {}

void ShopSwipeControl::Update() {
    if (!swipe._pressing) return;
    const Vector3 p = Input::mousePosition();
    swipe.Drag({p.x, p.y});
}

}  // namespace Tolvane::UI
