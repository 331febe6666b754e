/*
 * Turns a press, its moves and its release into a tap, a page change or a slide back. Down starts
 * the gesture and remembers the pager's transform, Drag shifts that transform by each pointer
 * step, and Up ends the gesture and leaves the final slide to the pager. Drag and Up do nothing
 * unless Down came first.
 */
#include "shop/PageSwipe.h"

#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "shop/ShopPages.h"

using namespace eng;

namespace Tolvane::UI {

void PageSwipe::Down(Vector2 pointer) {
    _pressing = true;
    _left = false;
    _pressDownPosition = _lastMousePosition = pointer;
    ShopPages* pager = ShopPages::Instance.get();
    _targetTransform = pager ? pager->GetCurrentShopPage() : nullptr;
}

void PageSwipe::Drag(Vector2 pointer) {
    if (!_pressing) return;
    _difrence = pointer.x - _lastMousePosition.x;
    _lastMousePosition = pointer;
    Transform* t = _targetTransform.get();
    if (!t || _difrence == 0.0f) return;
    // Screen pixels to the pager's canvas units.
    float scale = 1.0f;
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
        if (Canvas* c = rt->canvas()) scale = c->scaleFactor();
    // At a scale factor of 2, a 30 pixel move shifts the pager by 15 units.
    ShopPages::SetLocalX(t->gameObject(), ShopPages::LocalX(t->gameObject()) + _difrence / (scale > 0 ? scale : 1.0f));
}

PageSwipe::Result PageSwipe::Up(Vector2 pointer, bool tapAllowed) {
    if (!_pressing) return Result::None;
    _pressing = false;
    _pressUpPosition = pointer;
    // Press minus release, so a leftward swipe is positive: from 400 to 200 gives 200, enough for
    // the next page.
    const Vector2 d{_pressDownPosition.x - pointer.x, _pressDownPosition.y - pointer.y};
    if (tapAllowed && std::sqrt(d.x * d.x + d.y * d.y) < kTapDistance && !_left) {
        // The pages may have moved a little with the finger.
        if (ShopPages* pager = ShopPages::Instance.get()) pager->FixShopPosition();
        return Result::Tap;
    }
    ShopPages* pager = ShopPages::Instance.get();
    if (!pager) return Result::None;
    if (d.x <= -kPageDistance && pager->activePage > 0) {
        Log::Write("sag");
        pager->changePage(-1);
        return Result::Previous;
    }
    if (d.x >= kPageDistance && pager->activePage < pager->maxActivePage) {
        Log::Write("sol");
        pager->changePage(1);
        return Result::Next;
    }
    // A long swipe beyond the first or last page ends here too.
    pager->FixShopPosition();
    return Result::SlideBack;
}

}  // namespace Tolvane::UI
