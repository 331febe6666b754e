/*
 * Paints two rounded step tiles in code and fills a row of images according to how far the stored
 * level is into its group of four. The tiles are registered by name during static initialisation,
 * and RegisterTile draws each one on demand. Start reads the level once, turns it into a count of
 * finished steps and gives each image one of the two sprites, so a later change of level does not
 * reach the bar.
 */
#include "ui/LevelProgressBarUI.h"

#include <algorithm>
#include <cmath>

#include "boot/progress_keys.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(LevelProgressBarUI, "LevelProgressBarUI") {
    REFLECT_FIELDS(_imageArray, _complatedSprite, _unComplatedSprite);
}

namespace {

// Chapter steps: a rounded tile, green with a white tick when completed, a dim slate tile
// when not ("hud_chapter_done", "hud_chapter_todo").
constexpr int kTileSize = 96;

// Computes each pixel from its distance to the shapes, which smooths the outer edge and the tick.
// Coverage goes into alpha only; the colour channels are not multiplied by it.
void RegisterTile(const char* name, Color fill, Color rim, bool tick) {
    constexpr int S = kTileSize;
    constexpr float kRadius = 24.0f, kRim = 6.0f;
    std::vector<uint8_t> px(static_cast<size_t>(S) * S * 4, 0);
    // Distance from a point to the segment a-b.
    auto segment = [](float px_, float py, float ax, float ay, float bx, float by) {
        const float vx = bx - ax, vy = by - ay, wx = px_ - ax, wy = py - ay;
        const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        const float dx = wx - vx * t, dy = wy - vy * t;
        return std::sqrt(dx * dx + dy * dy);
    };
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float qx = std::fabs(fx - S * 0.5f) - (S * 0.5f - kRadius - 1);
            const float qy = std::fabs(fy - S * 0.5f) - (S * 0.5f - kRadius - 1);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            // Signed distance to the rounded square, negative inside. The outline lies one pixel
            // inside the bitmap: halfway up the right side, fx = 94.5 gives d = -0.5 and full
            // cover, fx = 95.5 gives 0.5 and none.
            const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - kRadius;
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            Color col = d > -kRim ? rim : fill;
            if (tick) {
                const float dt = std::min(segment(fx, fy, 27, 50, 42, 65), segment(fx, fy, 42, 65, 70, 33));
                col = Color::Lerp(col, Color::white(), std::clamp(6.5f - dt, 0.0f, 1.0f));
            }
            uint8_t* p = &px[(static_cast<size_t>(y) * S + x) * 4];
            p[0] = static_cast<uint8_t>(col.r * 255);
            p[1] = static_cast<uint8_t>(col.g * 255);
            p[2] = static_cast<uint8_t>(col.b * 255);
            p[3] = static_cast<uint8_t>(cover * col.a * 255);
        }
    Sprites::Register(name, px.data(), S, S);
}

// Painted when the bar is first drawn.
const bool kTileSprites = [] {
    Sprites::RegisterLazy("hud_chapter_done", kTileSize, kTileSize, {}, [] {
        RegisterTile("hud_chapter_done", Color::Hex(0x3ddc84), Color::Hex(0x1b8a4c), true);
    });
    Sprites::RegisterLazy("hud_chapter_todo", kTileSize, kTileSize, {}, [] {
        RegisterTile("hud_chapter_todo", Color::Hex(0x2b3a5c), Color::Hex(0x4a5d86), false);
    });
    return true;
}();

}  // namespace

void LevelProgressBarUI::Start() {
    const int level = Prefs().GetInt(Keys::Level, 1);
    int completed;
    // After a win, a stored 6 (remainder 2) means one step done and 8 (remainder 0) means three.
    // The second remainder keeps negative levels in range: -3 gives 1.
    switch (((level % 4) + 4) % 4) {
        case 1: {
            // The chapter's last level: all done after a win, none after a fail.
            const Manager::UIManager* ui = Manager::UIManager::Instance.get();
            completed = ui && ui->_status ? static_cast<int>(_imageArray.size()) : 0;
            break;
        }
        case 2: completed = 1; break;
        case 3: completed = 2; break;
        default: completed = 3; break;
    }
    for (size_t i = 0; i < _imageArray.size(); ++i)
        if (Image* img = _imageArray[i].get())
            img->sprite = static_cast<int>(i) < completed ? _complatedSprite : _unComplatedSprite;
}

}  // namespace Tolvane::UI
