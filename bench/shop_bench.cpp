// The shop screen of a real level, headless at 540x960: whole frames (input, update, tweens,
// UI layout) plus the rendered frame with the UI and the 3D preview of the selected weapon.
//   BM_ShopFrame/1: the preview camera draws the turning weapon into the shop's window
//   BM_ShopFrame/0: the same screen with the preview camera switched off (the floor)
// TOLVANE_BENCH_SHOT=dir writes the last frame as dir/shop_preview<arg>.png.
// Reports allocations per frame (the target is 0 once the screen is shown) and draw calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/GameSession.h"
#include "platform/alloc_counter.h"
#include "platform/camera.h"
#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/screenshot.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ui/UIManager.h"

using namespace eng;

namespace {

constexpr int kW = 540, kH = 960;

void BM_ShopFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    auto ctx = GlContext::CreateHeadless(kW, kH);
    if (!ctx) {
        state.SkipWithError("no EGL device for headless rendering");
        return;
    }
    Screen::width = kW;
    Screen::height = kH;
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.storeSet = {"FirstOpened22=1", "FirstClientv1=1", "FirstClientv2=1", "ParmakRate=1", "ParmakPower=1"};
    Tolvane::App::GameSession s(o);
    if (!s.ok() || !s.Boot(600)) {
        state.SkipWithError("no level came up");
        return;
    }
    s.Step(240);  // the loading panel of the first level
    Tolvane::Manager::UIManager::Instance->OpenShopUI();
    Renderer r;
    r.SetOverlayHook([&r](World& w, int width, int height) { UI::Render(w, width, height, r.frame().viewProj); });
    if (GameObject* preview = s.world().Find("PreviewCamera"))
        preview->GetComponent<Camera>()->SetEnabled(state.range(0) != 0);
    for (int i = 0; i < 120; ++i) {  // warm-up: the shop's first frames, uploads, pools
        s.Step();
        r.Render(s.world(), kW, kH);
        ctx->SwapBuffers();  // finish each frame: unfinished frames would pile up for the first measured one
    }
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::Count();
        s.Step();
        r.Render(s.world(), kW, kH);
        ctx->SwapBuffers();
        allocs += AllocCounter::Count() - before;
    }
    if (const char* dir = std::getenv("TOLVANE_BENCH_SHOT"))
        Screenshot::Save(std::string(dir) + "/shop_preview" + std::to_string(state.range(0)) + ".png", kW, kH);
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.counters["visible"] = r.stats().visible;
    state.counters["culled"] = r.stats().culled;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ShopFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
