// The win screen's pictures, drawn by the game itself when the program starts (before any
// content names them): a side view of each of the 19 unlockable weapons in colour and as a
// black silhouette for the chest card ("weapon_card_<n>", "weapon_card_<n>_black"), nine
// backgrounds for the new-weapon card ("weapon_bg_<k>"), a sun-burst ("win_sunburst") and the
// video badge of rewarded buttons ("claim_ad").
//
// Weapons are built from a few parts (barrel, body, grip, magazine, stock, scope, drum) whose
// sizes grow with the weapon's index, so later weapons look bigger and meaner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sprites.h"

using namespace eng;

namespace {
// Plain sqrt length: the painters need no overflow guard, and std::hypot is many times slower.
inline float Length2D(float x, float y) { return std::sqrt(x * x + y * y); }


constexpr int kWeaponCount = 19;
constexpr int kBackgroundCount = 9;
constexpr int kCardWidth = 256, kCardHeight = 128;  // weapon pictures
constexpr int kRaysSize = 256;                      // backgrounds and the sun-burst
constexpr int kBadgeSize = 96;                      // the video badge

struct Pic {
    int w, h;
    std::vector<float> px;  // premultiplied RGBA, 0..1
    Pic(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.0f) {}

    void Blend(int x, int y, const Color& c, float cover) {
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
        const float a = Mathf::Clamp01(c.a * cover);
        float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r * a + p[0] * (1 - a);
        p[1] = c.g * a + p[1] * (1 - a);
        p[2] = c.b * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    }

    // Fills the region where sd(x, y) < 0 (a signed distance in pixels), anti-aliased.
    template <class SD>
    void Fill(const Color& c, SD sd) { FillIn(c, sd, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)); }
    // Fills only the pixels of the box [x0, x1) x [y0, y1): a shape known to lie inside it.
    template <class SD>
    void FillIn(const Color& c, SD sd, float x0, float y0, float x1, float y1) {
        const int ix0 = std::max(0, static_cast<int>(x0)), iy0 = std::max(0, static_cast<int>(y0));
        const int ix1 = std::min(w, static_cast<int>(x1) + 1), iy1 = std::min(h, static_cast<int>(y1) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                const float d = sd(x + 0.5f, y + 0.5f);
                if (d < 0.5f) Blend(x, y, c, Mathf::Clamp01(0.5f - d));
            }
    }

    std::vector<uint8_t> Straight() const {
        std::vector<uint8_t> out(px.size());
        for (size_t i = 0; i < px.size(); i += 4) {
            const float a = px[i + 3];
            for (int k = 0; k < 3; ++k)
                out[i + k] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(a > 0 ? px[i + k] / a : 0) * 255));
            out[i + 3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(a) * 255));
        }
        return out;
    }
    void Register(const std::string& name) const {
        const auto pixels = Straight();
        Sprites::Register(name, pixels.data(), w, h);
    }
};

// A box centred at (cx, cy) with half sizes (hx, hy), corner radius r, turned by `deg`.
float Box(float x, float y, float cx, float cy, float hx, float hy, float r, float deg = 0) {
    const float dx = x - cx, dy = y - cy;
    float lx = dx, ly = dy;
    if (deg != 0) {
        const float a = deg * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
        lx = dx * ca + dy * sa;
        ly = -dx * sa + dy * ca;
    }
    const float qx = std::fabs(lx) - hx + r, qy = std::fabs(ly) - hy + r;
    return Length2D(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Disc(float x, float y, float cx, float cy, float r) { return Length2D(x - cx, y - cy) - r; }

struct Part {
    float cx, cy, hx, hy, r, deg;
    int tone;  // 0 metal, 1 dark, 2 accent, 3 light
    bool disc;
};

// The parts of weapon n in a 256 x 128 picture, muzzle to the right, y down.
std::vector<Part> WeaponParts(int n) {
    std::vector<Part> p;
    const int family = n / 3;  // pistols, SMGs, shotguns, rifles, snipers, machine guns, minigun
    const float grow = static_cast<float>(n % 3);
    const float bodyLen = family == 0 ? 64 + grow * 6 : 50 + family * 12 + grow * 5;
    const float barrelLen = family == 0 ? 8 + grow * 3 : 22 + family * 10 + grow * 4;
    const float cy = 54;
    const float bodyL = 128 - (bodyLen + barrelLen) * 0.5f + (family == 0 ? 18 : 0);
    const float bodyR = bodyL + bodyLen;
    const float bodyH = family == 0 ? 11 : 13 + family * 1.2f;
    p.push_back({(bodyL + bodyR) * 0.5f, cy, bodyLen * 0.5f, bodyH, 5, 0, 0, false});        // body
    p.push_back({bodyR + barrelLen * 0.5f, cy - bodyH * 0.35f, barrelLen * 0.5f, 4.5f + family * 0.4f, 2, 0, 1,
                 false});                                                                      // barrel
    p.push_back({bodyR + barrelLen - 2, cy - bodyH * 0.35f, 3, 6 + family * 0.3f, 1.5f, 0, 1, false});  // muzzle
    p.push_back({bodyL + bodyLen * 0.28f, cy + bodyH + 16, 8, 18, 4, -16, 1, false});          // grip
    p.push_back({(bodyL + bodyR) * 0.5f, cy - bodyH + 2, bodyLen * 0.42f, 3, 2, 0, 3, false});  // top rail
    if (family >= 1 && family != 2) {                                                          // magazine
        const float magH = family == 5 ? 10 : 20 + family * 2;
        p.push_back({bodyL + bodyLen * 0.62f, cy + bodyH + magH * 0.5f, 7, magH * 0.5f + 2, 3, family == 3 ? 12.0f : 6.0f,
                     1, false});
    }
    if (family == 2) p.push_back({bodyR + barrelLen * 0.35f, cy + 4, barrelLen * 0.35f, 6, 3, 0, 2, false});  // pump
    if (family >= 1) p.push_back({bodyL - 22 - family * 3, cy + 6, 22.0f + family * 3.0f, 10.0f + family, 5, -6, 2, false});  // stock
    if (family == 4 || (family == 3 && grow >= 1)) {                                           // scope
        p.push_back({(bodyL + bodyR) * 0.5f, cy - bodyH - 12, 26 + grow * 4, 7, 6, 0, 1, false});
        p.push_back({(bodyL + bodyR) * 0.5f, cy - bodyH - 3, 4, 6, 2, 0, 1, false});
    }
    if (family == 5) p.push_back({bodyL + bodyLen * 0.62f, cy + bodyH + 18, 0, 0, 17, 0, 2, true});  // drum
    if (family == 6) {                                                                          // rotating barrels
        for (int k = 0; k < 3; ++k)
            p.push_back({bodyR + barrelLen * 0.5f, cy - 8 + k * 8.0f, barrelLen * 0.5f + 4, 3.2f, 2, 0, 1, false});
        p.push_back({bodyR + 6, cy, 5, 16, 3, 0, 3, false});
        p.push_back({bodyL + bodyLen * 0.5f, cy - bodyH - 9, 18, 6, 4, 0, 1, false});  // carry handle
    }
    return p;
}

// Scales and centres the parts so the weapon fills a w x h picture with a margin.
void FitParts(std::vector<Part>& parts, float w, float h, float margin) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& q : parts) {
        float ex, ey;
        if (q.disc) {
            ex = ey = q.r;
        } else {
            const float a = q.deg * kDeg2Rad;
            ex = std::fabs(q.hx * std::cos(a)) + std::fabs(q.hy * std::sin(a));
            ey = std::fabs(q.hx * std::sin(a)) + std::fabs(q.hy * std::cos(a));
        }
        x0 = std::min(x0, q.cx - ex);
        x1 = std::max(x1, q.cx + ex);
        y0 = std::min(y0, q.cy - ey);
        y1 = std::max(y1, q.cy + ey);
    }
    const float s = std::min((w - 2 * margin) / (x1 - x0), (h - 2 * margin) / (y1 - y0));
    const float ox = (w - (x1 - x0) * s) * 0.5f, oy = (h - (y1 - y0) * s) * 0.5f;
    for (auto& q : parts) {
        q.cx = (q.cx - x0) * s + ox;
        q.cy = (q.cy - y0) * s + oy;
        q.hx *= s;
        q.hy *= s;
        q.r *= s;
    }
}

void DrawWeapon(int n, bool black) {
    Pic c(kCardWidth, kCardHeight);
    // Each family has its own finish; the accent (stock, pump, drum) warms up with the tier.
    static const Color kMetal[] = {{0.42f, 0.45f, 0.50f}, {0.30f, 0.33f, 0.38f}, {0.36f, 0.30f, 0.26f},
                                   {0.33f, 0.38f, 0.30f}, {0.26f, 0.30f, 0.36f}, {0.30f, 0.30f, 0.32f},
                                   {0.55f, 0.52f, 0.44f}};
    static const Color kAccent[] = {{0.20f, 0.22f, 0.25f}, {0.16f, 0.17f, 0.19f}, {0.55f, 0.34f, 0.18f},
                                    {0.45f, 0.50f, 0.28f}, {0.25f, 0.36f, 0.55f}, {0.62f, 0.20f, 0.18f},
                                    {0.95f, 0.72f, 0.18f}};
    const int family = std::min(n / 3, 6);
    const Color metal = kMetal[family], accent = kAccent[family];
    const Color dark(0.12f, 0.13f, 0.15f), light(0.75f, 0.78f, 0.82f);
    const Color silhouette(0.10f, 0.11f, 0.14f, 0.92f);
    auto parts = WeaponParts(n);
    FitParts(parts, kCardWidth, kCardHeight, 10);
    auto sdOf = [](const Part& q, float x, float y) {
        return q.disc ? Disc(x, y, q.cx, q.cy, q.r) : Box(x, y, q.cx, q.cy, q.hx, q.hy, q.r, q.deg);
    };
    // A dark outline under everything keeps the weapon readable on any card.
    c.Fill(black ? silhouette : dark, [&](float x, float y) {
        float d = 1e9f;
        for (const auto& q : parts) d = std::min(d, sdOf(q, x, y));
        return d - 3.0f;
    });
    if (!black) {
        for (const auto& q : parts) {
            const Color col = q.tone == 0 ? metal : q.tone == 1 ? dark : q.tone == 2 ? accent : light;
            const float reach = (q.disc ? q.r : Length2D(q.hx, q.hy)) + 2.0f;
            c.FillIn(col, [&](float x, float y) { return sdOf(q, x, y); }, q.cx - reach, q.cy - reach, q.cx + reach,
                     q.cy + reach);
        }
        // A highlight along the top of the body.
        const Part& body = parts[0];
        c.Fill(Color(1, 1, 1, 0.25f), [&](float x, float y) {
            return Box(x, y, body.cx, body.cy - body.hy * 0.55f, body.hx * 0.92f, body.hy * 0.16f, body.hy * 0.16f);
        });
    }
    c.Register("weapon_card_" + std::to_string(n) + (black ? "_black" : ""));
}

Color Hsv(float h, float s, float v, float a = 1.0f) {
    h = std::fmod(h, 1.0f) * 6.0f;
    const int i = static_cast<int>(h);
    const float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0: return {v, t, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, t, a};
        case 3: return {p, q, v, a};
        case 4: return {t, p, v, a};
        default: return {v, p, q, a};
    }
}

// Rays turning around the centre over a radial gradient.
void DrawRays(const std::string& name, int size, Color inner, Color outer, Color ray, int rays, float twist) {
    Pic c(size, size);
    const float m = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - m, dy = y + 0.5f - m;
            const float r = Length2D(dx, dy) / m;
            const float t = Mathf::Clamp01(r / 1.2f);
            Color base(inner.r + (outer.r - inner.r) * t, inner.g + (outer.g - inner.g) * t,
                       inner.b + (outer.b - inner.b) * t, inner.a + (outer.a - inner.a) * t);
            c.Blend(x, y, base, 1.0f);
            const float ang = std::atan2(dy, dx) + twist * r;
            const float s = std::sin(ang * rays);
            const float cover = Mathf::Clamp01((s - 0.35f) * 4.0f) * Mathf::Clamp01(1.2f - r);
            c.Blend(x, y, ray, cover);
        }
    c.Register(name);
}

void DrawAdBadge() {
    Pic c(kBadgeSize, kBadgeSize);
    c.Fill(Color(1, 1, 1), [](float x, float y) { return Box(x, y, 48, 48, 44, 34, 12); });
    c.Fill(Color(0.96f, 0.55f, 0.10f), [](float x, float y) { return Box(x, y, 48, 48, 38, 28, 8); });
    // Play triangle.
    c.Fill(Color(1, 1, 1), [](float x, float y) {
        const float ax = 38, ay = 32, bx = 38, by = 64, cx = 64, cy = 48;
        auto edge = [](float px, float py, float x0, float y0, float x1, float y1) {
            const float ex = x1 - x0, ey = y1 - y0;
            return ((px - x0) * ey - (py - y0) * ex) / Length2D(ex, ey);
        };
        const float e0 = edge(x, y, ax, ay, bx, by), e1 = edge(x, y, bx, by, cx, cy), e2 = edge(x, y, cx, cy, ax, ay);
        return std::min(std::max({e0, e1, e2}), std::max({-e0, -e1, -e2}));
    });
    c.Register("claim_ad");
}

// The pictures are painted when a screen first asks for them, not at start-up.
const bool kWinSprites = [] {
    for (int n = 0; n < kWeaponCount; ++n)
        for (bool black : {false, true})
            Sprites::RegisterLazy("weapon_card_" + std::to_string(n) + (black ? "_black" : ""), kCardWidth,
                                  kCardHeight, {}, [n, black] { DrawWeapon(n, black); });
    for (int k = 0; k < kBackgroundCount; ++k) {
        Sprites::RegisterLazy("weapon_bg_" + std::to_string(k), kRaysSize, kRaysSize, {}, [k] {
            const float hue = k / static_cast<float>(kBackgroundCount);
            DrawRays("weapon_bg_" + std::to_string(k), kRaysSize, Hsv(hue, 0.35f, 1.0f), Hsv(hue + 0.04f, 0.85f, 0.55f, 0.0f),
                     Color(1, 1, 1, 0.16f), 10 + (k % 3) * 2, (k % 2 ? 0.6f : -0.6f));
        });
    }
    Sprites::RegisterLazy("win_sunburst", kRaysSize, kRaysSize, {}, [] {
        DrawRays("win_sunburst", kRaysSize, Color(1, 1, 1, 0.55f), Color(1, 1, 1, 0.0f), Color(1, 1, 1, 0.35f), 12, 0.0f);
    });
    Sprites::RegisterLazy("claim_ad", kBadgeSize, kBadgeSize, {}, [] { DrawAdBadge(); });
    return true;
}();

}  // namespace
