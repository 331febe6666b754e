// One headless 540x960 frame of a level-sized scene: 500 renderers over 20 meshes and 8
// colours along a track, seen from the follow camera, with sky and fog; a few transparent
// pieces and a particle-like world hook. Measured per quality profile:
//   6: the game's low profile (no post-processing, no anti-aliasing)
//   3: vignette
//   5: vignette + 4x multisampling
// Time is wall-clock per frame including glFinish (Mesa llvmpipe renders on worker threads).
// Also reports the frame's draw calls and allocations (the target is 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/alloc_counter.h"
#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/screenshot.h"

using namespace eng;

namespace {

constexpr int kW = 540, kH = 960;
constexpr int kRenderers = 500;

const char* kMeshes[20] = {"box",    "bevelbox:0.1", "bevelbox:0.2", "sphere",     "sphere:8",  "sphere:24", "cylinder",
                           "cylinder:8", "cylinder:24", "capsule", "capsule:8", "cone",     "cone:8",    "wedge",
                           "torus",  "plane",        "quad",         "bevelbox:0.05", "sphere:12", "cylinder:12"};

void BuildLevel(World& w) {
    RenderSettings::Reset();
    RenderSettings::skybox = Material::CreateSky(Color::Hex(0x3f8fe0), Color::Hex(0xd8eef8), Color::Hex(0x9cc3d5));
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 30;
    RenderSettings::fogEndDistance = 120;

    GameObject* cam = GameObject::Create("Main Camera", &w);
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 7, -9});
    cam->transform()->SetEulerAngles({28, 0, 0});
    cam->AddComponent<Camera>();
    cam->AddComponent<PostProcessLayer>();
    GameObject::Create("Volume", &w)->AddComponent<PostProcessVolume>();
    GameObject* sun = GameObject::Create("Sun", &w);
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    std::shared_ptr<Material> colours[8];
    const uint32_t hex[8] = {0xff5555, 0xffaa33, 0x55aaff, 0x66dd66, 0xdd66dd, 0xffee55, 0x55dddd, 0xe8d9b0};
    for (int i = 0; i < 8; ++i) colours[i] = Material::Create(Material::Shader::Lit, Color::Hex(hex[i]));
    auto glass = Material::Create(Material::Shader::Transparent, Color(1, 1, 1, 0.45f));

    // The track and the ground.
    auto add = [&](std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vector3 pos, Vector3 scale, Vector3 euler) {
        GameObject* go = GameObject::Create("Piece", &w);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(scale);
        go->transform()->SetEulerAngles(euler);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->sharedMaterial = std::move(mat);
    };
    add(Mesh::Plane(), colours[3], {0, -0.01f, 100}, {6, 1, 24}, {});
    add(Mesh::Box(), colours[7], {0, 0, 100}, {6, 0.1f, 240}, {});
    // Obstacles, gates, enemies and props down the track; some behind the camera (culled).
    for (int i = 2; i < kRenderers; ++i) {
        const float z = -20.0f + i * 0.45f;
        const float x = static_cast<float>((i * 37) % 11) * 0.55f - 2.75f;
        float s = 0.5f + static_cast<float>(i % 4) * 0.25f, y = s * 0.5f;
        if (i % 20 == 15) s = 0.15f, y = 0.06f + 0.01f * static_cast<float>(i % 5);  // floor tiles (10-unit planes)
        add(Mesh::Primitive(kMeshes[i % 20]), i % 23 == 0 ? glass : colours[i % 8], {x, y, z}, {s, s, s},
            {0, static_cast<float>(i * 13 % 360), 0});
    }
}

void BM_RenderFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    auto ctx = GlContext::CreateHeadless(kW, kH);
    Log::SetQuiet(false);
    if (!ctx) {
        state.SkipWithError("no EGL device for headless rendering");
        return;
    }
    const int quality = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    {
        World w;
        World::SetCurrent(&w);
        BuildLevel(w);
        Renderer r;
        const auto sparks = Material::Create(Material::Shader::Additive, Color(1, 0.8f, 0.3f));
        ParticleInstance quads[200];
        for (int i = 0; i < 200; ++i) quads[i] = {{(i % 20) * 0.3f - 3.0f, 0.5f + (i / 20) * 0.2f, 6}, 0.25f, Color::white(), 0};
        r.AddWorldHook([&](World&, RenderContext& rc) { rc.renderer->DrawInstancedQuads(quads, 200, *sparks); });
        for (int i = 0; i < 5; ++i) {  // warm-up: uploads, shader variants
            r.Render(w, kW, kH);
            ctx->SwapBuffers();
        }
        // TOLVANE_BENCH_SHOT=dir writes the measured frame as dir/render_bench_q<level>.png.
        if (const char* dir = std::getenv("TOLVANE_BENCH_SHOT"))
            Screenshot::Save(std::string(dir) + "/render_bench_q" + std::to_string(state.range(0)) + ".png", kW, kH);
        uint64_t allocs = 0;
        for (auto _ : state) {
            const uint64_t before = AllocCounter::Count();
            r.Render(w, kW, kH);
            ctx->SwapBuffers();
            allocs += AllocCounter::Count() - before;
        }
        state.counters["drawCalls"] = r.stats().drawCalls;
        state.counters["visible"] = r.stats().visible;
        state.counters["culled"] = r.stats().culled;
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
        World::SetCurrent(nullptr);
    }
    QualitySettings::SetQualityLevel(quality);
}

}  // namespace

BENCHMARK(BM_RenderFrame)->Arg(6)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
