// UI costs per frame on the CPU: the layout pass and the vertex batch of a HUD of 60 widgets
// (40 images: simple, sliced, filled, plus a button and a slider; 20 outlined text labels, half
// of them changing every frame like counters do), and the pointer phase on the same HUD.
// Reports vertices, draw calls and heap allocations per frame (the target is 0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace eng;

namespace {

RectTransform* Rect(World& w, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create("w", &w);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

struct Hud {
    World world;
    std::vector<Text*> counters;
    std::vector<Image*> bars;

    Hud() {
        World::SetCurrent(&world);
        Screen::width = 1080;
        Screen::height = 1920;
        GameObject* canvas = GameObject::Create("Canvas", &world);
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        const char* sprites[] = {"rounded", "coin", "circle", "star", "pill", "lock", "glow", "flag"};
        // 20 panels, each with an icon and a label; the labels of even panels are counters.
        for (int i = 0; i < 20; ++i) {
            const Vector2 anchor{(i % 4) * 0.25f + 0.125f, (i / 4) * 0.2f + 0.1f};
            RectTransform* panel = Rect(world, canvas, anchor, {0, 0}, {240, 120});
            Image* bg = panel->gameObject()->AddComponent<Image>();
            bg->sprite = Sprites::Get("rounded");
            bg->imageType = Image::Type::Sliced;
            bg->color = Color(0, 0, 0, 0.5f);
            Image* icon = Rect(world, panel->gameObject(), {0, 0.5f}, {50, 0}, {80, 80})->gameObject()->AddComponent<Image>();
            icon->sprite = Sprites::Get(sprites[i % 8]);
            Text* t = Rect(world, panel->gameObject(), {0.5f, 0.5f}, {40, 0}, {150, 100})->gameObject()->AddComponent<Text>();
            t->text = i % 2 ? "LEVEL" : "0";
            t->fontSize = 44;
            t->alignment = TextAnchor::MiddleCenter;
            if (i % 2 == 0) counters.push_back(t);
        }
        // 20 more images: progress bars (filled), a radial timer, a button and a slider.
        for (int i = 0; i < 17; ++i) {
            Image* bar = Rect(world, canvas, {0.5f, 1.0f}, {0, -40.0f - i * 30}, {800, 20})->gameObject()->AddComponent<Image>();
            bar->imageType = Image::Type::Filled;
            bar->fillAmount = 0.5f;
            bars.push_back(bar);
        }
        Image* radial = Rect(world, canvas, {0.5f, 0.5f}, {0, 0}, {200, 200})->gameObject()->AddComponent<Image>();
        radial->sprite = Sprites::Get("circle");
        radial->imageType = Image::Type::Filled;
        radial->fillMethod = Image::FillMethod::Radial360;
        radial->fillAmount = 0.6f;
        bars.push_back(radial);
        RectTransform* button = Rect(world, canvas, {0.5f, 0.0f}, {0, 200}, {500, 160});
        button->gameObject()->AddComponent<Image>()->sprite = Sprites::Get("rounded");
        button->gameObject()->AddComponent<Button>();
        RectTransform* slider = Rect(world, canvas, {0.5f, 0.0f}, {0, 400}, {600, 40});
        slider->gameObject()->AddComponent<Image>();
        auto* s = slider->gameObject()->AddComponent<Slider>();
        s->fillRect = Rect(world, slider->gameObject(), {0, 0}, {0, 0}, {0, 0});
        s->fillRect->gameObject()->AddComponent<Image>();
        s->SetValue(0.3f);
    }
    ~Hud() { World::SetCurrent(nullptr); }

    void Tick(int frame) {
        char buf[16];
        for (size_t i = 0; i < counters.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%d", frame * 7 + static_cast<int>(i));
            counters[i]->text.assign(buf);
        }
        for (size_t i = 0; i < bars.size(); ++i) bars[i]->fillAmount = static_cast<float>((frame + i) % 100) / 100.0f;
    }
};

void BM_HudLayoutAndBatch(benchmark::State& state) {
    Hud hud;
    int frame = 0;
    for (int i = 0; i < 200; ++i) {  // warm up: glyphs, scratch buffers, counter strings
        hud.Tick(frame++);
        UI::BuildBatch(hud.world, 1080, 1920);
    }
    UI::BatchStats stats;
    const uint64_t allocs0 = AllocCounter::Count();
    for (auto _ : state) {
        hud.Tick(frame++);
        stats = UI::BuildBatch(hud.world, 1080, 1920);
        benchmark::DoNotOptimize(stats);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["graphics"] = stats.graphics;
    state.counters["vertices"] = stats.vertices;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["allocs_per_frame"] = static_cast<double>(AllocCounter::Count() - allocs0) / frames;
}
BENCHMARK(BM_HudLayoutAndBatch)->Unit(benchmark::kMicrosecond);

// The pointer phase: layout of the screen canvases, the hit test and the event dispatch, with a
// finger dragging across the HUD.
void BM_HudPointerPhase(benchmark::State& state) {
    Hud hud;
    RawInput raw;
    raw.held = true;
    raw.pressed = true;
    int frame = 0;
    const uint64_t allocs0 = AllocCounter::Count();
    for (auto _ : state) {
        raw.pointer = {static_cast<float>((frame * 13) % 1080), static_cast<float>((frame * 29) % 1920)};
        raw.pressed = frame % 60 == 0;
        raw.released = frame % 60 == 59;
        raw.held = !raw.released;
        Input::BeginFrame(raw);
        UI::ProcessInput(hud.world);
        ++frame;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCounter::Count() - allocs0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HudPointerPhase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
