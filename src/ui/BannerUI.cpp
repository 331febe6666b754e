/*
 * Sizes the banner backdrop once in Awake from the screen and the device model; later changes of
 * the screen size are not followed.
 */
#include "ui/BannerUI.h"

#include "platform/input.h"
#include "platform/services.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(BannerUI, "BannerUI") {
    REFLECT_FIELDS(bannerBackGround, BannerOranIpad);
}

void BannerUI::Awake() {
    BannerOran = DeviceInfo::Get().model().starts_with("iPad") ? 13.0f : 10.0f;
    witdh = Screen::width;
    height = Screen::height;
    if (!bannerBackGround) return;
    RectTransform* rt = bannerBackGround->rectTransform();
    if (!rt) return;
    // The sizes are screen pixels; a scaled canvas measures in its own units.
    const Canvas* canvas = rt->canvas();
    const float scale = canvas ? canvas->ScaleFactorFor(witdh, height) : 1.0f;
    const float units = scale > 0 ? 1.0f / scale : 1.0f;
    // On a 1080 x 1920 screen with canvas scale 2 and ratio 10, the strip is 540 x 96 units and
    // its position is 48 units up, half its height.
    rt->sizeDelta = Vector2(witdh * units, height / BannerOran * units);
    rt->anchoredPosition = Vector2(0.0f, height / (2.0f * BannerOran) * units);
}

}  // namespace Tolvane::UI
