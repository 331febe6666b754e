// Rect layout: canvas scaling, RectTransform placement, the per-frame layout pass and
// hit-testing. Pure CPU.
#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_internal.h"

namespace eng {

using detail::UINode;
using detail::UISystem;

namespace {

// Only the translation cells are written, so this relies on a default-constructed Matrix4 being
// the identity. The first index is the column, which puts the offset in m[3].
Matrix4 Translation(float x, float y) {
    Matrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
}

Matrix4 Scaling(float s) {
    Matrix4 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}

// Canvas space to the local space of a matrix's target, ignoring z (screen canvases are flat).
bool Inverse2D(const Matrix4& m, Vector2 p, Vector2& out) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const float det = a * d - b * c;
    // A node scaled to zero on x or y has no inverse. Returning false makes the callers treat it
    // as a miss instead of dividing by zero.
    if (std::fabs(det) < 1e-12f) return false;
    const float x = p.x - m.m[3][0], y = p.y - m.m[3][1];
    out = {(d * x - c * y) / det, (-b * x + a * y) / det};
    return true;
}

Canvas* CanvasOn(const GameObject* go) { return detail::FindOn<Canvas>(go); }

// The topmost ancestor (or self) carrying a Canvas; null when there is none.
const Transform* RootCanvasTransform(const Transform* t) {
    const Transform* root = nullptr;
    // The walk goes on past the first canvas found, so the last match, the outermost one, wins.
    // Disabled canvases count too, because CanvasOn only rejects destroyed ones.
    for (; t; t = t->parent())
        if (CanvasOn(t->gameObject())) root = t;
    return root;
}

}  // namespace

// ---- scaling ----

float CanvasScaler::ScaleFor(int w, int h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float sx = static_cast<float>(w) / referenceResolution.x;
    const float sy = static_cast<float>(h) / referenceResolution.y;
    // With a 1080x1920 reference on a 1080x2400 target, sx is 1 and sy is 1.25. Expand takes 1,
    // giving a 1080x2400 canvas that is never smaller than the reference; Shrink takes 1.25,
    // giving 864x1920, never larger than it.
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blend in log space so 0.5 treats halving and doubling alike.
            const float t = Mathf::Clamp01(matchWidthOrHeight);
            // For example sx = 2 and sy = 0.5 at t = 0.5 blend the logs 1 and -1 to 0, a scale of
            // 1, where a plain average would give 1.25.
            return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), t));
        }
    }
}

// Other code divides by this value (SizeFor, ScreenPointToLocal, and RaycastLaidOut through
// UIPass::scale), so a zero, negative or tiny factor is replaced by 1.
float Canvas::ScaleFactorFor(int w, int h) const {
    if (renderMode != RenderMode::ScreenSpaceOverlay) return 1.0f;
    const CanvasScaler* s = detail::FindOn<CanvasScaler>(gameObject());
    const float f = s ? s->ScaleFor(w, h) : 1.0f;
    return f > 1e-6f ? f : 1.0f;
}

float Canvas::scaleFactor() const { return ScaleFactorFor(Screen::width, Screen::height); }

// An overlay canvas is sized in canvas units: 1920x1080 pixels at scale 1.5 give 1280x720. Other
// canvases take sizeDelta alone, since a root has no parent rectangle for its anchors to refer to,
// and are empty without a RectTransform.
Vector2 Canvas::SizeFor(int w, int h) const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        const float s = ScaleFactorFor(w, h);
        return {static_cast<float>(w) / s, static_cast<float>(h) / s};
    }
    const RectTransform* rt = detail::FindOn<RectTransform>(gameObject());
    return rt ? rt->sizeDelta : Vector2{};
}

Vector2 Canvas::size() const { return SizeFor(Screen::width, Screen::height); }

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (CanvasOn(t->gameObject())) return false;
    return true;
}

// ---- placement ----

namespace detail {

void PlaceRect(const RectTransform* rt, const Transform* t, const Rect& pr, Rect& rect, Matrix4& local) {
    if (!rt) {  // fills the parent
        rect = pr;
        local = Matrix4::Identity();
        return;
    }
    // Worked example: the parent rect is (-640, -360, 1280, 720), both anchors and the pivot are
    // (1, 1), sizeDelta is (200, 100) and anchoredPosition is (-20, -20). Both anchor points land
    // on (640, 360), pos becomes (620, 340) and rect (-200, -100, 200, 100), so the box ends 20
    // units inside the parent's top right corner.
    const Vector2 aMin{pr.x + rt->anchorMin.x * pr.width, pr.y + rt->anchorMin.y * pr.height};
    const Vector2 aMax{pr.x + rt->anchorMax.x * pr.width, pr.y + rt->anchorMax.y * pr.height};
    const Vector2 size{aMax.x - aMin.x + rt->sizeDelta.x, aMax.y - aMin.y + rt->sizeDelta.y};
    const Vector2 pos{aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                      aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
    // The rectangle is kept relative to the pivot, which is the local origin. Rotation and scale
    // in the matrix below therefore turn and grow the box about its pivot, and rect itself stays
    // unscaled.
    rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    const Vector3 s = t->localScale() * rt->visualScale;
    local = Matrix4::TRS({pos.x, pos.y, 0.0f}, t->localRotation(), s);
}

void CanvasFrame(const Canvas* c, int w, int h, const Matrix4* vp, Rect& rootRect, Matrix4& rootToCanvas,
                 Matrix4& canvasToTarget, float& scale) {
    const RectTransform* rt = FindOn<RectTransform>(c->gameObject());
    const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    const Vector2 size = c->SizeFor(w, h);
    rootRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Canvas space has its origin at the canvas's lower left corner, while the root rectangle is
    // centred on its pivot. This shift joins the two, and the world branch undoes it at the end so
    // that the pivot lands on the transform's position.
    rootToCanvas = Translation(pivot.x * size.x, pivot.y * size.y);
    if (c->renderMode == RenderMode::ScreenSpaceOverlay) {
        scale = c->ScaleFactorFor(w, h);
        canvasToTarget = Scaling(scale);
        return;
    }
    scale = 1.0f;
    const Transform* t = c->transform();
    Matrix4 l2w = t->localToWorldMatrix();
    if (c->billboard && vp) {
        // Turn the canvas into the camera's image plane: its x and y follow the screen's.
        const Matrix4 inv = vp->inverse();
        auto unproject = [&](float x, float y) {
            const Vector4 p = inv * Vector4(x, y, 0.0f, 1.0f);
            return Vector3(p.x, p.y, p.z) / (std::fabs(p.w) > 1e-12f ? p.w : 1.0f);
        };
        // Three points on one NDC plane, the centre and one step right and up, give the screen's
        // axes in world space. Normalizing drops their length, so the canvas keeps its own scale.
        const Vector3 o = unproject(0, 0);
        const Vector3 right = (unproject(1, 0) - o).normalized();
        Vector3 up = (unproject(0, 1) - o).normalized();
        const Vector3 fwd = Vector3::Cross(right, up).normalized();
        // Recomputed from the other two axes so that the three are exactly perpendicular;
        // otherwise the canvas could be sheared.
        up = Vector3::Cross(fwd, right);
        const Vector3 s = t->lossyScale();
        const Vector3 p = t->position();
        l2w = Matrix4::Identity();
        for (int i = 0; i < 3; ++i) {
            l2w.m[0][i] = right[i] * s.x;
            l2w.m[1][i] = up[i] * s.y;
            l2w.m[2][i] = fwd[i] * s.z;
            l2w.m[3][i] = p[i];
        }
    }
    canvasToTarget = l2w * Translation(-pivot.x * size.x, -pivot.y * size.y);
}

// Walks up to the root, then places each level down again, giving the same result as Visit without
// needing a Layout. The null matrix passed to CanvasFrame is fine here, because the root rectangle
// and rootToCanvas don't depend on the camera.
void ResolveRect(const RectTransform* rt, int w, int h, Rect& rect, Matrix4& toCanvas, Canvas** canvasOut) {
    const Transform* self = rt->transform();
    const Transform* root = RootCanvasTransform(self);
    Canvas* canvas = root ? CanvasOn(root->gameObject()) : nullptr;
    if (canvasOut) *canvasOut = canvas;
    // Without a canvas the topmost ancestor acts as a world canvas root of its own size.
    if (!root) {
        root = self;
        while (root->parent()) root = root->parent();
    }
    // Chain from the root down to this transform.
    const Transform* chain[64];
    int n = 0;
    for (const Transform* t = self; t && n < 64; t = t->parent()) {
        chain[n++] = t;
        if (t == root) break;
    }
    Rect r;
    Matrix4 m;
    if (canvas) {
        Matrix4 toTarget;
        float scale;
        CanvasFrame(canvas, w, h, nullptr, r, m, toTarget, scale);
    } else {
        const RectTransform* rr = FindOn<RectTransform>(root->gameObject());
        const Vector2 size = rr ? rr->sizeDelta : Vector2{};
        const Vector2 pivot = rr ? rr->pivot : Vector2{0.5f, 0.5f};
        r = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        m = Translation(pivot.x * size.x, pivot.y * size.y);
    }
    // The chain is stored from child to root and the root's own frame is already in r and m, so
    // placement starts at the entry before it. When rt is itself the root the loop does not run.
    for (int i = n - 2; i >= 0; --i) {
        const Transform* t = chain[i];
        Rect cr;
        Matrix4 local;
        PlaceRect(FindOn<RectTransform>(t->gameObject()), t, r, cr, local);
        r = cr;
        m = m * local;
    }
    rect = r;
    toCanvas = m;
}

}  // namespace detail

// ---- RectTransform ----

Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { transform()->SetLocalScale(s); }

void RectTransform::SetStretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // With full-stretch anchors the offsets are relative to the pivot point.
    sizeDelta = {-(left + right), -(bottom + top)};
    // Example on x: a parent 100 wide, left 10, right 20 and pivot 0.5 give a sizeDelta of -30 and
    // a position of -5. PlaceRect then puts the pivot at 45 with a width of 70, so the box spans
    // 10 to 80.
    anchoredPosition = {left * (1.0f - pivot.x) - right * pivot.x, bottom * (1.0f - pivot.y) - top * pivot.y};
}

// Looks at the direct parent only. A parent without a RectTransform gives null here, even though
// layout passes the grandparent's rectangle through it.
RectTransform* RectTransform::parentRect() const {
    const Transform* p = transform()->parent();
    return p ? detail::FindOn<RectTransform>(p->gameObject()) : nullptr;
}

Canvas* RectTransform::canvas() const {
    const Transform* root = RootCanvasTransform(transform());
    return root ? CanvasOn(root->gameObject()) : nullptr;
}

Rect RectTransform::rect() const {
    Rect r;
    Matrix4 m;
    detail::ResolveRect(this, Screen::width, Screen::height, r, m, nullptr);
    return r;
}

Matrix4 RectTransform::localToCanvas() const {
    Rect r;
    Matrix4 m;
    detail::ResolveRect(this, Screen::width, Screen::height, r, m, nullptr);
    return m;
}

void RectTransform::GetCanvasCorners(Vector2 out[4]) const {
    Rect r;
    Matrix4 m;
    detail::ResolveRect(this, Screen::width, Screen::height, r, m, nullptr);
    // Corner order is bottom left, top left, top right, bottom right, the same as in
    // GetWorldCorners.
    const Vector2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = m.MultiplyPoint({local[i].x, local[i].y, 0});
        out[i] = {p.x, p.y};
    }
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r;
    Matrix4 m;
    Canvas* c = nullptr;
    detail::ResolveRect(this, Screen::width, Screen::height, r, m, &c);
    Matrix4 toTarget;
    if (c) {
        Rect rr;
        Matrix4 rm;
        float scale;
        detail::CanvasFrame(c, Screen::width, Screen::height, nullptr, rr, rm, toTarget, scale);
    }
    // For an overlay canvas the target space is pixels, not world units. Without a canvas toTarget
    // stays the identity, and the corners are relative to the topmost ancestor's lower left
    // corner.
    const Matrix4 full = toTarget * m;
    const Vector3 local[4] = {{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
    for (int i = 0; i < 4; ++i) out[i] = full.MultiplyPoint(local[i]);
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    Rect r;
    Matrix4 m;
    Canvas* c = nullptr;
    detail::ResolveRect(this, Screen::width, Screen::height, r, m, &c);
    if (!c || c->renderMode != RenderMode::ScreenSpaceOverlay) return false;
    const float s = c->ScaleFactorFor(Screen::width, Screen::height);
    return Inverse2D(m, screen / s, local);
}

// A purely geometric test: it ignores raycastTarget, canvas groups and whatever is drawn on top.
// It is false for anything outside a screen overlay canvas.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

// ---- the layout pass ----

namespace detail {

void UISystem::Add(Canvas* c) {
    // A canvas listed twice would be laid out and drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UISystem::Remove(Canvas* c) {
    auto it = std::find(canvases_.begin(), canvases_.end(), c);
    if (it != canvases_.end()) canvases_.erase(it);
}

void UISystem::Layout(int w, int h, const Matrix4* vp) {
    layoutW_ = w;
    layoutH_ = h;
    // The arrays below are about to be overwritten, so a layout marked for the coming draw no
    // longer holds. MarkFrameLayout must therefore be called after Layout, not before.
    frameLayout_ = false;
    nodes.clear();
    items.clear();
    passes.clear();
    worldScratch_.clear();
    // Nothing called from this loop, Slider::UpdateVisuals included, may add or remove a canvas,
    // as that would invalidate the iteration.
    for (Canvas* c : canvases_) {
        // Cheap tests first: the input pass (no camera) skips every world canvas, such as the
        // health bars over a crowd of enemies, without walking up their hierarchy.
        if (c->renderMode == RenderMode::WorldSpace && !vp) continue;
        if (!c->isActiveAndEnabled() || c->gameObject()->destroyed() || !c->isRootCanvas()) continue;
        LayoutCanvas(c, w, h, vp);
    }
    // World canvases far to near, then screen canvases bottom to top.
    std::sort(worldScratch_.begin(), worldScratch_.end(),
              [](const UIPass& a, const UIPass& b) { return a.depth > b.depth; });
    // Equal sorting orders fall back to enableSerial_, with the higher serial on top, so the order
    // stays the same from frame to frame although std::sort is not stable.
    std::sort(passes.begin(), passes.end(), [](const UIPass& a, const UIPass& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.canvas->enableSerial_ < b.canvas->enableSerial_;
    });
    // Reordering passes is harmless to the items: each pass refers to its own run through
    // firstItem and itemCount, and that array is not moved.
    passes.insert(passes.begin(), worldScratch_.begin(), worldScratch_.end());
}

void UISystem::LayoutCanvas(Canvas* c, int w, int h, const Matrix4* vp) {
    UIPass pass;
    pass.canvas = c;
    pass.screen = c->renderMode == RenderMode::ScreenSpaceOverlay;
    UINode root;
    CanvasFrame(c, w, h, vp, root.rect, root.m, pass.toTarget, pass.scale);
    if (!pass.screen) {
        // Cull canvases behind the camera; order the rest by depth.
        const Vector4 clip = *vp * Vector4(pass.toTarget.m[3][0], pass.toTarget.m[3][1], pass.toTarget.m[3][2], 1.0f);
        // Leaves before any node or item is appended, so a culled canvas leaves no trace in the
        // arrays.
        if (clip.w <= 1e-6f) return;
        pass.depth = clip.z / clip.w;
    }
    pass.firstItem = static_cast<int>(items.size());
    GameObject* go = c->gameObject();
    root.go = go;
    nodes.push_back(root);
    // An index is kept instead of a reference because Visit appends to nodes, which can reallocate
    // it.
    const int rootIndex = static_cast<int>(nodes.size()) - 1;
    // The root object's own group and graphics.
    if (const CanvasGroup* g = FindOn<CanvasGroup>(go); g && g->enabled()) {
        nodes[rootIndex].alpha = g->alpha;
        nodes[rootIndex].blocks = g->blocksRaycasts;
        nodes[rootIndex].interactable = g->interactable;
    }
    for (const auto& comp : go->components())
        if (auto* gr = ComponentAs<Graphic>(comp.get()); gr && gr->enabled() && !gr->destroyed())
            items.push_back({gr, rootIndex});
    for (Transform* ch : go->transform()->children()) Visit(ch->gameObject(), rootIndex);
    pass.itemCount = static_cast<int>(items.size()) - pass.firstItem;
    (pass.screen ? passes : worldScratch_).push_back(pass);
}

// Depth first, parent before children and siblings in order, so items end up in paint order, which
// RaycastLaidOut reads backwards. A nested canvas gets no pass of its own; its objects join the
// root's pass here. An inactive object drops its whole subtree.
void UISystem::Visit(GameObject* go, int parent) {
    if (!go->activeSelf() || go->destroyed()) return;
    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    Slider* slider = nullptr;
    int graphics = 0;
    for (const auto& comp : go->components()) {
        Component* c = comp.get();
        const TypeInfo* t = c->type();
        if (!t || c->destroyed()) continue;
        // Comparing type addresses is cheaper than IsA, but holds only as long as no class derives
        // from RectTransform or CanvasGroup. The first live component of each kind wins.
        if (t == &RectTransform::StaticTypeInfo()) rt = rt ? rt : static_cast<RectTransform*>(c);
        else if (t == &CanvasGroup::StaticTypeInfo()) group = group ? group : static_cast<CanvasGroup*>(c);
        else if (t->IsA(Slider::StaticTypeInfo())) slider = slider ? slider : static_cast<Slider*>(c);
        else if (t->IsA(Graphic::StaticTypeInfo())) ++graphics;
    }
    // Must run before this object and its children are placed, so that rectangles it changes among
    // them take effect in this same layout.
    if (slider && slider->enabled()) slider->UpdateVisuals();

    UINode node;
    // Valid only until the push_back below, which may move the array; read everything needed from
    // the parent before that.
    const UINode& p = nodes[static_cast<size_t>(parent)];
    Matrix4 local;
    PlaceRect(rt, go->transform(), p.rect, node.rect, local);
    node.m = rt ? p.m * local : p.m;
    node.go = go;
    node.alpha = p.alpha;
    node.blocks = p.blocks;
    node.interactable = p.interactable;
    if (group && group->enabled()) {
        if (group->ignoreParentGroups) {
            node.alpha = group->alpha;
            node.blocks = group->blocksRaycasts;
            node.interactable = group->interactable;
        } else {
            // Nested groups multiply, so 0.5 inside 0.5 shows at 0.25, and a single false flag
            // anywhere above switches off blocking or interaction. Only ignoreParentGroups can
            // turn them on again.
            node.alpha *= group->alpha;
            node.blocks = node.blocks && group->blocksRaycasts;
            node.interactable = node.interactable && group->interactable;
        }
    }
    nodes.push_back(node);
    const int index = static_cast<int>(nodes.size()) - 1;
    if (graphics > 0)
        for (const auto& comp : go->components())
            if (auto* gr = ComponentAs<Graphic>(comp.get()); gr && gr->enabled() && !gr->destroyed())
                items.push_back({gr, index});
    for (Transform* ch : go->transform()->children()) Visit(ch->gameObject(), index);
}

UISystem::Hit UISystem::RaycastLaidOut(Vector2 px) const {
    for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
        if (!pass->screen) continue;
        const Vector2 canvasPt = px / pass->scale;
        for (int i = pass->firstItem + pass->itemCount - 1; i >= pass->firstItem; --i) {
            const UIItem& it = items[static_cast<size_t>(i)];
            if (!it.graphic->raycastTarget) continue;
            const UINode& n = nodes[static_cast<size_t>(it.node)];
            // A non-blocking node lets the search continue to whatever lies beneath it.
            if (!n.blocks) continue;
            Vector2 local;
            if (!Inverse2D(n.m, canvasPt, local) || !n.rect.Contains(local)) continue;
            // A hit that is not interactable still ends the search, so a disabled control shields
            // the objects under it; the caller decides from the flag.
            return {n.go, n.interactable};
        }
    }
    return {};
}

}  // namespace detail

}  // namespace eng
