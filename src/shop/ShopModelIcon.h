// The picture of a shop card, drawn from the game's own model of the item: on creation it names
// a sprite after the model (and the texture it wears) and puts it on the card's Image. The
// sprite is painted the first time a card shows it, by a small software renderer: the model
// seen from the side (a gun from its left, pointing right), flat-shaded under a light from the top
// left, the texture (a skin's camouflage) laid over it, with a dark outline so the dark guns
// read on any card; then fitted into the sprite with a margin. Cards that share a model share
// the sprite; headless runs that never draw a card never paint one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

class ShopModelIcon : public eng::Component {
    COMPONENT(ShopModelIcon)
public:
    std::string _model;    // e.g. "guns/mp5"
    std::string _texture;  // optional: a texture laid over the model, e.g. "textures/skins/desert.png"
    float _yaw = 90.0f;    // degrees about the up axis; 90 shows a gun from its left, muzzle to the right
    float _pitch = 0.0f;   // degrees about the view's horizontal axis

    void Awake() override;

    static constexpr int kWidth = 256, kHeight = 160;  // the sprite, pixels

    // The sprite name for a model, texture and view (registered, lazily painted, by Awake).
    static std::string SpriteName(const std::string& model, const std::string& texture, float yaw, float pitch);
    // The picture itself: kWidth x kHeight straight-alpha RGBA8, rows top to bottom; fully
    // transparent for a model that does not exist.
    static std::vector<uint8_t> Picture(const std::string& model, const std::string& texture, float yaw, float pitch);
};
