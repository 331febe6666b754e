// The UI toolkit: canvases, rect layout, images, text, buttons, sliders and canvas groups, for a
// portrait phone game.
//
// Structure (as on phone engines): a Canvas component marks the root of a UI tree. Every object
// below it should carry a RectTransform, which places it inside its parent's rectangle by anchors,
// pivot, anchoredPosition and sizeDelta; the object's Transform contributes only localScale and
// localRotation. An object below a canvas without a RectTransform fills its parent's rectangle.
// Graphics (Image, Text) draw in hierarchy order: parents before children, later siblings on top.
//
// Units and spaces:
// - Screen canvases (ScreenSpaceOverlay) cover the framebuffer. With a CanvasScaler their units
//   are reference pixels (1080 x 1920 by default, matched on width: see CanvasScaler), without
//   one they are framebuffer pixels. Screen pixel = canvas point x scale factor.
// - World canvases (WorldSpace) sit on their object's Transform: the canvas RectTransform's
//   sizeDelta is its size in canvas units and the Transform scales it into the world (0.01 is
//   typical: a 200-unit-wide health bar is 2 m wide). With `billboard` set the canvas turns to
//   face the camera every frame.
// - "Canvas space" is the canvas rectangle in canvas units with its origin at the bottom-left
//   corner.
//
// Frame phases: UI::ProcessInput runs in phase 5 before Update (the loop calls it): it lays the
// screen canvases out, hit-tests the finger and sends pointer events (ui_events.h), on frames
// where the pointer can reach a UI object (a press, a release, a finger held since a press on
// one; a drag that began on the game is left to the game until it lifts). Only screen
// canvases take the pointer; world canvases are display only. UI::Render runs in phase 8 from
// the renderer's overlay hook: it lays out every canvas again (so changes made by Update,
// routines and tweens show the same frame), builds one vertex batch and draws it: world canvases
// first, far to near, depth-tested against the scene without writing depth, then the screen
// canvases on top. Layout and hit-testing are pure CPU and work headless; only UI::Render needs
// a GL context.
//
// Content: every class here is reflected under its own name ("Canvas", "RectTransform",
// "Image", ...); the field Image::imageType is "type" in content. A button calls methods by name:
//     {"type": "Button", "fields": {"onClickTarget": {"ref": 12}, "onClickMethods": ["PlayButton"]}}
// Sprites and fonts are assets named as in sprites.h ("rounded", "coin") and by font file name
// ("DejaVuSans-Bold").
//
// Ownership: components belong to their objects as usual. Fonts and sprites are shared assets
// (shared_ptr) kept alive by their registries. The per-world UI state (canvas list, pointer
// state, scratch buffers) lives in the world's UISystem slot. No allocation per frame in steady
// state: scratch buffers and text layouts are reused (a text that grows past its longest length
// so far allocates once).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/sprites.h"
#include "platform/ui_events.h"

namespace eng {

class World;
class Canvas;
class RectTransform;
namespace detail {
class UIMeshBuilder;
}

// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// ---- fonts ----

// A TrueType font. Glyphs are rasterised once at 96 px per em into the UI atlas (shared with sprites)
// when first used, and scaled with bilinear filtering (and mipmaps) to the text's size.
class Font {
public:
    ~Font();
    // "DejaVuSans-Bold" loads <asset dir>/fonts/DejaVuSans-Bold.ttf; a name ending in ".ttf" is a
    // file path. Cached by name. Null (and one log line) when the file is missing or invalid.
    static std::shared_ptr<Font> Load(std::string_view name);
    // The game font (DejaVuSans-Bold), or null when it cannot be loaded.
    static std::shared_ptr<Font> Default();

    const std::string& name() const { return name_; }
    // Metrics for a font size in canvas units (the size of the em square).
    float Ascent(float fontSize) const;
    float Descent(float fontSize) const;  // negative: below the baseline
    float LineHeight(float fontSize) const;
    // Width of one line of UTF-8 text, without wrapping.
    float MeasureWidth(std::string_view utf8, float fontSize) const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    Font() = default;
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

template <>
struct AssetTypeName<Font> {
    static constexpr const char* value = "Font";
};

// ---- events for widgets ----

// A list of callbacks, like onClick. Listeners added or removed while the event is being sent
// take effect after it (and sending never copies a listener).
template <class... Args>
class UIEvent {
public:
    // Returns an id for RemoveListener.
    int AddListener(std::function<void(Args...)> f) {
        (depth_ > 0 ? pending_ : items_).push_back({++nextId_, std::move(f)});
        return nextId_;
    }
    void RemoveListener(int id) {
        for (auto* list : {&items_, &pending_})
            for (auto& i : *list)
                if (i.id == id) i.id = 0;
        if (depth_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (auto* list : {&items_, &pending_})
            for (auto& i : *list) i.id = 0;
        if (depth_ == 0) Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (const auto* list : {&items_, &pending_})
            for (const auto& i : *list) n += i.id != 0;
        return n;
    }
    void Invoke(Args... args) {
        ++depth_;
        for (size_t k = 0; k < items_.size(); ++k)
            if (items_[k].id != 0 && items_[k].fn) items_[k].fn(args...);
        if (--depth_ == 0) Compact();
    }

private:
    struct Item {
        int id;
        std::function<void(Args...)> fn;
    };
    void Compact() {
        for (auto& p : pending_) items_.push_back(std::move(p));
        pending_.clear();
        size_t j = 0;
        for (size_t k = 0; k < items_.size(); ++k)
            if (items_[k].id != 0) {
                if (j != k) items_[j] = std::move(items_[k]);
                ++j;
            }
        items_.resize(j);
    }
    std::vector<Item> items_;    // never reallocated while sending
    std::vector<Item> pending_;  // added while sending
    int nextId_ = 0;
    int depth_ = 0;
};

// ---- canvas ----

enum class RenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
    COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Screen canvases draw in increasing order (higher on top) and are hit-tested from the top.
    // Equal orders keep the order in which the canvases were enabled.
    int sortingOrder = 0;
    // World canvases: face the camera every frame (health bars).
    bool billboard = false;

    // Screen canvases: canvas units to framebuffer pixels for a framebuffer of w x h.
    float ScaleFactorFor(int w, int h) const;
    // For the current Screen size.
    float scaleFactor() const;
    // Size in canvas units: the screen divided by the scale factor for screen canvases, the
    // RectTransform's sizeDelta for world canvases.
    Vector2 SizeFor(int w, int h) const;
    Vector2 size() const;
    // True when no ancestor has a Canvas (nested canvases are drawn as part of the root).
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    uint64_t enableSerial_ = 0;  // registration order, for stable sorting
};

// Scales a screen canvas with the screen size. With ScaleWithScreenSize the canvas keeps the
// reference resolution's proportions: matchWidthOrHeight 0 (the default) matches the width, so a
// portrait layout authored at 1080 x 1920 spans the full width on every phone and taller phones
// get more room vertically; 1 matches the height; values between blend in log space. Expand
// never shrinks the canvas below the reference in either direction (nothing is cut off), Shrink
// never grows it.
class CanvasScaler : public Component {
    COMPONENT(CanvasScaler)
public:
    enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize

    float ScaleFor(int w, int h) const;
};

// ---- layout ----

class RectTransform : public Component {
    COMPONENT(RectTransform)
public:
    // Anchors are fractions of the parent's rectangle; equal anchors pin a point, different ones
    // stretch. The pivot is a fraction of this rectangle. anchoredPosition moves the pivot from
    // the anchor point (the point of the anchor rectangle at the pivot); sizeDelta is the size
    // beyond the anchor rectangle (the size itself for point anchors).
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};
    // Multiplies the Transform's localScale; widgets use it for effects (the button press punch)
    // so tweens on localScale keep working. Not saved in content.
    float visualScale = 1.0f;

    // Setters and getters for tweens and game code.
    Vector2 GetAnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vector2 p) { anchoredPosition = p; }
    Vector2 GetSizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 s) { sizeDelta = s; }
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretches over the parent with the given insets (left, bottom, right, top) in parent units.
    void SetStretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The RectTransform of the Transform parent, or null at a canvas root.
    RectTransform* parentRect() const;
    // The root canvas this rectangle belongs to, or null when it is not under one.
    Canvas* canvas() const;

    // Resolved now from the current values of every ancestor (and the Screen size for screen
    // canvases), so they are valid right after a change.
    // The rectangle in local space: the pivot is the origin.
    Rect rect() const;
    // Local space to canvas space (z is 0 unless 3D rotations are used).
    Matrix4 localToCanvas() const;
    // Corners bottom-left, top-left, top-right, bottom-right in canvas space.
    void GetCanvasCorners(Vector2 out[4]) const;
    // Same corners in world space: framebuffer pixels (z = 0) for screen canvases, world
    // positions for world canvases.
    void GetWorldCorners(Vector3 out[4]) const;
    // Screen canvases: a framebuffer pixel to a point in local space; false when the rectangle
    // is not on a screen canvas or is degenerate.
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;
};

// ---- graphics ----

// Base of everything drawn on a canvas. The final colour of a vertex is
// color x state tint (set by a Button) x the alpha of the enclosing canvas groups.
// The UI finds graphics through reflection: a subclass registers with r.base<Image>() (or its
// own base) so it is drawn and hit like its base.
class Graphic : public Component {
    COMPONENT(Graphic)
public:
    Color color = Color::white();
    // Hit by the pointer (blocks what is behind it), even when fully transparent.
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    Color stateTint() const { return tint_; }
    void SetStateTint(const Color& c) { tint_ = c; }

    RectTransform* rectTransform() const;

    // Appends the geometry for rectangle `r` (local space) in colour `c` (already multiplied).
    virtual void Populate(detail::UIMeshBuilder& out, const Rect& r, const Color& c) = 0;
    // For a graphic hidden under an opaque cover this frame: takes the atlas places its pictures
    // (a code-drawn sprite, the glyphs of a label) would take if it were drawn, without painting
    // the sprite, so that where pictures land in the atlas (and how they filter) does not depend
    // on what a cover hid.
    virtual void Reserve(const Rect& /*r*/) {}

private:
    Color tint_ = Color::white();
};

class Image : public Graphic {
    COMPONENT(Image)
public:
    enum class Type : uint8_t { Simple, Sliced, Filled };
    enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
    // fillOrigin: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top;
    // Radial360 0 = bottom, 1 = right, 2 = top, 3 = left.

    std::shared_ptr<Sprite> sprite;  // null draws a solid rectangle
    Type imageType = Type::Simple;  // "type" in content
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;  // Radial360
    bool fillCenter = true;     // Sliced
    bool preserveAspect = false;
    // Sliced: the border is drawn at (sprite border / this) canvas units; 0.5 doubles corners.
    float pixelsPerUnitMultiplier = 1.0f;

    float GetFillAmount() const { return fillAmount; }
    void SetFillAmount(float f) { fillAmount = Mathf::Clamp01(f); }

    void Populate(detail::UIMeshBuilder& out, const Rect& r, const Color& c) override;
    void Reserve(const Rect& r) override;
};

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };

// A label. Lines break at '\n' and, with horizontalOverflow Wrap, at spaces to fit the width (a
// word longer than the width breaks between letters). Vertical overflow defaults to Overflow, so
// text in a box that is too small still shows; Truncate drops the lines that do not fit.
// Defaults suit a game HUD: white, with a dark outline that keeps it readable on any background
// (outlineWidth 0 turns it off).
class Text : public Graphic {
    COMPONENT(Text)
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the game font
    float fontSize = 48.0f;      // canvas units (reference pixels on a scaled screen canvas)
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    Color outlineColor = Color(0.05f, 0.05f, 0.1f, 0.9f);
    float outlineWidth = 4.0f;  // canvas units; 0: no outline
    Color shadowColor = Color(0, 0, 0, 0.5f);
    Vector2 shadowOffset{};     // canvas units; (0, 0): no shadow

    const std::string& GetText() const { return text; }
    void SetText(std::string_view t) { text.assign(t.data(), t.size()); }

    // Laid out for the current rectangle.
    int lineCount();
    // Size of the laid-out text block (widest line x lines) in canvas units.
    Vector2 textSize();
    // Size the text needs without wrapping.
    float preferredWidth();

    // One glyph quad of the layout, in local space.
    struct GlyphQuad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        int page;
    };
    // The layout for rectangle `r` (recomputed only when the text, its settings or the rectangle
    // changed).
    const std::vector<GlyphQuad>& Layout(const Rect& r);

    void Populate(detail::UIMeshBuilder& out, const Rect& r, const Color& c) override;
    void Reserve(const Rect& r) override;

private:
    Font* ResolvedFont();
    std::vector<GlyphQuad> quads_;
    // What the cached layout was made from.
    std::string laidText_;
    const Font* laidFont_ = nullptr;
    float laidSize_ = -1, laidW_ = -1, laidH_ = -1, laidSpacing_ = -1;
    TextAnchor laidAlign_ = TextAnchor::UpperLeft;
    HorizontalWrapMode laidHWrap_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode laidVWrap_ = VerticalWrapMode::Overflow;
    int lines_ = 0;
    Vector2 blockSize_{};
    std::shared_ptr<Font> defaultFont_;
};

// ---- groups and widgets ----

// Fades and disables a subtree: alpha multiplies every graphic below it; with interactable off
// nothing below reacts to the pointer (buttons show their disabled colour) but the graphics still
// cover what is behind them; with blocksRaycasts off the pointer passes through them.
class CanvasGroup : public Component {
    COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
};

// A clickable widget. Tints its target graphic (the Graphic on the same object when unset) with
// normal / pressed / disabled colours, fading over fadeDuration of real time, and shrinks to
// pressedScale while pressed. A click calls the methods named in content first, then the code
// listeners added to onClick. Each name in onClickMethods is called on the first component of its
// target object whose class registered a method of that name (reflect.h); onClickTargets[i] is
// the target of onClickMethods[i] when present, onClickTarget otherwise.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
    COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1.0f);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    float fadeDuration = 0.1f;
    float pressedScale = 0.94f;  // 1: no punch
    Ref<GameObject> onClickTarget;
    std::vector<std::string> onClickMethods;
    std::vector<Ref<GameObject>> onClickTargets;

    UIEvent<> onClick;

    // interactable, and no enclosing CanvasGroup turns interaction off.
    bool IsInteractable() const;
    bool isPressed() const { return down_ && inside_; }
    // Sends the click as if the finger had tapped the button (when interactable).
    void Click();

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

private:
    void ApplyVisuals(bool instant);
    Graphic* Target() const;
    bool down_ = false, inside_ = false;
    Color tint_ = Color::white();
    float scale_ = 1.0f;
};

// A value picked by dragging along a bar. The fill rectangle's anchors span from the start to the
// value, the handle's anchors sit at the value (both are laid out every frame from `value`).
// Dragging maps the finger onto the handle's parent rectangle (the fill's parent when there is no
// handle, the slider's own rectangle when there is neither).
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
    COMPONENT(Slider)
public:
    enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;  // assign with SetValue to clamp and notify
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    UIEvent<float> onValueChanged;

    float GetValue() const { return value; }
    // Clamps to [minValue, maxValue], rounds with wholeNumbers, and calls onValueChanged when the
    // value changed.
    void SetValue(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Puts the fill and the handle where the value says; the UI does this every layout.
    void UpdateVisuals();

    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    float Clean(float v) const;
    void SetFromPointer(Vector2 screen);
};

// ---- the UI system ----

class UI {
public:
    // Phase 5, called by the loop: lays out screen canvases for the Screen size, hit-tests the
    // pointer and sends pointer events.
    static void ProcessInput(World& w);
    // Phase 8, from the renderer's overlay hook, with a current GL context. Draws every screen
    // canvas; the second form also draws world canvases (depth-tested against the scene) with
    // the camera's view-projection matrix.
    static void Render(World& w, int width, int height);
    static void Render(World& w, int width, int height, const Matrix4& worldViewProj);
    // Before the 3D passes of a frame: lays out every canvas for that frame (the Render of the
    // same size and matrix reuses it) and tells whether an opaque screen-space image covers the
    // whole target, so that nothing under it (the scene included) needs drawing.
    static bool LayOutFrame(World& w, int width, int height, const Matrix4& worldViewProj);

    // True when the finger is over a UI graphic that takes raycasts (checked this frame).
    static bool IsPointerOverUI();
    static bool IsPointerOverUI(World& w);
    // True from the press until the release when the finger went down over the UI: steering code
    // ignores the whole drag.
    static bool PressStartedOverUI(World& w);

    // The topmost raycast-target graphic's object under a framebuffer pixel (screen canvases laid
    // out for the Screen size), or null.
    static GameObject* Raycast(World& w, Vector2 screenPos);

    // Lays out and builds the vertex batch without drawing (what Render does on the CPU). For
    // tests and benchmarks. Returns the number of draw calls the batch needs.
    struct BatchStats {
        int graphics = 0;
        int vertices = 0;
        int indices = 0;
        int drawCalls = 0;
    };
    static BatchStats BuildBatch(World& w, int width, int height, const Matrix4* worldViewProj = nullptr);

    // Finger travel in pixels before a press becomes a drag.
    static inline float dragThreshold = 10.0f;

    // Drops the GPU objects (textures, buffers, program); call before the GL context goes away.
    // They are recreated on the next Render.
    static void ReleaseGpuResources();
};

}  // namespace eng
