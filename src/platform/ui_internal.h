// Internals shared by the UI toolkit's source files (ui*.cpp, sprites.cpp); not for game code.
//
// - UIAtlas: the CPU side of the UI texture atlas (sprites and glyphs). Pages are premultiplied
//   RGBA8; the renderer uploads the rows that changed.
// - UIMeshBuilder: the vertex batch graphics append to, split into draw commands by atlas page
//   and by screen/world pass.
// - UISystem: the per-world UI state (canvas list, layout scratch, pointer state).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace eng::detail {

// ---- atlas ----

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // premultiplied RGBA8, rows top to bottom
    int shelfX = 0, shelfY = 0, shelfH = 0;
    int dirtyMinY = INT_MAX, dirtyMaxY = -1;  // rows changed since the last upload
    uint32_t version = 1;                     // bumped on every change
    void MarkDirty(int y0, int y1) {
        if (y0 < dirtyMinY) dirtyMinY = y0;
        if (y1 > dirtyMaxY) dirtyMaxY = y1;
        ++version;
    }
};

class UIAtlas {
public:
    // Pages start small (a first frame uploads and mipmaps all of one) and more are made as
    // pictures are painted.
    static constexpr int kPageSize = 1024;
    static constexpr int kGutter = 4;  // pixels around every image, filled with its edge pixels

    static UIAtlas& Get();

    // Places a w x h image (plus gutter); false when it cannot fit on an empty page.
    bool Allocate(int w, int h, int& page, int& x, int& y);
    // Copies an image into place and fills its gutter. `premultiply`: the source has straight
    // alpha. `gray`: the source is one coverage byte per pixel (a white glyph).
    void Write(int page, int x, int y, const uint8_t* src, int w, int h, bool premultiply, bool gray);

    std::vector<AtlasPage>& pages() { return pages_; }
    // A texel of the white block on page 0, for untextured quads.
    float whiteU() const { return whiteU_; }
    float whiteV() const { return whiteV_; }

private:
    UIAtlas();
    int NewPage(int minW, int minH);
    std::vector<AtlasPage> pages_;
    float whiteU_ = 0, whiteV_ = 0;
};

// One mip level from the one above: `width` x `rows` RGBA8 texels (both even) to half of each
// into `out`. Each texel is its 2x2 block's average, the two texels of each row averaged first,
// then the two rows, every average rounded up: what llvmpipe's glGenerateMipmap gives, bit for bit.
void HalveTexels(const uint8_t* src, int width, int rows, uint8_t* out);

// ---- batch ----

struct UIVertex {
    float x, y, z;
    float u, v;
    uint32_t color;  // premultiplied RGBA8, r in the low byte
};

struct UIDrawCmd {
    int page = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool world = false;
};

inline uint32_t PackPremultiplied(const Color& c) {
    float a = Mathf::Clamp01(c.a);
    auto q = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return q(c.r * a) | (q(c.g * a) << 8) | (q(c.b * a) << 16) | (q(a) << 24);
}

class UIMeshBuilder {
public:
    std::vector<UIDrawCmd> draws;

    // Alpha of the enclosing canvas groups for the graphic being built (graphics with extra
    // colours, like text outlines, multiply it in themselves).
    float groupAlpha = 1.0f;

    const UIVertex* vertices() const { return v_.data(); }
    size_t vertexCount() const { return nv_; }
    const uint32_t* indices() const { return i_.data(); }
    size_t indexCount() const { return ni_; }

    void Clear() {
        nv_ = ni_ = 0;
        draws.clear();
    }
    // Local space of the next graphic to the pass's target space (screen pixels or world).
    void SetTransform(const Matrix4& m, bool world) {
        m_ = m;
        world_ = world;
    }

    // A rectangle (x0, y0)-(x1, y1) in local space; (u0, v0) is the texture coordinate at
    // (x0, y0) and (u1, v1) at (x1, y1).
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t color,
              int page) {
        const uint32_t base = Begin(page);
        const float (*m)[4] = m_.m;
        // One corner and the two edge vectors: the other corners are sums.
        const float px = m[0][0] * x0 + m[1][0] * y0 + m[3][0];
        const float py = m[0][1] * x0 + m[1][1] * y0 + m[3][1];
        const float pz = m[0][2] * x0 + m[1][2] * y0 + m[3][2];
        const float w = x1 - x0, h = y1 - y0;
        const float ax = m[0][0] * w, ay = m[0][1] * w, az = m[0][2] * w;
        const float bx = m[1][0] * h, by = m[1][1] * h, bz = m[1][2] * h;
        UIVertex* v = AddVertices(4);
        v[0] = {px, py, pz, u0, v0, color};
        v[1] = {px + ax, py + ay, pz + az, u1, v0, color};
        v[2] = {px + ax + bx, py + ay + by, pz + az + bz, u1, v1, color};
        v[3] = {px + bx, py + by, pz + bz, u0, v1, color};
        uint32_t* i = AddIndices(6);
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    // A convex polygon as a fan around pts[0].
    void Fan(const Vector2* pts, const Vector2* uvs, int n, uint32_t color, int page) {
        if (n < 3) return;
        const uint32_t base = Begin(page);
        const float (*m)[4] = m_.m;
        UIVertex* v = AddVertices(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const float x = pts[k].x, y = pts[k].y;
            v[k] = {m[0][0] * x + m[1][0] * y + m[3][0], m[0][1] * x + m[1][1] * y + m[3][1],
                    m[0][2] * x + m[1][2] * y + m[3][2], uvs[k].x, uvs[k].y, color};
        }
        uint32_t* i = AddIndices(static_cast<size_t>(3 * (n - 2)));
        for (int k = 1; k + 1 < n; ++k, i += 3) {
            i[0] = base;
            i[1] = base + static_cast<uint32_t>(k);
            i[2] = base + static_cast<uint32_t>(k) + 1;
        }
    }

private:
    // Starts a draw command when the page or the pass kind changes; returns the next vertex index.
    uint32_t Begin(int page) {
        if (draws.empty() || draws.back().page != page || draws.back().world != world_) {
            UIDrawCmd d;
            d.page = page;
            d.firstIndex = static_cast<uint32_t>(ni_);
            d.world = world_;
            draws.push_back(d);
        }
        return static_cast<uint32_t>(nv_);
    }
    // The buffers only grow; their used sizes are nv_ and ni_.
    UIVertex* AddVertices(size_t n) {
        if (nv_ + n > v_.size()) v_.resize(std::max(v_.size() * 2, nv_ + n + 1024));
        UIVertex* p = &v_[nv_];
        nv_ += n;
        return p;
    }
    uint32_t* AddIndices(size_t n) {
        if (ni_ + n > i_.size()) i_.resize(std::max(i_.size() * 2, ni_ + n + 1536));
        uint32_t* p = &i_[ni_];
        ni_ += n;
        draws.back().indexCount += static_cast<uint32_t>(n);
        return p;
    }
    std::vector<UIVertex> v_;
    std::vector<uint32_t> i_;
    size_t nv_ = 0, ni_ = 0;
    Matrix4 m_;
    bool world_ = false;
};

// The component as T when its registered class is T or derives from it (reflect.h), else null.
// Much cheaper than dynamic_cast on the per-frame layout path.
template <class T>
T* ComponentAs(Component* c) {
    const TypeInfo* t = c->type();
    return t && t->IsA(T::StaticTypeInfo()) ? static_cast<T*>(c) : nullptr;
}

// The first live component of class T (or derived) on `go`, or null.
template <class T>
T* FindOn(const GameObject* go) {
    for (const auto& c : go->components())
        if (T* t = ComponentAs<T>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

// ---- per-world state ----

struct UINode {
    Matrix4 m;  // local to canvas space
    Rect rect;  // local rectangle
    GameObject* go = nullptr;
    float alpha = 1.0f;
    bool blocks = true;
    bool interactable = true;
};

struct UIItem {
    Graphic* graphic;
    int node;
};

struct UIPass {
    Canvas* canvas = nullptr;
    bool screen = true;
    float scale = 1.0f;  // screen: canvas units to pixels
    Matrix4 toTarget;    // canvas space to pixels (screen) or world
    int firstItem = 0, itemCount = 0;
    float depth = 0;  // world: NDC depth of the canvas origin, for back-to-front order
};

class UISystem : public WorldSystem {
public:
    explicit UISystem(World&) {}

    void Add(Canvas* c);
    void Remove(Canvas* c);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Lays out the root canvases into nodes/items/passes. World canvases only with a matrix.
    void Layout(int w, int h, const Matrix4* worldViewProj);
    struct Hit {
        GameObject* go = nullptr;
        bool interactable = false;
    };
    // Topmost raycast target under a pixel, from the last Layout.
    Hit RaycastLaidOut(Vector2 px) const;
    // Builds the batch from the last Layout, leaving out what its cover hides.
    void BuildMesh();

    // The topmost graphic of the last Layout that paints every pixel of the target opaque: a
    // plain Image without a sprite, fully opaque, axis-aligned over the whole target of a screen
    // canvas (a loading or transition cover). Nothing drawn before it shows, so neither the
    // graphics under it nor the 3D scene need drawing. pass -1: none.
    struct Cover {
        int pass = -1, item = -1;
    };
    Cover FindCover() const;

    // A Layout made for the frame about to be drawn (UI::LayOutFrame), which the draw of that
    // frame reuses instead of laying out again.
    bool TakeFrameLayout(int w, int h, const Matrix4* vp);
    void MarkFrameLayout(const Matrix4& vp) {
        frameLayout_ = true;
        frameLayoutVp_ = vp;
    }

    void ProcessPointer(Vector2 pos, bool down, bool up, bool held);
    // Whether this frame's pointer can reach a UI object: a press or a release, or a finger
    // held since a press that landed on one. A finger that went down on the game (the steering
    // drag) belongs to the game until it lifts, so the UI under it is neither laid out nor
    // hit-tested for it; IsPointerOverUI then looks itself.
    bool PointerReachesUI(bool down, bool up) const;
    // The frame's pointer bookkeeping without a hit test, for frames PointerReachesUI declines.
    void TrackPointer(Vector2 pos, bool held);

    void OnSceneUnload() override;

    std::vector<UINode> nodes;
    std::vector<UIItem> items;
    std::vector<UIPass> passes;  // world passes (far to near), then screen passes (bottom to top)
    UIMeshBuilder mesh;

    bool overUI = false;
    bool pressOverUI = false;
    bool inputRan = false;

private:
    void LayoutCanvas(Canvas* c, int w, int h, const Matrix4* vp);
    void Visit(GameObject* go, int parent);

    void Press(GameObject* hit);
    void Release(GameObject* hit);
    void Move(GameObject* hit);
    void SetHover(GameObject* hit);

    bool Covers(const UIPass& pass, const UIItem& item) const;

    std::vector<Canvas*> canvases_;
    std::vector<UIPass> worldScratch_;
    int layoutW_ = 0, layoutH_ = 0;  // target size of the last Layout
    // The frame layout UI::LayOutFrame made, until its draw takes it.
    bool frameLayout_ = false;
    Matrix4 frameLayoutVp_;

    bool pressing_ = false;
    bool eligibleForClick_ = false;
    PointerEventData data_;
    Ref<GameObject> pressObj_;
    Ref<GameObject> dragObj_;
    Ref<GameObject> hover_;
};

// Resolves a RectTransform's rectangle and local-to-canvas matrix from its ancestors, for a
// framebuffer of w x h. `canvasOut` receives the root canvas (or null).
void ResolveRect(const RectTransform* rt, int w, int h, Rect& rect, Matrix4& toCanvas, Canvas** canvasOut);
// The local node of one RectTransform inside a parent rectangle.
void PlaceRect(const RectTransform* rt, const Transform* t, const Rect& parentRect, Rect& rect, Matrix4& local);
// Canvas space to pixels (screen) or world, and the root rectangle, for a root canvas.
void CanvasFrame(const Canvas* c, int w, int h, const Matrix4* vp, Rect& rootRect, Matrix4& rootToCanvas,
                 Matrix4& canvasToTarget, float& scale);

}  // namespace eng::detail
