// Sprites: rectangular regions of the UI texture atlas, with an optional 9-slice border.
//
// Every sprite lives in the UI atlas (shared with the font glyphs, so an image and a label draw
// in the same batch). Pixels are kept on the CPU and uploaded to the GPU by the UI renderer the
// next time it draws, so sprites can be made headless and before a GL context exists. A sprite's
// place in the atlas (page, u0..v1) is valid once it has pixels: a lazy one gets them when first
// drawn.
//
// Built-in sprites are drawn procedurally (no image files): all are known once any sprite is
// asked for, and each is painted when an image first draws it (see RegisterLazy). They are white
// (or neutral) so Image::color tints them, except the coin:
//   "white"            solid white square (what an Image without a sprite draws)
//   "rounded"          rounded rectangle, sliced: buttons and panels (border 40 px)
//   "rounded_outline"  the outline of "rounded", sliced (border 40 px)
//   "pill"             fully rounded ends, sliced (border 48 px)
//   "circle"           filled disc
//   "ring"             circle outline
//   "glow"             soft radial glow, transparent at the edge
//   "gradient"         vertical gradient, opaque white at the top to transparent at the bottom
//   "coin"             gold coin with a rim and a star emblem (in colour)
//   "crosshair"        ring, four ticks and a centre dot
//   "hand"             pointing hand with a dark outline (tutorial finger), fingertip at the top
//   "lock"             padlock with a keyhole cut out
//   "star"             five-pointed star
//   "arrow"            arrow pointing right
//   "chevron"          chevron pointing right
//   "flag"             banner rectangle with a notched right end
//
// Game code may add its own (e.g. icons rendered from 3D models) with Sprites::Register; a name
// registered again replaces the pixels of the existing sprite, so images that hold it update.
// Sprites::Get never creates sprites from unknown names: it logs once and returns null.
// Ownership: the registry keeps every sprite alive for the process; images hold shared_ptrs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace eng {

class Sprite {
public:
    std::string name;
    int width = 0, height = 0;  // pixels
    // 9-slice border in pixels: x = left, y = bottom, z = right, w = top.
    Vector4 border;

    // Where the pixels are in the atlas: page index and texture coordinates; v0 is the top row.
    int page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;

    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // A lazy sprite known by its size but without pixels (and without a place in the atlas,
    // page -1, until Sprites::Place gives it one): the UI renderer paints it (Sprites::Paint) the
    // first time it draws it.
    bool pending = false;
};

template <class A>
struct AssetTypeName;
template <>
struct AssetTypeName<Sprite> {
    static constexpr const char* value = "Sprite";
};

namespace Sprites {

// A built-in or registered sprite; null (and one log line) for an unknown name.
std::shared_ptr<Sprite> Get(std::string_view name);
bool Exists(std::string_view name);

// Adds or replaces a sprite from straight-alpha RGBA8 pixels, rows top to bottom.
// Returns null when the image cannot be placed (w or h not positive, or too large for a page).
std::shared_ptr<Sprite> Register(std::string_view name, const uint8_t* rgba, int w, int h, Vector4 border = {});

// Registers a painter for the sprite `name`, `width` x `height` pixels. Get hands out the sprite
// at once (its size and border are known) but the pixels are painted, and placed, only
// when the UI renderer first draws it, so content that merely refers to many code-drawn
// pictures (every weapon card of a shop, every flag of a leaderboard) costs nothing until one
// is on screen, and a headless run never paints them. The painter must Register `name` at that
// size (it may register others).
void RegisterLazy(std::string_view name, int width, int height, Vector4 border, std::function<void()> painter);

// Paints a pending lazy sprite now (nothing for a sprite that has its pixels).
void Paint(Sprite& sprite);
// Gives a pending lazy sprite its place in the atlas now and paints it later (Paint fills that
// place), so the atlas's layout is the same whether an image showed the sprite at once or
// first stood hidden. Nothing for a sprite that is placed already.
void Place(Sprite& sprite);

// Names of every sprite known now (built-ins first), including lazy ones not painted yet.
std::vector<std::string> Names();

// CPU images for custom variants (straight-alpha RGBA8, rows top to bottom). Register them under
// a name of your choice to use them.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
Pixels RoundedRect(int width, int height, float radius, float outline = 0.0f);  // outline 0: filled
Pixels Circle(int size);
Pixels Ring(int size, float thickness);
Pixels Glow(int size);
Pixels Star(int size, float innerRatio = 0.45f);

}  // namespace Sprites

}  // namespace eng
