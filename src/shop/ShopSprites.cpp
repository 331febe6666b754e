// The shop's pictures, drawn by the game itself and painted when a screen first shows them:
// the item card faces by state (a rounded face with a rim: bright blue when owned, navy when it
// can be bought, grey when not yet; a thick golden rim when selected), the tab faces, and the buy
// button's faces, and the two backgrounds of an on/off switch (pills: green when on, grey when
// off). All are 9-sliced so one picture serves every size.
//   "shop_card_open", "shop_card_locked", "shop_card_grey",
//   "shop_card_selected_open", "shop_card_selected_locked", "shop_card_selected_grey",
//   "shop_tab_idle", "shop_tab_active", "shop_buy", "shop_buy_grey", "toggle_on", "toggle_off"
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sprites.h"

using namespace eng;

namespace {

struct Face {
    const char* name;
    uint32_t fill, rim, shade;  // 0xRRGGBB; shade darkens the lower part (a pressed-in bottom)
    float rimWidth;
    int width = 128, height = 128;
    float radius = 34.0f, border = 44.0f;
};

constexpr Face kFaces[] = {
    {"shop_card_open", 0x3a7bd5, 0x9cc8ff, 0x2d62b0, 6},
    {"shop_card_locked", 0x2c4a8c, 0x5d86e0, 0x223a70, 6},
    {"shop_card_grey", 0x4a5163, 0x6b7386, 0x3c4252, 6},
    {"shop_card_selected_open", 0x3a7bd5, 0xffc61a, 0x2d62b0, 13},
    {"shop_card_selected_locked", 0x2c4a8c, 0xffc61a, 0x223a70, 13},
    {"shop_card_selected_grey", 0x4a5163, 0xffc61a, 0x3c4252, 13},
    {"shop_tab_idle", 0x233a6e, 0x34528f, 0x1b2d57, 5},
    {"shop_tab_active", 0xffc933, 0xfff0b3, 0xf0a800, 5},
    {"shop_buy", 0x3ddc84, 0x8ff0b8, 0x23b565, 6},
    {"shop_buy_grey", 0x8a93a6, 0xaab2c2, 0x6f7889, 6},
    {"toggle_on", 0x3ddc84, 0xb8f5d2, 0x2bbf6e, 6, 160, 96, 46, 47},
    {"toggle_off", 0x6b7386, 0x9aa2b3, 0x5a6173, 6, 160, 96, 46, 47},
};

Color Hex(uint32_t c) { return Color(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f); }

void Paint(const Face& f) {
    const int w = f.width, h = f.height;
    const Sprites::Pixels body = Sprites::RoundedRect(w, h, f.radius);
    const Sprites::Pixels rim = Sprites::RoundedRect(w, h, f.radius, f.rimWidth);
    const Color fill = Hex(f.fill), rimC = Hex(f.rim), shade = Hex(f.shade);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            // Rows run top to bottom: the lower quarter of the face is the shaded lip.
            const Color face = y > h * 0.78f ? shade : fill;
            const float a = body.rgba[i + 3] / 255.0f;
            const float r = rim.rgba[i + 3] / 255.0f;
            const Color c = Color::Lerp(face, rimC, r);
            out[i + 0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.0f + 0.5f);
            out[i + 1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.0f + 0.5f);
            out[i + 2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.0f + 0.5f);
            out[i + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    Sprites::Register(f.name, out.data(), w, h, {f.border, f.border, f.border, f.border});
}

const bool kShopSprites = [] {
    for (const Face& f : kFaces)
        Sprites::RegisterLazy(f.name, f.width, f.height, {f.border, f.border, f.border, f.border}, [&f] { Paint(f); });
    return true;
}();

}  // namespace
