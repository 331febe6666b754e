// The UI atlas (CPU side) and the sprite registry with its procedurally drawn built-in sprites.
//
// Shapes are drawn from signed distance functions: coverage = clamp(0.5 - distance, 0, 1) with
// the distance in pixels, which gives one pixel of antialiasing at any size.
#include "platform/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/log.h"
#include "platform/ui_internal.h"

#if __has_include("platform/assets.h")
#include "platform/assets.h"
// Set only when the assets header is present; it switches on the loader registration at the end of
// the file.
#define TOLVANE_UI_HAVE_ASSETS 1
#endif

namespace eng {

// ---- atlas ----

namespace detail {

UIAtlas& UIAtlas::Get() {
    static UIAtlas atlas;
    return atlas;
}

UIAtlas::UIAtlas() {
    // An 8 x 8 white block first; untextured quads sample its centre.
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    int page, x, y;
    // This is the first allocation, so it creates page 0, and the coordinates below can divide by
    // the size of pages_[0].
    Allocate(8, 8, page, x, y);
    Write(page, x, y, px.data(), 8, 8, false, false);
    whiteU_ = (x + 4.0f) / pages_[0].width;
    whiteV_ = (y + 4.0f) / pages_[0].height;
}

// Appends a cleared page and returns its index. The minimum sizes matter only above kPageSize;
// passing 0 gives a standard page. The whole height is marked dirty, so the cleared pixels count
// as changed too.
int UIAtlas::NewPage(int minW, int minH) {
    AtlasPage p;
    p.width = std::max(kPageSize, minW);
    p.height = std::max(kPageSize, minH);
    p.pixels.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    p.MarkDirty(0, p.height);
    pages_.push_back(std::move(p));
    return static_cast<int>(pages_.size()) - 1;
}

// Packs images in shelves: left to right along a row as tall as its tallest image, then on to the
// next row. Pages are tried from the oldest on, and a new one is made when none has room. The x
// and y returned point at the image itself, inside its gutter, so callers can pass them straight
// to Write. Empty sizes are refused.
bool UIAtlas::Allocate(int w, int h, int& page, int& x, int& y) {
    if (w <= 0 || h <= 0) return false;
    const int W = w + 2 * kGutter, H = h + 2 * kGutter;
    auto tryPage = [&](AtlasPage& p) {
        if (p.shelfX + W > p.width) {  // next shelf
            p.shelfY += p.shelfH;
            p.shelfX = 0;
            p.shelfH = 0;
        }
        // The width is tested again because an image wider than the page does not fit on a fresh
        // shelf either.
        if (p.shelfX + W > p.width || p.shelfY + H > p.height) return false;
        x = p.shelfX + kGutter;
        y = p.shelfY + kGutter;
        p.shelfX += W;
        p.shelfH = std::max(p.shelfH, H);
        return true;
    };
    for (size_t i = 0; i < pages_.size(); ++i)
        if (tryPage(pages_[i])) {
            page = static_cast<int>(i);
            return true;
        }
    // A big image gets a page of its own size.
    page = NewPage(W > kPageSize ? W : 0, H > kPageSize ? H : 0);
    return tryPage(pages_[static_cast<size_t>(page)]);
}

// Copies a tightly packed image, one byte per pixel when gray and four otherwise, to a place that
// came from Allocate. The page is meant to hold premultiplied colour: pass premultiply for
// straight alpha input. A gray value goes into all four channels, which is premultiplied white
// with that value as its alpha.
void UIAtlas::Write(int page, int x, int y, const uint8_t* src, int w, int h, bool premultiply, bool gray) {
    AtlasPage& p = pages_[static_cast<size_t>(page)];
    auto texel = [&](int px, int py) {
        // Clamping turns gutter positions such as -1 or w into the nearest edge pixel, so the
        // loops below need no special case for the border.
        px = std::clamp(px, 0, w - 1);
        py = std::clamp(py, 0, h - 1);
        uint8_t out[4];
        if (gray) {
            const uint8_t c = src[static_cast<size_t>(py) * w + px];
            out[0] = out[1] = out[2] = out[3] = c;
        } else {
            const uint8_t* s = src + (static_cast<size_t>(py) * w + px) * 4;
            if (premultiply) {
                const unsigned a = s[3];
                // Adding 127 rounds the division to the nearest value: colour 200 at alpha 128
                // gives 25727 / 255 = 100.
                for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>((s[k] * a + 127) / 255);
                out[3] = s[3];
            } else {
                std::memcpy(out, s, 4);
            }
        }
        return std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]};
    };
    // The image plus its gutter, which repeats the edge pixels so filtering never pulls in a
    // neighbour.
    const int g = kGutter;
    for (int j = -g; j < h + g; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= p.height) continue;
        for (int i = -g; i < w + g; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= p.width) continue;
            const auto t = texel(i, j);
            std::memcpy(&p.pixels[(static_cast<size_t>(ty) * p.width + tx) * 4], t.data(), 4);
        }
    }
    // The dirty rows include the gutter above and below, since those texels changed as well.
    p.MarkDirty(std::max(0, y - g), std::min(p.height, y + h + g));
}

}  // namespace detail

// ---- shapes ----

namespace Sprites {
namespace {
// Plain sqrt length: the painters need no overflow guard, and std::hypot is many times slower.
inline float Length2D(float x, float y) { return std::sqrt(x * x + y * y); }


// A drawing surface in floats, one plane per channel. Row 0 is the top row, while the shape
// functions work with y up, so Paint and Erase flip y before asking for coverage. It starts as
// transparent white. Shapes are layered in call order, and ToPixels converts the result to bytes
// at the end.
struct Canvas2D {
    int w, h;
    std::vector<float> r, g, b, a;  // straight colour, alpha
    Canvas2D(int w_, int h_) : w(w_), h(h_), r(w_ * h_, 1), g(w_ * h_, 1), b(w_ * h_, 1), a(w_ * h_, 0) {}

    // Paints colour `c` over the image with per-pixel coverage from `cov(x, y)` (pixel centres,
    // y up, origin at the bottom-left corner).
    template <class F>
    void Paint(const Color& c, F&& cov) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float k = Mathf::Clamp01(cov(x + 0.5f, (h - 1 - y) + 0.5f)) * c.a;
                // Pixels the shape does not touch keep their colour, so untouched ones stay white
                // under zero alpha.
                if (k <= 0) continue;
                const size_t i = static_cast<size_t>(y) * w + x;
                // Source-over blending for straight alpha: the new alpha is the paint plus what
                // still shows through. Half coverage over an opaque pixel gives 0.5 + 1 * 0.5 = 1
                // and an even mix of both colours.
                const float na = k + a[i] * (1 - k);
                if (na > 0) {
                    r[i] = (c.r * k + r[i] * a[i] * (1 - k)) / na;
                    g[i] = (c.g * k + g[i] * a[i] * (1 - k)) / na;
                    b[i] = (c.b * k + b[i] * a[i] * (1 - k)) / na;
                }
                a[i] = na;
            }
    }
    // Cuts a hole: alpha *= 1 - coverage.
    template <class F>
    void Erase(F&& cov) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                // Only alpha changes; the colour under the hole stays as it was painted.
                a[i] *= 1 - Mathf::Clamp01(cov(x + 0.5f, (h - 1 - y) + 0.5f));
            }
    }
    Pixels ToPixels() const {
        Pixels p;
        p.width = w;
        p.height = h;
        p.rgba.resize(static_cast<size_t>(w) * h * 4);
        // Adding 0.5 before the cast rounds to the nearest byte, so 0.5 becomes 128. The result
        // keeps straight alpha; Add asks the atlas to premultiply it.
        auto q = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
        for (size_t i = 0; i < r.size(); ++i) {
            p.rgba[i * 4 + 0] = q(r[i]);
            p.rgba[i * 4 + 1] = q(g[i]);
            p.rgba[i * 4 + 2] = q(b[i]);
            p.rgba[i * 4 + 3] = q(a[i]);
        }
        return p;
    }
};

// A pixel centre exactly on the edge is half covered; half a pixel further in it is full, half a
// pixel further out it is empty.
float Coverage(float d) { return Mathf::Clamp01(0.5f - d); }

float SdCircle(float x, float y, float cx, float cy, float r) { return Length2D(x - cx, y - cy) - r; }

// Rounded box centred at (cx, cy) with half extents (hx, hy) and corner radius rad.
float SdRoundBox(float x, float y, float cx, float cy, float hx, float hy, float rad) {
    // The box is shrunk by the radius, measured, and grown again by subtracting it. With hx 10 and
    // rad 3, a point 12 to the right of the centre has qx = 5, and 5 - 3 leaves a distance of 2.
    // The min term supplies the negative distances inside.
    const float qx = std::fabs(x - cx) - hx + rad, qy = std::fabs(y - cy) - hy + rad;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return Length2D(ox, oy) + std::min(std::max(qx, qy), 0.0f) - rad;
}

// Segment from a to b with radius rad.
float SdCapsule(float x, float y, float ax, float ay, float bx, float by, float rad) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Projects the point on the segment and clamps to its ends, which rounds the caps. The two
    // ends must differ, or this divides by zero.
    const float t = Mathf::Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return Length2D(px - dx * t, py - dy * t) - rad;
}

// Convex polygon (counter-clockwise points): max of the signed distances to its edges. Exact
// inside and near edges, which is all the antialiasing needs.
float SdConvex(float x, float y, const Vector2* p, int n) {
    // Starts far below any real distance so that the first edge always replaces it.
    float d = -1e9f;
    for (int i = 0; i < n; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = Length2D(ex, ey);
        // Outward normal of a counter-clockwise edge.
        d = std::max(d, ((x - a.x) * ey - (y - a.y) * ex) / len);
    }
    return d;
}

// Any simple polygon: distance to the nearest edge, negative inside (even-odd rule).
float SdPolygon(float x, float y, const Vector2* p, int n) {
    float best = 1e9f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = p[j], b = p[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        // Nearest point on this edge, clamped to its ends. Neighbouring points must differ, since
        // the squared edge length is the divisor.
        const float t = Mathf::Clamp01(((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey));
        best = std::min(best, Length2D(x - a.x - ex * t, y - a.y - ey * t));
        // Counts the edges crossed by a ray to the right. The first test passes only when the ends
        // lie on different sides of y, so ey is not zero in the division, and a corner shared by
        // two edges is not counted twice.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
}

// Five-pointed star centred at (cx, cy), outer radius ro, inner radius ri, a point straight up.
float SdStar(float x, float y, float cx, float cy, float ro, float ri) {
    Vector2 pts[10];
    for (int k = 0; k < 10; ++k) {
        // Corners are 36 degrees apart, starting at 90 degrees; even ones lie on the outer radius
        // and odd ones on the inner.
        const float a = kPi / 2 + k * kPi / 5;
        const float r = (k % 2 == 0) ? ro : ri;
        pts[k] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    return SdPolygon(x, y, pts, 10);
}

Color Mix(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }

// Builds the coin from back to front: rim disc, shaded face, groove, dark star, light star and
// glint. Each step covers part of the one before, so the order matters. The margin of 2 pixels
// leaves room for the antialiased edge.
Pixels MakeCoin(int size) {
    Canvas2D c(size, size);
    const float cx = size * 0.5f, cy = size * 0.5f, R = size * 0.5f - 2;
    const Color rim = Color::Hex(0xB8741A), face = Color::Hex(0xF6C239), hi = Color::Hex(0xFFE58A),
                emblem = Color::Hex(0xD89422);
    c.Paint(rim, [&](float x, float y) { return Coverage(SdCircle(x, y, cx, cy, R)); });
    // Face with a light top-left to darker bottom-right shading.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f, py = (size - 1 - y) + 0.5f;
            const float k = Coverage(SdCircle(px, py, cx, cy, R * 0.84f));
            if (k <= 0) continue;
            // Runs from 0 at the top left, the highlight colour, to 1 at the bottom right, with
            // 0.5 at the centre.
            const float t = Mathf::Clamp01(((px - cx) - (py - cy)) / (2 * R) + 0.5f);
            const Color col = Mix(hi, face, t);
            const size_t i = static_cast<size_t>(y) * size + x;
            // Only colour is blended here. The face lies inside the rim disc, which has already
            // made these pixels opaque.
            c.r[i] = Mathf::Lerp(c.r[i], col.r, k);
            c.g[i] = Mathf::Lerp(c.g[i], col.g, k);
            c.b[i] = Mathf::Lerp(c.b[i], col.b, k);
        }
    // Inner groove and the star emblem.
    c.Paint(emblem, [&](float x, float y) {
        // The absolute value turns the disc into a ring around its edge, and the subtracted part
        // is half the line width: about 1.5 pixels at size 128.
        return Coverage(std::fabs(SdCircle(x, y, cx, cy, R * 0.72f)) - size * 0.012f);
    });
    c.Paint(emblem, [&](float x, float y) { return Coverage(SdStar(x, y, cx, cy - size * 0.01f, R * 0.55f, R * 0.24f)); });
    c.Paint(hi, [&](float x, float y) {
        // The light star is slightly smaller and shifted up and left, so the dark one shows along
        // its lower right like a shadow. The factor 0.6 makes it partly transparent.
        return Coverage(SdStar(x, y, cx - size * 0.012f, cy + size * 0.006f, R * 0.50f, R * 0.21f)) * 0.6f;
    });
    // A glint on the rim.
    c.Paint(Color(1, 1, 1, 0.7f), [&](float x, float y) {
        return Coverage(SdCapsule(x, y, cx - R * 0.62f, cy + R * 0.35f, cx - R * 0.35f, cy + R * 0.62f, size * 0.03f));
    });
    return c.ToPixels();
}

Pixels MakeCrosshair(int size) {
    Canvas2D c(size, size);
    const float m = size * 0.5f, th = size * 0.035f;
    const Color w = Color::white();
    // A ring 0.07 of the size wide, as th is only half the line width.
    c.Paint(w, [&](float x, float y) { return Coverage(std::fabs(SdCircle(x, y, m, m, size * 0.30f)) - th); });
    const float in = size * 0.18f, out = size * 0.46f;
    c.Paint(w, [&](float x, float y) {
        // The four ticks run from 0.18 to 0.46 of the size and so cross the ring at 0.30. Taking
        // the smallest distance joins shapes into one.
        float d = SdCapsule(x, y, m, m + in, m, m + out, th);
        d = std::min(d, SdCapsule(x, y, m, m - in, m, m - out, th));
        d = std::min(d, SdCapsule(x, y, m + in, m, m + out, m, th));
        d = std::min(d, SdCapsule(x, y, m - in, m, m - out, m, th));
        return Coverage(d);
    });
    c.Paint(w, [&](float x, float y) { return Coverage(SdCircle(x, y, m, m, size * 0.05f)); });
    return c.ToPixels();
}

// A pointing hand: index finger up, the other fingers folded, thumb on the left.
float SdHand(float x, float y, float s) {
    // Every position is a fraction of the size s, so the hand scales as a whole. The parts overlap
    // and are joined by the smallest distance, which leaves no seams between them.
    float d = SdRoundBox(x, y, 0.52f * s, 0.30f * s, 0.20f * s, 0.17f * s, 0.09f * s);           // palm / fist
    d = std::min(d, SdCapsule(x, y, 0.42f * s, 0.40f * s, 0.42f * s, 0.86f * s, 0.075f * s));    // index finger
    d = std::min(d, SdCapsule(x, y, 0.56f * s, 0.42f * s, 0.56f * s, 0.52f * s, 0.07f * s));     // middle knuckle
    d = std::min(d, SdCapsule(x, y, 0.67f * s, 0.40f * s, 0.67f * s, 0.48f * s, 0.065f * s));    // ring knuckle
    d = std::min(d, SdCapsule(x, y, 0.76f * s, 0.36f * s, 0.76f * s, 0.42f * s, 0.055f * s));    // little knuckle
    d = std::min(d, SdCapsule(x, y, 0.34f * s, 0.28f * s, 0.22f * s, 0.44f * s, 0.065f * s));    // thumb
    d = std::min(d, SdRoundBox(x, y, 0.54f * s, 0.12f * s, 0.15f * s, 0.07f * s, 0.03f * s));    // wrist
    return d;
}

Pixels MakeHand(int size) {
    Canvas2D c(size, size);
    const float s = static_cast<float>(size);
    const float outline = size * 0.035f;
    // Subtracting from the distance grows the shape by that many pixels, 5.6 at size 160. The
    // white hand painted over it next leaves only a dark border visible.
    c.Paint(Color::Hex(0x202430), [&](float x, float y) { return Coverage(SdHand(x, y, s) - outline); });
    c.Paint(Color::white(), [&](float x, float y) { return Coverage(SdHand(x, y, s)); });
    // Crease lines between the folded fingers.
    c.Paint(Color(0.72f, 0.74f, 0.8f, 1), [&](float x, float y) {
        float d = SdCapsule(x, y, 0.49f * s, 0.36f * s, 0.49f * s, 0.46f * s, 0.008f * s);
        d = std::min(d, SdCapsule(x, y, 0.615f * s, 0.35f * s, 0.615f * s, 0.44f * s, 0.008f * s));
        d = std::min(d, SdCapsule(x, y, 0.72f * s, 0.33f * s, 0.72f * s, 0.40f * s, 0.008f * s));
        return Coverage(d);
    });
    return c.ToPixels();
}

Pixels MakeLock(int size) {
    Canvas2D c(size, size);
    const float s = static_cast<float>(size), m = s * 0.5f;
    // Shackle: the upper half of a thick ring, with straight legs into the body.
    c.Paint(Color::white(), [&](float x, float y) {
        const float cy = 0.60f * s, r = 0.22f * s, th = 0.06f * s;
        float d;
        if (y >= cy) d = std::fabs(SdCircle(x, y, m, cy, r)) - th;
        else d = std::min(std::fabs(x - (m - r)), std::fabs(x - (m + r))) - th;  // the legs
        // Ends the legs at 0.40 of the height. The body reaches from 0.06 to 0.54, so the cut lies
        // hidden behind it.
        if (y < 0.40f * s) d = 1e9f;
        return Coverage(d);
    });
    c.Paint(Color::white(), [&](float x, float y) { return Coverage(SdRoundBox(x, y, m, 0.30f * s, 0.34f * s, 0.24f * s, 0.07f * s)); });
    // The keyhole, a circle with a slot below it, has to be erased after the body is painted, or
    // the body would fill it again.
    c.Erase([&](float x, float y) {
        float d = SdCircle(x, y, m, 0.34f * s, 0.065f * s);
        d = std::min(d, SdCapsule(x, y, m, 0.34f * s, m, 0.18f * s, 0.03f * s));
        return Coverage(d);
    });
    return c.ToPixels();
}

Pixels MakeArrow(int size) {
    Canvas2D c(size, size);
    const float s = static_cast<float>(size);
    // The corners run counter-clockwise with y up, as SdConvex requires.
    const Vector2 head[3] = {{0.50f * s, 0.14f * s}, {0.92f * s, 0.50f * s}, {0.50f * s, 0.86f * s}};
    c.Paint(Color::white(), [&](float x, float y) {
        float d = SdConvex(x, y, head, 3);
        // The shaft ends at 0.58 of the width, past the start of the head at 0.50, so the two
        // overlap without a gap.
        d = std::min(d, SdRoundBox(x, y, 0.33f * s, 0.5f * s, 0.25f * s, 0.13f * s, 0.03f * s));
        return Coverage(d);
    });
    return c.ToPixels();
}

Pixels MakeChevron(int size) {
    Canvas2D c(size, size);
    const float s = static_cast<float>(size), th = 0.09f * s;
    c.Paint(Color::white(), [&](float x, float y) {
        // Both strokes meet at (0.70, 0.50), where their round caps form the tip pointing right.
        const float d = std::min(SdCapsule(x, y, 0.32f * s, 0.16f * s, 0.70f * s, 0.50f * s, th),
                                 SdCapsule(x, y, 0.70f * s, 0.50f * s, 0.32f * s, 0.84f * s, th));
        return Coverage(d);
    });
    return c.ToPixels();
}

Pixels MakeFlag(int w, int h) {
    Canvas2D c(w, h);
    const float notch = h * 0.45f;
    c.Paint(Color::white(), [&](float x, float y) {
        // Rectangle minus a triangular notch cut into the right end.
        const float rect = SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 1, h * 0.5f - 1, 2.0f);
        // At 192 x 64 the notch is 28.8 deep, so its tip is at x = 163.2. The other corners lie 4
        // pixels outside the image, which keeps the triangle's own right side from showing.
        const Vector2 tri[3] = {{static_cast<float>(w) - notch, h * 0.5f}, {w + 4.0f, -4.0f}, {w + 4.0f, h + 4.0f}};
        const float cut = SdConvex(x, y, tri, 3);
        // The maximum with the negated distance subtracts the triangle: inside means inside the
        // rectangle and outside the notch.
        return Coverage(std::max(rect, -cut));
    });
    return c.ToPixels();
}

Pixels MakeGradient(int w, int h) {
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = px[1] = px[2] = 255;
            // Alpha falls from top to bottom, sampled at row centres: with 64 rows it goes from
            // 253 to 2 and reaches neither 255 nor 0.
            px[3] = static_cast<uint8_t>(255.0f * (1.0f - (y + 0.5f) / h) + 0.5f);
        }
    return p;
}

Pixels Solid(int size) {
    Pixels p;
    p.width = p.height = size;
    p.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    return p;
}

// Sprites by name, plus the names in the order they were first registered, which the sorted map
// would lose. std::less<> lets a string_view be looked up without building a string.
struct Registry {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> byName;
    std::vector<std::string> order;
    bool builtinsMade = false;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Adds or replaces a sprite.
std::shared_ptr<Sprite> Add(std::string_view name, const uint8_t* rgba, int w, int h, Vector4 border) {
    if (w <= 0 || h <= 0 || !rgba) {
        Log::Write("sprite '" + std::string(name) + "': empty image");
        return nullptr;
    }
    detail::UIAtlas& atlas = detail::UIAtlas::Get();
    Registry& reg = Reg();
    // A known name keeps its Sprite object, and only its contents change, so everyone already
    // holding the pointer sees the new picture.
    auto it = reg.byName.find(name);
    std::shared_ptr<Sprite> s = it != reg.byName.end() ? it->second : nullptr;
    int page, x, y;
    // This is also the way a lazily painted sprite gets its pixels into the area that Place
    // reserved for it.
    if (s && s->page >= 0 && s->width == w && s->height == h) {  // same size: overwrite in place
        const auto& pg = atlas.pages()[static_cast<size_t>(s->page)];
        page = s->page;
        // The coordinates were stored as fractions of the page, so rounding recovers the exact
        // texel even if the product comes out slightly below it.
        x = static_cast<int>(std::lround(s->u0 * pg.width));
        y = static_cast<int>(std::lround(s->v0 * pg.height));
    } else if (!atlas.Allocate(w, h, page, x, y)) {
        Log::Write("sprite '" + std::string(name) + "': does not fit in the atlas");
        return nullptr;
    }
    atlas.Write(page, x, y, rgba, w, h, true, false);
    // Only a new name is added to the order, so replacing a sprite neither moves nor repeats it in
    // Names().
    if (!s) {
        s = std::make_shared<Sprite>();
        s->name = std::string(name);
        reg.byName.emplace(s->name, s);
        reg.order.push_back(s->name);
    }
    // The page is looked up after Allocate, which may have added the one used here.
    const auto& pg = atlas.pages()[static_cast<size_t>(page)];
    s->width = w;
    s->height = h;
    s->border = border;
    // Marks the sprite as filled; Paint checks this after running a painter.
    s->pending = false;
    s->page = page;
    s->u0 = static_cast<float>(x) / pg.width;
    s->v0 = static_cast<float>(y) / pg.height;
    s->u1 = static_cast<float>(x + w) / pg.width;
    s->v1 = static_cast<float>(y + h) / pg.height;
    return s;
}

void AddPixels(std::string_view name, const Pixels& p, Vector4 border = {}) { Add(name, p.rgba.data(), p.width, p.height, border); }

// What is known of a sprite before it is painted. The painter runs at most once, because Paint
// takes the entry out of the map first.
struct LazySprite {
    int width = 0, height = 0;
    Vector4 border;
    std::function<void()> paint;
};
std::map<std::string, LazySprite, std::less<>>& LazyPainters() {
    static std::map<std::string, LazySprite, std::less<>> painters;
    return painters;
}

// Makes the sprite of a lazy painter known (its size and border) without pixels or a place in
// the atlas: both come when it is first drawn, so pictures that are only named take no room.
std::shared_ptr<Sprite> Reserve(std::string_view name, const LazySprite& lazy) {
    Registry& reg = Reg();
    // A sprite that already exists under this name wins and is returned unchanged.
    if (auto it = reg.byName.find(name); it != reg.byName.end()) return it->second;
    auto s = std::make_shared<Sprite>();
    s->name = std::string(name);
    s->width = lazy.width;
    s->height = lazy.height;
    s->border = lazy.border;
    // No page together with pending means that neither a place nor pixels exist yet; Place may
    // supply the first before Paint supplies the second.
    s->page = -1;
    s->pending = true;
    reg.byName.emplace(s->name, s);
    reg.order.push_back(s->name);
    return s;
}

// A built-in sprite painted when first drawn (it is known at once, so the built-ins keep their
// order in Names()).
void AddLazy(const char* name, int w, int h, Vector4 border, Pixels (*paint)(int, int)) {
    // The painter keeps the name as a bare pointer, so it must outlive the registration, as the
    // string literals in MakeBuiltins do. Registering comes first because Reserve reads the entry
    // it creates.
    RegisterLazy(name, w, h, border, [name, w, h, border, paint] { AddPixels(name, paint(w, h), border); });
    Reserve(name, LazyPainters()[name]);
}

// Registers the built-in sprites once. Get, Exists, Register and Names call it first, so the
// built-ins lead the order whatever is called first. "white" gets its pixels at once and the
// others when they are drawn.
void MakeBuiltins() {
    Registry& reg = Reg();
    if (reg.builtinsMade) return;
    reg.builtinsMade = true;
    AddPixels("white", Solid(8));
    // The border of 40 is wider than the corner radius of 36, so each rounded corner lies wholly
    // within it.
    AddLazy("rounded", 96, 96, {40, 40, 40, 40}, [](int w, int h) { return RoundedRect(w, h, 36); });
    AddLazy("rounded_outline", 96, 96, {40, 40, 40, 40}, [](int w, int h) { return RoundedRect(w, h, 36, 8); });
    // RoundedRect limits the radius of 48 to 47, half the height less the 1 pixel margin, which
    // gives fully round ends.
    AddLazy("pill", 128, 96, {48, 47, 48, 47}, [](int w, int h) { return RoundedRect(w, h, 48); });
    AddLazy("circle", 128, 128, {}, [](int w, int) { return Circle(w); });
    AddLazy("ring", 128, 128, {}, [](int w, int) { return Ring(w, 12); });
    AddLazy("glow", 128, 128, {}, [](int w, int) { return Glow(w); });
    AddLazy("gradient", 4, 64, {}, [](int w, int h) { return MakeGradient(w, h); });
    AddLazy("coin", 128, 128, {}, [](int w, int) { return MakeCoin(w); });
    AddLazy("crosshair", 128, 128, {}, [](int w, int) { return MakeCrosshair(w); });
    AddLazy("hand", 160, 160, {}, [](int w, int) { return MakeHand(w); });
    AddLazy("lock", 128, 128, {}, [](int w, int) { return MakeLock(w); });
    AddLazy("star", 128, 128, {}, [](int w, int) { return Star(w); });
    AddLazy("arrow", 128, 128, {}, [](int w, int) { return MakeArrow(w); });
    AddLazy("chevron", 128, 128, {}, [](int w, int) { return MakeChevron(w); });
    AddLazy("flag", 192, 64, {8, 8, 40, 8}, [](int w, int h) { return MakeFlag(w, h); });
}

}  // namespace

Pixels RoundedRect(int width, int height, float radius, float outline) {
    Canvas2D c(width, height);
    // One pixel is left free on each side so that the soft edge is not cut off by the image.
    const float hx = width * 0.5f - 1, hy = height * 0.5f - 1;
    const float rad = std::min(radius, std::min(hx, hy));
    c.Paint(Color::white(), [&](float x, float y) {
        float d = SdRoundBox(x, y, width * 0.5f, height * 0.5f, hx, hy, rad);
        // Keeps only a band inside the edge, so the outer size stays the same. With an outline of
        // 8, a distance of -4 stays -4 and is painted, while -10 becomes 2 and is left empty.
        if (outline > 0) d = std::max(d, -(d + outline));
        return Coverage(d);
    });
    return c.ToPixels();
}

Pixels Circle(int size) {
    Canvas2D c(size, size);
    c.Paint(Color::white(), [&](float x, float y) { return Coverage(SdCircle(x, y, size * 0.5f, size * 0.5f, size * 0.5f - 1)); });
    return c.ToPixels();
}

Pixels Ring(int size, float thickness) {
    Canvas2D c(size, size);
    // The radius of the middle of the band: at size 128 and thickness 12 it is 57, so the outer
    // edge is at 63, the same as for Circle.
    const float r = size * 0.5f - 1 - thickness * 0.5f;
    c.Paint(Color::white(), [&](float x, float y) {
        return Coverage(std::fabs(SdCircle(x, y, size * 0.5f, size * 0.5f, r)) - thickness * 0.5f);
    });
    return c.ToPixels();
}

Pixels Glow(int size) {
    Canvas2D c(size, size);
    const float m = size * 0.5f;
    c.Paint(Color::white(), [&](float x, float y) {
        // Falls from 1 at the centre to 0 at the radius m, and is clamped to 0 beyond it in the
        // corners. This is an opacity and not a distance, so it does not go through Coverage.
        const float t = Mathf::Clamp01(1.0f - Length2D(x - m, y - m) / m);
        return t * t * (3 - 2 * t);  // smooth falloff to zero at the edge
    });
    return c.ToPixels();
}

Pixels Star(int size, float innerRatio) {
    Canvas2D c(size, size);
    // At size 128 the outer radius is 62. The centre then moves down to about 58.1, which leaves
    // about 7.9 pixels free both above and below the star.
    const float m = size * 0.5f, ro = size * 0.5f - 2;
    // Centre the star's bounding box vertically (its lowest points sit above the bottom).
    const float cy = m - ro * (1 - std::cos(kPi / 5)) * 0.5f;
    c.Paint(Color::white(), [&](float x, float y) { return Coverage(SdStar(x, y, m, cy, ro, ro * innerRatio)); });
    return c.ToPixels();
}


// Stores a painter, replacing one still waiting under the same name. The painter must register a
// sprite of this name, best at the stated size, so that the place already reserved is reused. It
// does not run if the name already has a finished sprite.
void RegisterLazy(std::string_view name, int width, int height, Vector4 border, std::function<void()> painter) {
    LazyPainters()[std::string(name)] = LazySprite{width, height, border, std::move(painter)};
}

void Paint(Sprite& sprite) {
    if (!sprite.pending) return;
    auto& painters = LazyPainters();
    auto it = painters.find(sprite.name);
    if (it == painters.end()) {
        // Without a painter there is nothing to draw, so the flag is cleared and later calls
        // return at once.
        sprite.pending = false;
        return;
    }
    // The painter is moved out and its entry erased before it runs, because it may itself change
    // the map, and a nested Paint must not start it again.
    std::function<void()> paint = std::move(it->second.paint);
    painters.erase(it);
    paint();  // registering the name fills this very sprite and clears `pending`
    if (sprite.pending) {
        Log::Once("sprite '" + sprite.name + "': its painter did not register it");
        sprite.pending = false;
    }
}

// Gives a pending sprite its atlas area and texture coordinates ahead of its pixels. The sprite
// stays pending, and when Paint runs, Add finds the page and the same size and writes into this
// area.
void Place(Sprite& sprite) {
    if (!sprite.pending || sprite.page >= 0) return;
    detail::UIAtlas& atlas = detail::UIAtlas::Get();
    int page, x, y;
    if (!atlas.Allocate(sprite.width, sprite.height, page, x, y)) return;  // Paint logs it
    const auto& pg = atlas.pages()[static_cast<size_t>(page)];
    sprite.page = page;
    sprite.u0 = static_cast<float>(x) / pg.width;
    sprite.v0 = static_cast<float>(y) / pg.height;
    sprite.u1 = static_cast<float>(x + sprite.width) / pg.width;
    sprite.v1 = static_cast<float>(y + sprite.height) / pg.height;
}

// Looks among finished and reserved sprites first, then among waiting painters, and returns null
// with one log line for an unknown name. The sprite returned may still be pending, with its size
// and border known but no pixels.
std::shared_ptr<Sprite> Get(std::string_view name) {
    MakeBuiltins();
    Registry& reg = Reg();
    if (auto it = reg.byName.find(name); it != reg.byName.end()) return it->second;
    if (auto lazy = LazyPainters().find(name); lazy != LazyPainters().end()) return Reserve(name, lazy->second);
    Log::Once("sprite '" + std::string(name) + "' does not exist");
    return nullptr;
}

// Answers without reserving a sprite or logging, unlike Get.
bool Exists(std::string_view name) {
    MakeBuiltins();
    if (Reg().byName.count(name) != 0) return true;
    return LazyPainters().count(name) != 0;
}

std::shared_ptr<Sprite> Register(std::string_view name, const uint8_t* rgba, int w, int h, Vector4 border) {
    // The built-ins must come first: made later, they would paint over a sprite registered here as
    // "white".
    MakeBuiltins();
    return Add(name, rgba, w, h, border);
}

std::vector<std::string> Names() {
    MakeBuiltins();
    std::vector<std::string> names = Reg().order;
    // Painters whose sprite was never asked for follow the registered names, in alphabetical order
    // as the map keeps them.
    for (const auto& [n, p] : LazyPainters())
        if (Reg().byName.count(n) == 0) names.push_back(n);
    return names;
}

}  // namespace Sprites

#ifdef TOLVANE_UI_HAVE_ASSETS
namespace {
// The value itself is not used; initializing it registers the loader during static initialization.
const bool g_spriteLoader = [] {
    Assets::RegisterLoader("Sprite", [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
        // Checked before Get so that an unknown name is reported through error and not also
        // logged.
        if (!Sprites::Exists(name)) {
            error = "no sprite '" + std::string(name) + "'";
            return nullptr;
        }
        return Sprites::Get(name);
    });
    return true;
}();
}  // namespace
#endif

}  // namespace eng
