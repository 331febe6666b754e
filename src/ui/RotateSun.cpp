#include "ui/RotateSun.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sprites.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(RotateSun, "RotateSun") { REFLECT_FIELDS(_rect); }

namespace {

// "hud_sunburst": white rays fading out towards the edge; tinted by the image colour. Painted
// when first drawn.
constexpr int kSunSize = 256;
void PaintSunburst() {
    constexpr int S = kSunSize, kRays = 14;
    std::vector<uint8_t> px(static_cast<size_t>(S) * S * 4, 0);
    const float c = S * 0.5f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy) / c;
            if (r >= 1.0f) continue;
            // Ray coverage: a smooth band around each ray's centre line, softened near the middle.
            const float a = std::atan2(dy, dx) * kRays / (2 * kPi);
            const float f = std::fabs(a - std::floor(a) - 0.5f) * 2.0f;  // 0 at a ray's centre, 1 between rays
            const float edgePx = 1.5f / std::max(r * c * 2 * kPi / kRays, 1.0f);
            const float ray = std::clamp((0.5f - f) / edgePx + 0.5f, 0.0f, 1.0f);
            const float fade = (1.0f - r) * (1.0f - r);
            const float core = std::clamp(1.0f - r * 4.0f, 0.0f, 1.0f);
            const float alpha = std::clamp(ray * fade * 0.9f + core * 0.6f, 0.0f, 1.0f);
            uint8_t* p = &px[(static_cast<size_t>(y) * S + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(alpha * 255);
        }
    Sprites::Register("hud_sunburst", px.data(), S, S);
}
const bool kSunburst = [] {
    Sprites::RegisterLazy("hud_sunburst", kSunSize, kSunSize, {}, PaintSunburst);
    return true;
}();

}  // namespace

void RotateSun::Awake() {
    if (!_rect) _rect = GetComponent<RectTransform>();
}

void RotateSun::LateUpdate() {
    if (_rect) _rect->transform()->Rotate({0.0f, 0.0f, kDegreesPerSecond * Time::deltaTime});
}

}  // namespace Tolvane::UI
