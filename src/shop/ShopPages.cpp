/*
 * Slides a row of shop pages by moving their common parent, while dots and arrows show which page
 * is current. Awake and OnEnable collect the pages and return to the first one; page positions are
 * measured at the end of the frame, when Instance is also set for PageSwipe to find. changePage
 * and FixShopPosition choose a target in Xpos and hand it to MoveTo.
 */
#include "shop/ShopPages.h"

#include <string>

#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace eng;

REFLECT(ShopPages, "ShopPages") {
    REFLECT_FIELDS(dots, leftArrow, rightArrow, transparetWhite);
    REFLECT_METHODS(FixShopPosition);
}

namespace {
void Paint(GameObject* go, const Color& c) {
    if (!go) return;
    if (auto* img = go->GetComponent<Image>()) img->color = c;
}
}  // namespace

// UI objects are placed by their anchored position and others by their local position; SetLocalX
// makes the same choice, so the two agree.
float ShopPages::LocalX(const GameObject* go) {
    if (!go) return 0.0f;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt->anchoredPosition.x;
    return go->transform()->localPosition().x;
}

void ShopPages::SetLocalX(GameObject* go, float x) {
    if (!go) return;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        rt->anchoredPosition.x = x;
        return;
    }
    Vector3 p = go->transform()->localPosition();
    p.x = x;
    go->transform()->SetLocalPosition(p);
}

void ShopPages::CollectPages() {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        // Any direct child with "Page" in its name counts, in child order. Those already listed
        // are skipped, because both Awake and OnEnable call this.
        if (child->name.find("Page") == std::string::npos) continue;
        bool listed = false;
        for (const auto& p : pages) listed = listed || p.get() == child;
        if (!listed) pages.emplace_back(child);
    }
}

void ShopPages::Awake() {
    CollectPages();
    maxActivePage = static_cast<int>(pages.size()) - 1;
    Paint(leftArrow.get(), transparetWhite);
    SetLocalX(gameObject(), 0.0f);
}

void ShopPages::OnEnable() {
    activePage = 0;
    Xpos = 0.0f;
    // A slide still running from before would otherwise pull the pager away from the first page
    // again.
    Tweens::Kill(gameObject());
    Paint(leftArrow.get(), transparetWhite);
    SetLocalX(gameObject(), 0.0f);
    CollectPages();
    for (size_t k = 0; k < dots.size(); ++k) {
        GameObject* dot = dots[k].get();
        if (!dot) continue;
        dot->SetActive(true);
        Tweens::Kill(dot);
    }
    PaintDots(1.2f);
    StartRoutine(SetUpAtEndOfFrame());
}

Routine ShopPages::SetUpAtEndOfFrame() {
    co_await EndOfFrame();
    Instance = this;
    if (pages.size() >= 2) {
        _shopDistance = LocalX(pages[1].get()) - LocalX(pages[0].get());
        page0possX = 0.0f;
        page1possX = LocalX(pages[1].get());
        if (pages.size() > 2) {
            // The third page is placed by the spacing of the first two: with those at 0 and 800 it
            // goes to 1600.
            SetLocalX(pages[2].get(), page1possX + _shopDistance);
            page2possX = LocalX(pages[2].get());
        }
    }
    Log::Write("Shop Page Active");
}

void ShopPages::OnDisable() {
    // Cleared only by the pager that holds it, so disabling one does not unregister another.
    if (Instance.get() == this) Instance = nullptr;
    Log::Write("Shop Page Deactive");
}

void ShopPages::MoveTo(float x, float duration) {
    // The running slide is stopped first, so two tweens never pull the pager to different places.
    Tweens::Kill(gameObject());
    GameObject* self = gameObject();
    Tweens::To(
        self, [self] { return LocalX(self); }, [self](float v) { SetLocalX(self, v); }, x, duration);
}

void ShopPages::changePage(int direction) {
    const int before = activePage;
    if (direction == -1 && activePage > 0) {
        // The pager moves opposite to the page it reveals: a page at 800 is shown with the pager
        // at -800.
        Xpos = activePage == 1 ? page0possX : -page1possX;
        --activePage;
    } else if (direction == 1 && activePage < maxActivePage) {
        Xpos = activePage == 0 ? -page1possX : -page2possX;
        ++activePage;
    }
    // At either end nothing slides, though the dots and arrows are still repainted.
    if (activePage != before) MoveTo(Xpos, 0.3f);
    PaintDots(1.4f);
    PaintArrows();
}

void ShopPages::FixShopPosition() {
    switch (activePage) {
        case 0: Xpos = page0possX; break;
        case 1: Xpos = -page1possX; break;
        case 2: Xpos = -page2possX; break;
        default: return;
    }
    MoveTo(Xpos, 0.1f);
}

// This is the pager's own transform, so dragging it moves all the pages together.
Transform* ShopPages::GetCurrentShopPage() { return transform(); }

void ShopPages::PaintDots(float selectedScale) {
    for (size_t k = 0; k < dots.size(); ++k) {
        GameObject* dot = dots[k].get();
        if (!dot) continue;
        const bool current = static_cast<int>(k) == activePage;
        auto* img = dot->GetComponent<Image>();
        if (img) {
            Tweens::To(
                img, [img] { return img->color; }, [img](Color c) { img->color = c; },
                current ? Color::white() : transparetWhite, 0.2f);
        }
        Tweens::Scale(dot->transform(), current ? selectedScale : 1.0f, 0.2f);
    }
}

void ShopPages::PaintArrows() {
    // An arrow dims when there is no page on its side; with a single page both do.
    Paint(leftArrow.get(), activePage == 0 ? transparetWhite : Color::white());
    Paint(rightArrow.get(), activePage == maxActivePage ? transparetWhite : Color::white());
}
