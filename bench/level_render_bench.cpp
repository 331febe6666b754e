// Frames per second of the shipped levels drawn offscreen (headless EGL, 540x960) while the
// autopilot plays, one benchmark per scene of the level list and quality profile:
//   quality 3: the high profile (vignette), the one the game picks on a device that keeps up;
//   quality 6: the low profile.
// Each iteration is one whole 60 Hz frame of the shipped session (bot, logic, physics, render)
// with the render waited for (the offscreen SwapBuffers finishes the frame), so
//   fps        frames per wall second of the whole frame,
//   render_fps frames per wall second of the render alone (draw + finish),
//   draws / draws_max / tris_max  draw calls (mean, worst) and triangles (worst) per frame;
//   cpu_ms      CPU time of the whole process per frame (every rasteriser thread included),
//   main_cpu_ms CPU time of the thread that runs the game and submits the draws, per frame:
//               both move far less with the machine's load than the wall-clock rates.
// TOLVANE_BENCH_FRAMES sets the measured frames a level (default 600).
// The first three seconds of the level (boot, loading panel, tap to play) are not measured.
// TOLVANE_BENCH_SHOT=dir writes the last measured frame as dir/level<N>_q<Q>.png.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <ctime>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/machine_output.h"
#include "platform/render.h"
#include "platform/screenshot.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 540, kH = 960;
constexpr int kLevels = 11;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_LevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool low = state.range(1) == 6;
    Log::SetQuiet(true);
    MachineOutput::SetEnabled(false);
    Graphics gfx;
    if (!gfx.OpenOffscreen(kW, kH)) {
        state.SkipWithError("no EGL device for headless rendering");
        return;
    }
    // The loading panel picks the profile from the frame rate it sees: a threshold nobody
    // reaches gives the low profile, none at all the high one.
    const std::string remote = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/level_render_bench_remote.json";
    if (FILE* f = std::fopen(remote.c_str(), "w")) {
        std::fprintf(f, "{\"AndroidOptimizationFPS\": %d}\n", low ? 1000000 : 0);
        std::fclose(f);
    }
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.remoteFile = remote;
    o.storeSet = {"FirstOpened22=1", "sname=" + std::to_string(level)};
    {
        Tolvane::App::GameSession s(o);
        World& world = s.world();
        double renderSeconds = 0;
        bool measuring = false;
        s.loop().render = [&] {
            const auto t0 = Clock::now();
            gfx.Render(world);
            gfx.Present();
            if (measuring) renderSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        };
        if (!s.Boot(600)) {
            state.SkipWithError("the level did not come up");
            return;
        }
        Tolvane::App::Bot bot;
        for (int i = 0; i < 180; ++i) {
            bot.Think(world, s.input());
            s.Step();
        }
        measuring = true;
        long frames = 0, draws = 0;
        int drawsMax = 0;
        long long trisMax = 0;
        const auto start = Clock::now();
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (auto _ : state) {
            bot.Think(world, s.input());
            s.Step();
            const RenderStats& st = LastRenderStats();
            ++frames;
            draws += st.drawCalls;
            drawsMax = std::max(drawsMax, st.drawCalls);
            trisMax = std::max(trisMax, st.triangles);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
        state.counters["cpu_ms"] = cpu * 1000 / frames;
        state.counters["main_cpu_ms"] = mainCpu * 1000 / frames;
        if (const char* dir = std::getenv("TOLVANE_BENCH_SHOT"))
            Screenshot::Save(std::string(dir) + "/level" + std::to_string(level + 1) + "_q" +
                                 std::to_string(state.range(1)) + ".png",
                             kW, kH);
        state.SetLabel(world.sceneName());
        state.counters["fps"] = frames / std::max(wall, 1e-9);
        state.counters["render_fps"] = frames / std::max(renderSeconds, 1e-9);
        state.counters["draws"] = frames ? static_cast<double>(draws) / frames : 0.0;
        state.counters["draws_max"] = drawsMax;
        state.counters["tris_max"] = static_cast<double>(trisMax);
    }
    MachineOutput::SetEnabled(true);
}

// Measured frames a level: TOLVANE_BENCH_FRAMES (default 600).
void Levels(benchmark::internal::Benchmark* b) {
    const char* env = std::getenv("TOLVANE_BENCH_FRAMES");
    const int frames = env && std::atoi(env) > 0 ? std::atoi(env) : 600;
    for (int q : {3, 6})
        for (int l = 0; l < kLevels; ++l) b->Args({l, q});
    b->Iterations(frames);
}

}  // namespace

BENCHMARK(BM_LevelFrame)->Apply(Levels)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
