// The shop's pager: the item buttons of a tab lie on two or three horizontal pages (children
// whose name contains "Page") that slide left and right, with a dot per page and two arrows.
// The pager moves its own local x (the anchored x of its rectangle); swipes drag it along with
// the finger (PageSwipe) and then change page or slide back.
//
// Instance is the pager of the tab on screen: set at the end of the first frame after it is
// enabled, cleared when it is disabled. Enabling starts again on page 0.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
}

class ShopPages : public eng::Component {
    COMPONENT(ShopPages)
public:
    static inline eng::Ref<ShopPages> Instance;

    std::vector<eng::Ref<eng::GameObject>> pages;  // children named "...Page...", in child order
    std::vector<eng::Ref<eng::GameObject>> dots;   // one per page
    int activePage = 0;
    int maxActivePage = 0;
    eng::Ref<eng::GameObject> leftArrow, rightArrow;
    float Xpos = 0.0f;  // local x the pager moves to
    eng::Color transparetWhite = eng::Color(1, 1, 1, 0.35f);
    float _shopDistance = 0.0f;  // local x of page 1 - local x of page 0
    float page0possX = 0.0f, page1possX = 0.0f, page2possX = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // +1 next page, -1 previous.
    void changePage(int direction);
    // Slides back onto the current page.
    void FixShopPosition();
    // The transform that swipes move (the pager's own).
    eng::Transform* GetCurrentShopPage();

    // Local x of a UI object (its anchored x) or of a plain object.
    static float LocalX(const eng::GameObject* go);
    static void SetLocalX(eng::GameObject* go, float x);

private:
    void CollectPages();
    void MoveTo(float x, float duration);
    void PaintDots(float selectedScale);
    void PaintArrows();
    eng::Routine SetUpAtEndOfFrame();
};
