// UI components (canvas, groups, buttons, sliders), their reflection, and pointer event dispatch.
#include "platform/ui.h"

#include <cmath>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui_internal.h"

namespace eng {

using detail::UISystem;

// Registers the UI types by name for content, runs the button and slider widgets, and turns the
// pointer state of a frame into events. UI::ProcessInput lays out the screen canvases, then
// UISystem::ProcessPointer hit-tests that layout and picks Press, Move or Release. These climb
// from the hit object to the nearest handler and send it the event, which is how Button and Slider
// hear of the finger. The press, drag and hover references and data_ carry a gesture from one
// frame to the next, so a path that skips hit-testing must still keep the position current.
REFLECT_ENUM(RenderMode, {{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}});
REFLECT_ENUM(CanvasScaler::ScaleMode, {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
REFLECT_ENUM(CanvasScaler::ScreenMatchMode, {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
REFLECT_ENUM(Image::Type, {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
REFLECT_ENUM(Image::FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
REFLECT_ENUM(TextAnchor, {{"UpperLeft", 0},
                          {"UpperCenter", 1},
                          {"UpperRight", 2},
                          {"MiddleLeft", 3},
                          {"MiddleCenter", 4},
                          {"MiddleRight", 5},
                          {"LowerLeft", 6},
                          {"LowerCenter", 7},
                          {"LowerRight", 8}});
REFLECT_ENUM(HorizontalWrapMode, {{"Wrap", 0}, {"Overflow", 1}});
REFLECT_ENUM(VerticalWrapMode, {{"Truncate", 0}, {"Overflow", 1}});
REFLECT_ENUM(Slider::Direction, {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

REFLECT(Canvas, "Canvas") {
    REFLECT_FIELDS(renderMode, sortingOrder, billboard);
}

REFLECT(CanvasScaler, "CanvasScaler") {
    REFLECT_FIELDS(uiScaleMode, referenceResolution, screenMatchMode, matchWidthOrHeight, scaleFactor);
}

REFLECT(RectTransform, "RectTransform") {
    REFLECT_FIELDS(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

REFLECT(Graphic, "Graphic") {
    REFLECT_FIELDS(color, raycastTarget);
}

REFLECT(Image, "Image") {
    r.base<Graphic>();
    REFLECT_FIELDS(sprite);
    r.field("type", &Image::imageType);
    REFLECT_FIELDS(fillMethod, fillOrigin, fillAmount, fillClockwise, fillCenter, preserveAspect,
                   pixelsPerUnitMultiplier);
}

REFLECT(Text, "Text") {
    r.base<Graphic>();
    REFLECT_FIELDS(text, font, fontSize, alignment, horizontalOverflow, verticalOverflow, lineSpacing,
                   outlineColor, outlineWidth, shadowColor, shadowOffset);
}

REFLECT(CanvasGroup, "CanvasGroup") {
    REFLECT_FIELDS(alpha, interactable, blocksRaycasts, ignoreParentGroups);
}

REFLECT(Button, "Button") {
    REFLECT_FIELDS(interactable, targetGraphic, normalColor, pressedColor, disabledColor, fadeDuration,
                   pressedScale, onClickTarget, onClickMethods, onClickTargets);
    // Makes Click callable by name, so the onClickMethods of one button can trigger another
    // button.
    REFLECT_METHODS(Click);
}

REFLECT(Slider, "Slider") {
    REFLECT_FIELDS(minValue, maxValue, value, wholeNumbers, interactable, direction, fillRect, handleRect);
}

// ---- canvas ----

namespace {
// Shared by all worlds and incremented before use, so the first canvas gets 1 and 0 marks one that
// was never enabled.
uint64_t g_enableSerial = 0;

// Whether every enclosing CanvasGroup lets the subtree of `t` interact.
bool GroupsAllowInteraction(const Transform* t) {
    // The walk starts at `t` itself, so a group on the widget's own object counts too.
    for (; t; t = t->parent()) {
        const CanvasGroup* g = detail::FindOn<CanvasGroup>(t->gameObject());
        // A disabled group is skipped whole: its ignoreParentGroups does not stop the walk either.
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        // Tested after the group's own flag: an interactable group with ignoreParentGroups works
        // below a switched-off parent, but one that is itself switched off still refuses.
        if (g->ignoreParentGroups) break;
    }
    return true;
}
}  // namespace

void Canvas::OnEnable() {
    // A fresh serial on each enable means that a canvas switched off and on again moves behind its
    // equals in registration order, and so draws on top of them.
    enableSerial_ = ++g_enableSerial;
    if (World* w = world()) w->Get<UISystem>().Add(this);
}

void Canvas::OnDisable() {
    if (World* w = world()) w->Get<UISystem>().Remove(this);
}

RectTransform* Graphic::rectTransform() const { return detail::FindOn<RectTransform>(gameObject()); }

// ---- button ----

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return detail::FindOn<Graphic>(gameObject());
}

// Walks the groups on each call and caches nothing, so a change to a group takes effect without
// notifying its buttons.
bool Button::IsInteractable() const { return interactable && GroupsAllowInteraction(transform()); }

// Instant, so a button that starts out disabled appears in its disabled colour at once and does
// not fade from white.
void Button::Awake() { ApplyVisuals(true); }

void Button::OnDisable() {
    // Forgets the press, so a button disabled under the finger does not come back looking pressed.
    // Tint and scale are reset directly as well, since a fade in progress needs Update to finish.
    down_ = inside_ = false;
    tint_ = normalColor;
    scale_ = 1.0f;
    if (Graphic* g = Target()) g->SetStateTint(tint_);
    if (auto* rt = GetComponent<RectTransform>()) rt->visualScale = 1.0f;
}

void Button::Update() { ApplyVisuals(false); }

void Button::ApplyVisuals(bool instant) {
    const bool on = IsInteractable();
    // Drops the press for good: if interaction returns while the finger is still down, the button
    // stays unpressed until the next press.
    if (!on) down_ = false;
    const Color want = !on ? disabledColor : (isPressed() ? pressedColor : normalColor);
    const float wantScale = on && isPressed() ? pressedScale : 1.0f;
    // Unscaled time keeps the feedback moving while the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime;
    // A zero fadeDuration has to take this branch, because the step below divides by it.
    if (instant || fadeDuration <= 0) {
        tint_ = want;
    } else {
        // The step is the largest change per channel, and a full 0 to 1 change takes fadeDuration.
        // With dt 0.016 and fadeDuration 0.1 it is 0.16, so a channel going from 1 to 0.78 passes
        // 0.84 and arrives on the second frame.
        const float step = dt / fadeDuration;
        tint_ = {Mathf::MoveTowards(tint_.r, want.r, step), Mathf::MoveTowards(tint_.g, want.g, step),
                 Mathf::MoveTowards(tint_.b, want.b, step), Mathf::MoveTowards(tint_.a, want.a, step)};
    }
    // The punch: snap quickly towards the pressed size, spring back a little slower.
    if (instant) scale_ = wantScale;
    else scale_ += (wantScale - scale_) * (1.0f - std::exp(-dt * (wantScale < scale_ ? 40.0f : 20.0f)));
    // The exponential step covers a share of the remaining gap, so it creeps up on the target;
    // this ends the approach. At 60 frames per second, pressing from 1 towards 0.94 covers about
    // 49% of the gap in the first frame.
    if (std::fabs(scale_ - wantScale) < 1e-4f) scale_ = wantScale;
    if (Graphic* g = Target()) g->SetStateTint(tint_);
    if (auto* rt = detail::FindOn<RectTransform>(gameObject())) rt->visualScale = scale_;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    // Sets inside_ too, because isPressed needs both flags and the press should show without
    // relying on an earlier enter event.
    down_ = inside_ = true;
}
void Button::OnPointerUp(const PointerEventData&) { down_ = false; }
void Button::OnPointerEnter(const PointerEventData&) { inside_ = true; }
// down_ stays set, so sliding back onto the button shows it pressed again.
void Button::OnPointerExit(const PointerEventData&) { inside_ = false; }
void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Click() {
    // Checked here as well as on the press, since the group may have changed in between and code
    // can call Click directly.
    if (!IsInteractable()) return;
    Audio::Get().PlayClick();
    for (size_t i = 0; i < onClickMethods.size(); ++i) {
        const std::string& method = onClickMethods[i];
        // A null entry counts as absent. With three methods and one target set, method 0 uses its
        // own target and methods 1 and 2 use onClickTarget.
        GameObject* target = i < onClickTargets.size() && onClickTargets[i] ? onClickTargets[i].get() : onClickTarget.get();
        if (!target) {
            Log::Once("Button '" + std::string(name()) + "': no target object for onClick method '" + method + "'");
            // A missing target skips just this method; the later ones and the onClick listeners
            // still run.
            continue;
        }
        bool called = false;
        const auto& comps = target->components();
        for (size_t k = 0; k < comps.size() && !called; ++k) {
            Component* c = comps[k].get();
            const TypeInfo* ti = c->destroyed() ? nullptr : c->type();
            if (const MethodInfo* mi = ti ? ti->FindMethod(method) : nullptr) {
                mi->call(c);
                called = true;
            }
        }
        if (!called)
            Log::Once("Button '" + std::string(name()) + "': no component of '" + target->name + "' has a method '" +
                      method + "'");
    }
    onClick.Invoke();
}

// ---- slider ----

float Slider::Clean(float v) const {
    // Accepts a reversed range: minValue 10 and maxValue 0 give lo 0 and hi 10.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN compares false with everything, so clamping could not be relied on to bring it into
    // range.
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    // Rounding can leave the range, hence the second clamp to the whole numbers inside it. For 0.5
    // to 3.7, an input of 3.6 rounds to 4 and is brought back to 3.
    if (wholeNumbers) v = Mathf::Clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::SetValue(float v) {
    const float nv = Clean(v);
    const bool changed = nv != value;
    // Stored before the listeners run, so they read the new value, and a listener that sets the
    // same value again causes no further notification.
    value = nv;
    UpdateVisuals();
    if (changed) onValueChanged.Invoke(value);
}

float Slider::normalizedValue() const {
    // Equal bounds would make the division in the inverse interpolation meaningless, so the slider
    // shows as empty.
    if (Mathf::Approximately(minValue, maxValue)) return 0.0f;
    // Cleans again because `value` is a public field and may have been assigned out of range.
    return Mathf::InverseLerp(minValue, maxValue, Clean(value));
}

// Works in slider units, so whole numbers snap: 0.25 on a 0 to 10 slider gives 2.5, which rounds
// to 3, and the handle then sits at 0.3.
void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t))); }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* f = fillRect.get()) {
        // References to the anchors along the slider's axis; those across it keep their authored
        // values. At t 0.3 a normal fill spans 0 to 0.3 and a reversed one 0.7 to 1.
        float& lo = horizontal ? f->anchorMin.x : f->anchorMin.y;
        float& hi = horizontal ? f->anchorMax.x : f->anchorMax.y;
        lo = reverse ? 1.0f - t : 0.0f;
        hi = reverse ? 1.0f : t;
    }
    if (RectTransform* h = handleRect.get()) {
        const float at = reverse ? 1.0f - t : t;
        (horizontal ? h->anchorMin.x : h->anchorMin.y) = at;
        (horizontal ? h->anchorMax.x : h->anchorMax.y) = at;
    }
}

void Slider::Awake() {
    // Assigned directly, so correcting the authored value does not call onValueChanged.
    value = Clean(value);
    UpdateVisuals();
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable || !GroupsAllowInteraction(transform())) return;
    RectTransform* area = nullptr;
    // parentRect is null at a canvas root, in which case the next candidate is tried.
    if (handleRect) area = handleRect->parentRect();
    if (!area && fillRect) area = fillRect->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    Vector2 local;
    // On failure the value stays as it is, as for a slider on a world canvas.
    if (!area || !area->ScreenPointToLocal(screen, local)) return;
    const Rect r = area->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float extent = horizontal ? r.width : r.height;
    if (extent <= 0) return;
    // The pivot is the local origin, so r.x is usually negative. With width 200 and a centred
    // pivot r.x is -100, and local.x 50 gives (50 + 100) / 200 = 0.75, or 0.25 from right to left.
    // A finger beyond the bar gives a value outside 0 to 1, which SetNormalizedValue clamps.
    float t = horizontal ? (local.x - r.x) / r.width : (local.y - r.y) / r.height;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

// The value jumps to the finger on the press, before any drag threshold is reached.
void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

// ---- pointer events ----

namespace detail {
namespace {

// The nearest object at or above `go` with an active, enabled component implementing I.
template <class I>
GameObject* FindHandler(GameObject* go) {
    // Starting at the hit object and climbing lets a label inside a button resolve to the button.
    // An object whose handler is disabled is passed over and its parents are tried.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (const auto& c : g->components())
            if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
    }
    return nullptr;
}

GameObject* FindDragHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (const auto& c : g->components()) {
            Component* p = c.get();
            if (p->destroyed() || !p->isActiveAndEnabled()) continue;
            // One of the three interfaces is enough: Slider implements just IDragHandler and still
            // becomes the drag object.
            if (dynamic_cast<IDragHandler*>(p) || dynamic_cast<IBeginDragHandler*>(p) || dynamic_cast<IEndDragHandler*>(p))
                return g;
        }
    }
    return nullptr;
}

// Calls f on every active, enabled component of `go` implementing I. Handlers may add
// components or destroy objects (destruction is deferred), so the list is re-read each step.
template <class I, class F>
void Send(GameObject* go, F&& f) {
    if (!go) return;
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        // Tested at each step, because an earlier handler in this loop may have disabled or
        // destroyed a later component.
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (I* h = dynamic_cast<I*>(c)) f(*h);
    }
}

}  // namespace

void UISystem::SetHover(GameObject* hit) {
    GameObject* old = hover_.get();
    if (old == hit) return;
    GameObject* oldExit = FindHandler<IPointerExitHandler>(old);
    // Compares handlers, not hit objects: moving from a button's label to its background finds the
    // same button on both sides and sends neither exit nor enter.
    if (oldExit && oldExit != FindHandler<IPointerExitHandler>(hit))
        Send<IPointerExitHandler>(oldExit, [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    GameObject* newEnter = FindHandler<IPointerEnterHandler>(hit);
    if (newEnter && newEnter != FindHandler<IPointerEnterHandler>(old))
        Send<IPointerEnterHandler>(newEnter, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
    hover_.Reset(hit);
}

void UISystem::Press(GameObject* hit) {
    pressing_ = true;
    eligibleForClick_ = true;
    // Copies overUI, which is also true over a non-interactable graphic, so such a press counts as
    // over the UI even though `hit` is null.
    pressOverUI = overUI;
    data_.pressPosition = data_.position;
    data_.delta = {};
    data_.dragging = false;
    // Before the down event, so a handler sees enter first and then down.
    SetHover(hit);
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    if (press) Send<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else press = FindHandler<IPointerClickHandler>(hit);
    pressObj_.Reset(press);
    // Searched separately, so a button inside a draggable parent can take the press while the
    // parent waits for a drag.
    dragObj_.Reset(FindDragHandler(hit));
}

void UISystem::Move(GameObject* hit) {
    SetHover(hit);
    const bool moving = data_.delta.x != 0 || data_.delta.y != 0;
    // Measured from the press point, so a slow drag adds up over frames. With a threshold of 10, a
    // travel of (6, 8) is exactly 10 and not yet a drag, while (8, 8) is about 11.3 and is.
    if (!data_.dragging && (data_.position - data_.pressPosition).magnitude() > UI::dragThreshold) {
        data_.dragging = true;
        if (GameObject* drag = dragObj_.get()) {
            // The drag takes the pointer from a different pressed object: it gets its up, no click.
            if (GameObject* press = pressObj_.get(); press && press != drag) {
                Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
                // Cleared so that Release does not send a second up.
                pressObj_.Reset();
                eligibleForClick_ = false;
            }
            Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        }
    }
    // Runs in the frame the drag begins too, so begin is followed at once by the first drag event;
    // a finger at rest sends none.
    if (data_.dragging && moving)
        if (GameObject* drag = dragObj_.get()) Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data_); });
}

void UISystem::Release(GameObject* hit) {
    GameObject* press = pressObj_.get();
    if (press) Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // pressObj_ is read again because the up handler may have led to its being cleared. The finger
    // must lift over the same click handler it pressed. Passing the drag threshold does not cancel
    // the click unless another object took the drag.
    if (press && eligibleForClick_ && pressObj_.get() && FindHandler<IPointerClickHandler>(hit) == press)
        Send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    if (data_.dragging)
        if (GameObject* drag = dragObj_.get()) Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    // The finger left the screen.
    SetHover(nullptr);
    pressing_ = false;
    eligibleForClick_ = false;
    data_.dragging = false;
    pressObj_.Reset();
    dragObj_.Reset();
}

void UISystem::ProcessPointer(Vector2 pos, bool down, bool up, bool held) {
    const Hit hit = RaycastLaidOut(pos);
    // Set from the raw hit, before the interactable test, so a disabled button still counts as UI
    // under the finger.
    overUI = hit.go != nullptr;
    inputRan = true;
    // Objects under a non-interactable group cover what is behind them but receive nothing.
    GameObject* target = hit.interactable ? hit.go : nullptr;
    data_.delta = pos - data_.position;
    data_.position = pos;
    // PressStartedOverUI holds through the frame of the release, then clears.
    if (!pressing_) pressOverUI = false;
    // With both edges in one frame, `held` tells their order: not held means down then up, held
    // means up then down.
    if (down && up && !held) {  // a tap within one frame
        if (pressing_) Release(target);
        Press(target);
        // Gives a tap shorter than a frame its full down, up and click sequence.
        Release(target);
    } else if (down && up) {  // lifted and pressed again
        if (pressing_) Release(target);
        Press(target);
    } else if (down) {
        // A press still open here had no release reported; closing it first gives the old object
        // its up before the new press replaces it.
        if (pressing_) Release(target);
        Press(target);
    } else if (up) {
        if (pressing_) Release(target);
    } else if (pressing_ && held) {
        Move(target);
    }
}

bool UISystem::PointerReachesUI(bool down, bool up) const {
    if (down || up) return true;
    // hover_ keeps a press that began on a graphic without handlers in play, so sliding from it
    // onto a button still sends enter.
    return pressing_ && (pressObj_.get() || dragObj_.get() || hover_.get());
}

void UISystem::TrackPointer(Vector2 pos, bool held) {
    // Tells IsPointerOverUI that overUI was not refreshed this frame, so it raycasts for itself.
    inputRan = false;
    frameLayout_ = false;  // as a Layout would: a frame layout is taken by its own frame's draw
    if (!pressing_) pressOverUI = false;
    data_.delta = pos - data_.position;
    // Kept current without hit-testing, so the next full frame computes its delta from the
    // previous frame and not from an old position.
    data_.position = pos;
    if (pressing_ && held && (data_.position - data_.pressPosition).magnitude() > UI::dragThreshold)
        data_.dragging = true;
}

void UISystem::OnSceneUnload() {
    // Drops the gesture without sending up, exit or end-drag, so no handler in the outgoing scene
    // is called.
    pressing_ = false;
    eligibleForClick_ = false;
    data_.dragging = false;
    pressObj_.Reset();
    dragObj_.Reset();
    hover_.Reset();
    overUI = pressOverUI = false;
}

}  // namespace detail

// ---- UI entry points ----

void UI::ProcessInput(World& w) {
    UISystem& sys = w.Get<UISystem>();
    const Vector3 p = Input::mousePosition();
    if (!sys.PointerReachesUI(Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0))) {
        sys.TrackPointer({p.x, p.y}, Input::GetMouseButton(0));
        return;
    }
    // Must come before ProcessPointer, which hit-tests the rectangles this call computes.
    sys.Layout(Screen::width, Screen::height, nullptr);
    sys.ProcessPointer({p.x, p.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0));
}

bool UI::IsPointerOverUI(World& w) {
    UISystem& sys = w.Get<UISystem>();
    // Reuses this frame's hit when there is one; otherwise the call below costs a full layout and
    // raycast.
    if (sys.inputRan) return sys.overUI;
    const Vector3 p = Input::mousePosition();
    return Raycast(w, {p.x, p.y}) != nullptr;
}

bool UI::IsPointerOverUI() {
    World* w = World::current();
    return w && IsPointerOverUI(*w);
}

bool UI::PressStartedOverUI(World& w) { return w.Get<UISystem>().pressOverUI; }

GameObject* UI::Raycast(World& w, Vector2 screenPos) {
    UISystem& sys = w.Get<UISystem>();
    sys.Layout(Screen::width, Screen::height, nullptr);
    // Returns the hit object even when its group is not interactable, matching what overUI
    // reports.
    return sys.RaycastLaidOut(screenPos).go;
}

}  // namespace eng
