// The banner's backdrop on the shipped content: with banners turned on remotely, the ads manager
// creates its canvas once, it survives the level load, and the strip spans the screen's width
// and a tenth of its height along the bottom edge, in the units of the HUD's canvas.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "boot/progress_keys.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace eng;

namespace {

// The copies the ads manager makes carry the template's name with "(Clone)".
constexpr const char* kCanvas = "BannerCanvas(Clone)";

int CountNamed(World& w, const char* name) {
    int n = 0;
    for (const auto& go : w.objects()) n += go && go->name == name;
    return n;
}

TEST(Banner, BackdropCanvasComesUpOnceWhenBannersAreOnAndFitsTheHud) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        Remote().Clear();
        Remote().Set("BannerGelsin", on);
        MachineOutput::SetEnabled(false);
        Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
        for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2})
            s.store().SetInt(key, 1);
        ASSERT_TRUE(s.Boot(60));
        s.Step(30);
        EXPECT_EQ(CountNamed(s.world(), kCanvas), on ? 1 : 0) << "created once, kept over the level load";
        if (!on) continue;
        // The level's own HUD holds an inactive strip of the same name; take the canvas's one.
        GameObject* canvas = s.world().Find(kCanvas);
        ASSERT_NE(canvas, nullptr);
        Transform* strip = canvas->transform()->Find("BannerBackdrop");
        ASSERT_NE(strip, nullptr);
        GameObject* backdrop = strip->gameObject();
        EXPECT_TRUE(backdrop->activeInHierarchy());
        auto* rt = backdrop->GetComponent<RectTransform>();
        ASSERT_NE(rt, nullptr);
        // 540 x 960 pixels on a 1080-wide reference canvas: two units per pixel.
        EXPECT_FLOAT_EQ(rt->sizeDelta.x, 1080.0f);
        EXPECT_FLOAT_EQ(rt->sizeDelta.y, 192.0f);
        EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 96.0f);
        EXPECT_FLOAT_EQ(rt->anchorMin.y, 0.0f);
    }
    Remote().Clear();
    MachineOutput::SetEnabled(true);
}

}  // namespace
