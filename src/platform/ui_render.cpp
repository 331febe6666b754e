// Image geometry, the vertex batch, and drawing it with OpenGL.
//
// Everything on every canvas goes into one vertex/index buffer per frame. Draw commands split
// only where the atlas page changes or where the world canvases end and the screen canvases
// begin, so a typical frame is two draw calls. Colours are premultiplied; blending is
// (ONE, ONE_MINUS_SRC_ALPHA).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_internal.h"

namespace eng {

using detail::UIAtlas;
using detail::UIMeshBuilder;
using detail::UISystem;

// ---- image geometry ----

namespace {

// Coordinates for one picture on an atlas page. Image code cuts borders and partial fills by
// interpolating between the two corners, so it never needs to know which way v runs in the atlas.
struct SpriteUV {
    float u0, v0, u1, v1;  // (u0, v0) at the bottom-left corner of the rectangle, (u1, v1) at the top-right
    int page;
};

// With no usable picture all four coordinates are the same white point. Any interpolation between
// them stays on that point, so the shape takes the plain vertex colour.
SpriteUV UVOf(const Sprite* s) {
    if (!s || s->page < 0) {  // none, or a picture whose painter failed (logged)
        const UIAtlas& a = UIAtlas::Get();
        return {a.whiteU(), a.whiteV(), a.whiteU(), a.whiteV(), 0};
    }
    // v0 and v1 are swapped here because v grows downwards in the atlas while UI rectangles grow
    // upwards.
    return {s->u0, s->v1, s->u1, s->v0, s->page};
}

// Point of the unit square's boundary [-1, 1]^2 in direction `deg`.
Vector2 SquareEdge(float deg) {
    const float a = deg * kDeg2Rad;
    const float dx = std::cos(a), dy = std::sin(a);
    // Dividing by the larger component stretches the unit direction until it touches the square.
    // At 45 degrees both are 0.707, so t is 1.414 and the point is (1, 1). Sine and cosine are
    // never both zero, so neither is the divisor.
    const float t = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
    return {dx * t, dy * t};
}

// Expects 0 < amount < 1; Populate handles the empty and full cases before calling. The fan has at
// most 7 points: centre, start, four corners and end.
void RadialFill(UIMeshBuilder& out, const Rect& r, const SpriteUV& uv, uint32_t col, int origin, bool clockwise,
                float amount) {
    static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float sweep = amount * 360.0f;
    const float dir = clockwise ? -1.0f : 1.0f;
    // Fan: centre, edge point at the start, the square's corners inside the sweep, edge at the end.
    Vector2 pts[8];
    int n = 0;
    pts[n++] = {0, 0};
    pts[n++] = SquareEdge(start);
    float corners[4];
    int nc = 0;
    for (float c : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Angle travelled from the start to this corner in the fill direction. Adding 720 keeps
        // fmod's argument positive: from the bottom (-90) clockwise, corner 225 gives -315 + 720 =
        // 405, which wraps to 45.
        const float off = std::fmod((c - start) * dir + 720.0f, 360.0f);
        // A corner that coincides with the start or end is left out, since that point is already
        // in the fan. A sweep of 45 degrees from the bottom ends exactly on a corner.
        if (off > 1e-4f && off < sweep - 1e-4f) corners[nc++] = off;
    }
    // The corners were gathered in a fixed order, but the fan needs them in the order the sweep
    // meets them.
    std::sort(corners, corners + nc);
    for (int i = 0; i < nc; ++i) pts[n++] = SquareEdge(start + dir * corners[i]);
    pts[n++] = SquareEdge(start + dir * sweep);
    Vector2 pos[8], tex[8];
    for (int i = 0; i < n; ++i) {
        // The same fractions place the point in the rectangle and in the picture, so a partial
        // fill uncovers the picture without distorting it.
        const float fx = (pts[i].x + 1.0f) * 0.5f, fy = (pts[i].y + 1.0f) * 0.5f;
        pos[i] = {r.x + fx * r.width, r.y + fy * r.height};
        tex[i] = {uv.u0 + (uv.u1 - uv.u0) * fx, uv.v0 + (uv.v1 - uv.v0) * fy};
    }
    out.Fan(pos, tex, n, col, uv.page);
}

}  // namespace

// BuildMesh calls this in place of Populate for a graphic hidden by a cover. A pending picture is
// placed but not painted.
void Image::Reserve(const Rect&) {
    if (sprite && sprite->pending) Sprites::Place(*sprite);
}

void Image::Populate(UIMeshBuilder& out, const Rect& rect, const Color& c) {
    // Must come before UVOf, which reads the page and coordinates as the painter left them.
    if (sprite && sprite->pending) Sprites::Paint(*sprite);  // a code-drawn picture's first showing
    const Sprite* s = sprite.get();
    const SpriteUV uv = UVOf(s);
    const uint32_t col = detail::PackPremultiplied(c);
    Rect r = rect;
    // Shrinks the rectangle to the picture's proportions and centres it. A 64x64 picture in a
    // 200x100 rectangle has aspect 1 against 2, so the width becomes 100 and x moves by 50. The
    // size checks keep zero out of the divisions.
    if (preserveAspect && s && imageType != Type::Sliced && s->width > 0 && s->height > 0 && r.width > 0 && r.height > 0) {
        const float aspect = static_cast<float>(s->width) / s->height;
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    // A sliced image without a sprite or borders falls through to the plain quad at the end.
    if (imageType == Type::Sliced && s && s->hasBorder()) {
        // The multiplier changes only the drawn size of the borders: 2 halves them, and zero or
        // less counts as 1.
        const float k = pixelsPerUnitMultiplier > 0 ? 1.0f / pixelsPerUnitMultiplier : 1.0f;
        float bl = s->border.x * k, bb = s->border.y * k, br = s->border.z * k, bt = s->border.w * k;
        // Borders wider than the rectangle shrink together.
        if (bl + br > r.width && bl + br > 0) {
            const float f = std::max(r.width, 0.0f) / (bl + br);
            bl *= f;
            br *= f;
        }
        if (bb + bt > r.height && bb + bt > 0) {
            const float f = std::max(r.height, 0.0f) / (bb + bt);
            bb *= f;
            bt *= f;
        }
        const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
        const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
        const float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;  // dv < 0: v grows downwards
        // Texture cuts use the unscaled borders, so each corner shows the same part of the picture
        // however large it is drawn.
        const float us[4] = {uv.u0, uv.u0 + du * s->border.x / s->width, uv.u1 - du * s->border.z / s->width, uv.u1};
        const float vs[4] = {uv.v0, uv.v0 + dv * s->border.y / s->height, uv.v1 - dv * s->border.w / s->height, uv.v1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                // Drops cells with no area, from a missing border or a middle squeezed to nothing.
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                out.Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], col, uv.page);
            }
        return;
    }
    if (imageType == Type::Filled) {
        const float amount = Mathf::Clamp01(fillAmount);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Radial360) {
            // A full circle is the whole rectangle, so it skips the fan and uses the plain quad at
            // the end.
            if (amount < 1.0f) {
                RadialFill(out, r, uv, col, fillOrigin, fillClockwise, amount);
                return;
            }
        } else {
            // Rectangle and texture are cut by the same fraction, so the picture is revealed
            // rather than squeezed.
            Rect f = r;
            SpriteUV fu = uv;
            if (fillMethod == FillMethod::Horizontal) {
                f.width = r.width * amount;
                // Origin 1 keeps the right edge fixed. For a width of 200 and amount 0.25, the
                // quad starts at x + 150, is 50 wide and shows the last quarter of the picture.
                // Other values fill from the left.
                if (fillOrigin == 1) {
                    f.x = r.x + r.width - f.width;
                    fu.u0 = uv.u1 - (uv.u1 - uv.u0) * amount;
                } else {
                    fu.u1 = uv.u0 + (uv.u1 - uv.u0) * amount;
                }
            } else {
                f.height = r.height * amount;
                // Origin 1 keeps the top edge fixed; other values fill from the bottom.
                if (fillOrigin == 1) {
                    f.y = r.y + r.height - f.height;
                    fu.v0 = uv.v1 - (uv.v1 - uv.v0) * amount;
                } else {
                    fu.v1 = uv.v0 + (uv.v1 - uv.v0) * amount;
                }
            }
            out.Quad(f.x, f.y, f.x + f.width, f.y + f.height, fu.u0, fu.v0, fu.u1, fu.v1, col, fu.page);
            return;
        }
    }
    out.Quad(r.x, r.y, r.x + r.width, r.y + r.height, uv.u0, uv.v0, uv.u1, uv.v1, col, uv.page);
}

// ---- batch ----

bool UISystem::Covers(const UIPass& pass, const UIItem& item) const {
    // True only when the item surely paints every pixel of the target opaquely; any doubtful case
    // returns false and merely costs some overdraw. The type must match exactly, because a
    // subclass may draw something else in Populate.
    const Graphic* g = item.graphic;
    if (g->type() != &Image::StaticTypeInfo()) return false;
    const auto* image = static_cast<const Image*>(g);
    // Without a sprite the quad samples the atlas's white block: its colour is the image's.
    if (image->sprite || image->imageType != Image::Type::Simple) return false;
    const UINode& node = nodes[static_cast<size_t>(item.node)];
    // Node alpha and tinted colour must both be fully opaque, or what lies beneath would show
    // through.
    if (node.alpha < 1.0f || (g->color * g->stateTint()).a < 1.0f) return false;
    const Matrix4 m = pass.toTarget * node.m;
    if (m.m[1][0] != 0.0f || m.m[0][1] != 0.0f) return false;  // turned or sheared
    const Rect& r = node.rect;
    // With no rotation or shear, two opposite corners describe the whole quad. A negative scale
    // can swap them, hence the min and max below.
    const float xa = m.m[0][0] * r.x + m.m[3][0], xb = m.m[0][0] * (r.x + r.width) + m.m[3][0];
    const float ya = m.m[1][1] * r.y + m.m[3][1], yb = m.m[1][1] * (r.y + r.height) + m.m[3][1];
    // Every sample of every pixel: an edge within a thousandth of a pixel of the border counts.
    constexpr float kSlack = 1e-3f;
    return std::min(xa, xb) <= kSlack && std::max(xa, xb) >= static_cast<float>(layoutW_) - kSlack &&
           std::min(ya, yb) <= kSlack && std::max(ya, yb) >= static_cast<float>(layoutH_) - kSlack;
}

UISystem::Cover UISystem::FindCover() const {
    // Screen passes are last, bottom to top: look from the top down.
    for (int p = static_cast<int>(passes.size()) - 1; p >= 0; --p) {
        const UIPass& pass = passes[static_cast<size_t>(p)];
        // World passes come before the screen passes, so the first one met ends the search; they
        // never count as covers.
        if (!pass.screen) break;
        // Going backwards finds the topmost cover, which hides the most.
        for (int i = pass.firstItem + pass.itemCount - 1; i >= pass.firstItem; --i)
            if (Covers(pass, items[static_cast<size_t>(i)])) return {p, i};
    }
    // The default Cover stands for no cover; LayOutFrame recognises it by its negative pass.
    return {};
}

bool UISystem::TakeFrameLayout(int w, int h, const Matrix4* vp) {
    // The size and all 16 matrix values must match exactly. A null matrix never matches.
    const bool same = frameLayout_ && vp && w == layoutW_ && h == layoutH_ &&
                      std::equal(&vp->m[0][0], &vp->m[0][0] + 16, &frameLayoutVp_.m[0][0]);
    // Cleared whether or not it matched, so one LayOutFrame serves at most one draw and an old
    // layout is not picked up later.
    frameLayout_ = false;
    return same;
}

// Needs a current Layout, since it walks the passes, items and nodes that step leaves behind. The
// mesh is rebuilt from nothing each time.
void UISystem::BuildMesh() {
    mesh.Clear();
    // A cover hides everything drawn before it: the passes under its own and the graphics
    // before it in its pass. Their pictures are not painted until they show.
    const Cover cover = FindCover();
    for (size_t p = 0; p < passes.size(); ++p) {
        const UIPass& pass = passes[p];
        // Items with an index below hiddenEnd are covered. With a cover at pass 2, item 40, passes
        // 0 and 1 are hidden entirely, pass 2 is hidden up to item 39, and later passes are fully
        // drawn.
        const int hiddenEnd = static_cast<int>(p) < cover.pass    ? pass.firstItem + pass.itemCount
                              : static_cast<int>(p) == cover.pass ? cover.item
                                                                  : pass.firstItem;
        for (int i = pass.firstItem; i < pass.firstItem + pass.itemCount; ++i) {
            const auto& item = items[static_cast<size_t>(i)];
            const auto& node = nodes[static_cast<size_t>(item.node)];
            // Fully transparent items are skipped outright, so their pictures are neither placed
            // nor painted.
            if (node.alpha <= 0) continue;
            if (i < hiddenEnd) {
                item.graphic->Reserve(node.rect);
                continue;
            }
            Graphic* g = item.graphic;
            Color c = g->color * g->stateTint();
            c.a *= node.alpha;
            // Group alpha and transform are builder state and must be set before Populate, which
            // passes positions in the node's own coordinates. The colour c already includes the
            // node's alpha.
            mesh.groupAlpha = node.alpha;
            mesh.SetTransform(pass.toTarget * node.m, !pass.screen);
            g->Populate(mesh, node.rect, c);
        }
    }
}

// Does the same layout and mesh building as Draw but issues no GL calls itself. It always lays out
// afresh, and pending pictures that show are painted here too.
UI::BatchStats UI::BuildBatch(World& w, int width, int height, const Matrix4* vp) {
    UISystem& sys = w.Get<UISystem>();
    sys.Layout(width, height, vp);
    sys.BuildMesh();
    BatchStats s;
    s.graphics = static_cast<int>(sys.items.size());
    s.vertices = static_cast<int>(sys.mesh.vertexCount());
    s.indices = static_cast<int>(sys.mesh.indexCount());
    s.drawCalls = static_cast<int>(sys.mesh.draws.size());
    return s;
}

// ---- GL ----

namespace {

// Every GL object the UI owns. Zero means not created yet, and the texture and version lists are
// indexed by atlas page.
struct Gpu {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    GLint uMvp = -1, uTex = -1;
    // Allocated sizes of the two buffers, which may exceed what the current frame uses.
    size_t vboBytes = 0, iboBytes = 0;
    std::vector<GLuint> textures;
    std::vector<uint32_t> uploaded;  // page version on the GPU
    std::vector<uint8_t> mipScratch[2];
    // Stops a broken shader from being recompiled and logged every frame; only ReleaseGpuResources
    // clears it.
    bool failed = false;
};
Gpu g_gpu;

// The version directive must be the very first text of the source, so it directly follows the
// opening parenthesis. The locations here must agree with the attribute setup in EnsureGpu.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// Texel and vertex colour are both premultiplied, so their product is too, as the blend function
// expects.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

// Returns 0 on failure, after logging the driver's message and deleting the shader.
GLuint Compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Write(std::string("UI shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool EnsureGpu() {
    Gpu& g = g_gpu;
    // A non-zero program doubles as the sign that everything below exists, which is why a failed
    // link sets it back to 0.
    if (g.program) return true;
    if (g.failed) return false;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        g.failed = true;
        return false;
    }
    g.program = glCreateProgram();
    glAttachShader(g.program, vs);
    glAttachShader(g.program, fs);
    glLinkProgram(g.program);
    // An attached shader is only marked for deletion; it goes away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(g.program, sizeof log, nullptr, log);
        Log::Write(std::string("UI shader does not link: ") + log);
        glDeleteProgram(g.program);
        g.program = 0;
        g.failed = true;
        return false;
    }
    g.uMvp = glGetUniformLocation(g.program, "uMvp");
    g.uTex = glGetUniformLocation(g.program, "uTex");
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // The vertex array records this index binding, and each attribute pointer captures the vertex
    // buffer bound at that moment, so both buffers must be bound before the pointers are set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const GLsizei stride = sizeof(detail::UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(detail::UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(detail::UIVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(detail::UIVertex, color)));
    glBindVertexArray(0);
    return true;
}

}  // namespace

// Averages each 2x2 block of RGBA texels into one. An odd last row or column is dropped, so
// callers should pass even sizes.
void detail::HalveTexels(const uint8_t* src, int width, int rows, uint8_t* out) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < rows / 2; ++y) {
        const uint8_t* top = src + static_cast<size_t>(2 * y) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* o = out + static_cast<size_t>(y) * (width / 2) * 4;
        for (int x = 0; x < width / 2; ++x, top += 8, bottom += 8, o += 4)
            for (int c = 0; c < 4; ++c) {
                // Each average rounds up at a half. Values 10 and 11 over 20 and 21 give 11 and
                // 21, then 16. Premultiplied colours can be averaged directly without transparent
                // texels tinting the result.
                const int t = (top[c] + top[c + 4] + 1) >> 1, b = (bottom[c] + bottom[c + 4] + 1) >> 1;
                o[c] = static_cast<uint8_t>((t + b + 1) >> 1);
            }
    }
}

namespace {

// Mip levels 1..kMipLevels of the atlas (the gutter between images keeps that many clean).
constexpr int kMipLevels = 3;

// Uploads mip levels 1..kMipLevels of the page's rows [y0, y1) (widened to whole blocks of the
// last level), made here rather than by glGenerateMipmap: a software rasteriser's first mipmap
// generation costs over 100 ms (it builds its blit shaders), most of a cold start's first frame.
// `fresh`: the texture has no mip storage yet. False when the page's size does not halve evenly.
bool UploadMips(const detail::AtlasPage& p, int y0, int y1, bool fresh, std::vector<uint8_t> (&scratch)[2]) {
    constexpr int kBlock = 1 << kMipLevels;
    if (p.width % kBlock != 0 || p.height % kBlock != 0) return false;
    // Widening to multiples of 8 gives every level whole rows. Rows 13 to 21 become 8 to 24, which
    // are rows 1 to 3 of level 3.
    y0 = y0 / kBlock * kBlock;
    y1 = std::min(p.height, (y1 + kBlock - 1) / kBlock * kBlock);
    // A new texture needs each level allocated at full size, so the whole page is processed.
    if (fresh) {
        y0 = 0;
        y1 = p.height;
    }
    const uint8_t* src = p.pixels.data() + static_cast<size_t>(y0) * p.width * 4;
    int w = p.width, rows = y1 - y0;
    for (int level = 1; level <= kMipLevels; ++level) {
        const int w2 = w / 2, rows2 = rows / 2;
        // The two buffers alternate because each level is made from the one before: level 1 writes
        // buffer 1, level 2 reads it and writes buffer 0, and level 3 goes back to buffer 1.
        std::vector<uint8_t>& out = scratch[level % 2];
        out.resize(static_cast<size_t>(w2) * rows2 * 4);
        detail::HalveTexels(src, w, rows, out.data());
        if (fresh)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w2, rows2, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, y0 >> level, w2, rows2, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        src = out.data();
        w = w2;
        rows = rows2;
    }
    return true;
}

// Uploads atlas pages that changed since the last frame.
void SyncAtlas() {
    Gpu& g = g_gpu;
    auto& pages = UIAtlas::Get().pages();
    if (g.textures.size() < pages.size()) {
        g.textures.resize(pages.size(), 0);
        g.uploaded.resize(pages.size(), 0);
    }
    // RGBA rows are always a multiple of 4 bytes, and this setting is global GL state that other
    // code may have changed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (size_t i = 0; i < pages.size(); ++i) {
        auto& p = pages[i];
        // A page is skipped only if it has a texture and that texture holds its current version.
        if (g.textures[i] && g.uploaded[i] == p.version) continue;
        const bool fresh = !g.textures[i];
        int y0 = 0, y1 = p.height;
        if (fresh) {
            glGenTextures(1, &g.textures[i]);
            glBindTexture(GL_TEXTURE_2D, g.textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // The gutter between atlas images keeps three mip levels clean.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMipLevels);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
        } else {
            glBindTexture(GL_TEXTURE_2D, g.textures[i]);
            // Only the changed rows are sent again, at full page width, so the pixel data is one
            // contiguous run.
            y0 = std::max(0, p.dirtyMinY);
            y1 = std::min(p.height, p.dirtyMaxY);
            if (y1 > y0)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, p.width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                                p.pixels.data() + static_cast<size_t>(y0) * p.width * 4);
        }
        // Works on the texture still bound from above. An empty range leaves the mip levels alone.
        if (y1 > y0 && !UploadMips(p, y0, y1, fresh, g.mipScratch)) glGenerateMipmap(GL_TEXTURE_2D);
        // An inverted range means nothing is dirty: until new rows are marked, y1 stays below y0.
        p.dirtyMinY = INT_MAX;
        p.dirtyMaxY = -1;
        g.uploaded[i] = p.version;
    }
}

Matrix4 PixelProjection(int w, int h) {
    return Matrix4::Ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
}

// Builds the frame's mesh, brings the GPU copies up to date and replays the draw list in order.
void Draw(World& w, int width, int height, const Matrix4* vp) {
    UISystem& sys = w.Get<UISystem>();
    // Reuses the layout from LayOutFrame when size and matrix are the same.
    if (!sys.TakeFrameLayout(width, height, vp)) sys.Layout(width, height, vp);
    sys.BuildMesh();
    const auto& mesh = sys.mesh;
    // A frame with nothing to draw creates no GL objects, and a shader failure leaves the UI
    // undrawn.
    if (mesh.draws.empty() || !EnsureGpu()) return;
    Gpu& g = g_gpu;
    // Must follow BuildMesh, because Populate may paint pictures while the mesh is being built.
    SyncAtlas();

    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const size_t vbytes = mesh.vertexCount() * sizeof(detail::UIVertex);
    // Growing to at least double keeps reallocations rare: a 64 KB buffer that needs 70 KB becomes
    // 128 KB. It never shrinks.
    if (vbytes > g.vboBytes) {
        g.vboBytes = std::max(vbytes, g.vboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), mesh.vertices());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const size_t ibytes = mesh.indexCount() * sizeof(uint32_t);
    if (ibytes > g.iboBytes) {
        g.iboBytes = std::max(ibytes, g.iboBytes * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.iboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), mesh.indices());

    glViewport(0, 0, width, height);
    glUseProgram(g.program);
    glUniform1i(g.uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World canvases are tested against the scene's depth but write none, so overlapping graphics
    // keep the order of the batch.
    glDepthMask(GL_FALSE);
    const Matrix4 pixels = PixelProjection(width, height);
    int boundPage = -1;
    // Neither mode nor boundPage starts with a valid value, so the first draw sets both its state
    // and its texture.
    int mode = -1;  // 0 screen, 1 world
    for (const auto& d : mesh.draws) {
        if (static_cast<int>(d.world) != mode) {
            mode = d.world ? 1 : 0;
            if (d.world) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                // Reads vp, so world draws require the Render overload that takes a matrix.
                glUniformMatrix4fv(g.uMvp, 1, GL_FALSE, vp->data());
            } else {
                glDisable(GL_DEPTH_TEST);
                glUniformMatrix4fv(g.uMvp, 1, GL_FALSE, pixels.data());
            }
        }
        if (d.page != boundPage) {
            boundPage = d.page;
            glBindTexture(GL_TEXTURE_2D, g.textures[static_cast<size_t>(d.page)]);
        }
        // With an index buffer bound, the pointer argument is a byte offset: first index 600 means
        // 2400.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(d.firstIndex) * sizeof(uint32_t)));
        Renderer::CountDraw(d.indexCount / 3);
    }
    // Depth writes are restored because a later depth clear would otherwise have no effect.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace

// Call before Render with the same size and matrix, so that Render can reuse this layout. Returns
// true when an opaque screen image covers the whole target, hiding everything drawn beneath it.
bool UI::LayOutFrame(World& w, int width, int height, const Matrix4& worldViewProj) {
    UISystem& sys = w.Get<UISystem>();
    sys.Layout(width, height, &worldViewProj);
    sys.MarkFrameLayout(worldViewProj);
    return sys.FindCover().pass >= 0;
}

// Without a matrix no earlier layout can match, so this overload always lays out again.
void UI::Render(World& w, int width, int height) { Draw(w, width, height, nullptr); }

void UI::Render(World& w, int width, int height, const Matrix4& worldViewProj) { Draw(w, width, height, &worldViewProj); }

// Needs the GL context that owns the objects to be current.
void UI::ReleaseGpuResources() {
    Gpu& g = g_gpu;
    // The vertex array and buffers are created only after a successful link, so the program stands
    // for all of them.
    if (g.program) {
        glDeleteProgram(g.program);
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (GLuint t : g.textures)
        if (t) glDeleteTextures(1, &t);
    // Resetting also forgets buffer sizes, page versions and any earlier failure, so the next draw
    // creates everything again and uploads whole pages.
    g = Gpu{};
}

}  // namespace eng
