// Card pictures drawn from the game's models: the item fills the picture inside its margin with
// an outline round it, guns face right, a texture changes the colours, a model that does not
// exist gives an empty picture instead of a crash, and the card's image gets the sprite.
#include <gtest/gtest.h>

#include "platform/loop.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "shop/ShopModelIcon.h"

namespace {

using namespace eng;
constexpr int W = ShopModelIcon::kWidth, H = ShopModelIcon::kHeight;

struct Extent {
    int x0 = W, x1 = -1, y0 = H, y1 = -1, covered = 0;
    double r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
};
Extent Measure(const std::vector<uint8_t>& px) {
    Extent e;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            if (p[3] < 128) continue;
            e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            ++e.covered;
            e.r += p[0], e.g += p[1], e.b += p[2];
        }
    if (e.covered) e.r /= e.covered, e.g /= e.covered, e.b /= e.covered;
    return e;
}

TEST(ModelIcon, AGunFillsThePictureAndFacesRight) {
    Log::SetQuiet(true);
    const std::vector<uint8_t> px = ShopModelIcon::Picture("guns/ak47", "", 90, 0);
    ASSERT_EQ(px.size(), static_cast<size_t>(W) * H * 4);
    const Extent e = Measure(px);
    ASSERT_GT(e.covered, W * H / 20);
    // Fitted inside the margin on its long side (plus the outline), never touching the edge.
    EXPECT_GT(e.x0, 0);
    EXPECT_LT(e.x1, W - 1);
    EXPECT_GT(e.x1 - e.x0, W * 3 / 4);
    // The muzzle points right: the grip and the magazine below the receiver, which hang lowest,
    // lie in the back (left) half.
    int lowest = 0;
    for (int x = 0; x < W; ++x)
        if (px[(static_cast<size_t>(e.y1) * W + x) * 4 + 3] >= 128) lowest = x;
    EXPECT_LT(lowest, (e.x0 + e.x1) / 2);
    // A skin's texture turns the dark gun into its own colours.
    const Extent desert = Measure(ShopModelIcon::Picture("guns/ak47", "textures/skins/desert.png", 90, 0));
    EXPECT_GT(desert.r, e.r + 40);
    // Nothing to draw: an empty picture.
    const Extent none = Measure(ShopModelIcon::Picture("guns/no_such_gun", "", 90, 0));
    EXPECT_EQ(none.covered, 0);
}

TEST(ModelIcon, TheCardImageGetsTheModelsSprite) {
    Log::SetQuiet(true);
    World world;
    World::SetCurrent(&world);
    world.BeginBatch();
    GameObject* go = GameObject::Create("Picture", &world);
    go->AddComponent<RectTransform>();
    Image* image = go->AddComponent<Image>();
    auto* icon = go->AddComponent<ShopModelIcon>();
    icon->_model = "guns/mp5";
    world.EndBatch();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, ShopModelIcon::SpriteName("guns/mp5", "", 90, 0));
    EXPECT_EQ(image->sprite->width, W);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_NE(ShopModelIcon::SpriteName("guns/mp5", "textures/skins/desert.png", 90, 0), image->sprite->name);
    World::SetCurrent(nullptr);
}

}  // namespace
