/*
 * Paints two disc sprites when they are first needed and turns the saved level into a row of
 * coloured, numbered steps. Start reads the level once and nothing refreshes the steps later, so a
 * level saved afterwards shows only when a new bar starts. Update changes nothing on screen; it
 * logs the stored level on a key press.
 */
#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "boot/progress_keys.h"
#include "platform/input.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ProgressBar, "ProgressBar") {
    REFLECT_FIELDS(_progressBarArray, _progressLevelTextArray, GreenSprite, YellowSprite, _levelTitleText);
}

namespace {

// The step discs: a coloured disc with a darker rim and a light highlight at the top, drawn
// once into the UI atlas ("hud_step_green", "hud_step_yellow").
constexpr int kStepSize = 96;

void RegisterStep(const char* name, Color fill, Color rim) {
    constexpr int S = kStepSize;
    std::vector<uint8_t> px(static_cast<size_t>(S) * S * 4, 0);
    // At 96 pixels c is 48, outer 46.5 and inner 39.5, so the rim is 7 pixels wide.
    const float c = S * 0.5f, outer = S * 0.5f - 1.5f, inner = outer - 7.0f;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // The half pixel measures from pixel centres, which keeps the disc symmetric.
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 between 46 and 47 pixels from the centre and becomes the
            // alpha, for a soft edge. Skipped pixels stay transparent because the buffer starts at
            // zero.
            const float cover = std::clamp(outer - d + 0.5f, 0.0f, 1.0f);
            if (cover <= 0) continue;
            Color col = d > inner ? rim : fill;
            // A soft highlight on the upper half (y runs down).
            if (d <= inner && dy < 0) col = Color::Lerp(col, Color::white(), 0.18f * (-dy / inner));
            uint8_t* p = &px[(static_cast<size_t>(y) * S + x) * 4];
            p[0] = static_cast<uint8_t>(col.r * 255);
            p[1] = static_cast<uint8_t>(col.g * 255);
            p[2] = static_cast<uint8_t>(col.b * 255);
            p[3] = static_cast<uint8_t>(cover * 255);
        }
    Sprites::Register(name, px.data(), S, S);
}

// Painted when the bar is first drawn.
const bool kStepSprites = [] {
    Sprites::RegisterLazy("hud_step_green", kStepSize, kStepSize, {}, [] {
        RegisterStep("hud_step_green", Color::Hex(0x3ddc84), Color::Hex(0x1b8a4c));
    });
    Sprites::RegisterLazy("hud_step_yellow", kStepSize, kStepSize, {}, [] {
        RegisterStep("hud_step_yellow", Color::Hex(0xffd23f), Color::Hex(0xc98a00));
    });
    return true;
}();

}  // namespace

void ProgressBar::Start() {
    const int level = Prefs().GetInt(Keys::Level, 1);
    // On level 7, done is 2 and first is 6: steps 6 and 7 turn green, and 8 to 10 stay yellow.
    const int done = level % 5;  // 0: a new group starts, nothing green yet
    for (size_t i = 0; i < _progressBarArray.size(); ++i)
        if (Image* img = _progressBarArray[i].get())
            img->sprite = static_cast<int>(i) < done ? GreenSprite : YellowSprite;
    const int first = level / 5 * 5 + 1;
    for (size_t i = 0; i < _progressLevelTextArray.size(); ++i)
        if (Text* t = _progressLevelTextArray[i].get()) t->SetText(std::to_string(first + static_cast<int>(i)));
    if (_levelTitleText) _levelTitleText->SetText("LEVEL " + std::to_string(level));
}

void ProgressBar::Update() {
    if (Input::GetKeyDown(Key::Z)) Log::Info("Level ", Prefs().GetInt(Keys::Level, 1));
}

}  // namespace Tolvane::UI
