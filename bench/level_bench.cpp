// The frame step of a running level headless, and a whole run's game seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/GameSession.h"
#include "platform/log.h"
#include "player/PlayerController.h"

static void BM_LevelFrame(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    if (!s.Boot(30) || !s.TapToPlay()) {
        state.SkipWithError("the level did not start");
        return;
    }
    s.input().pressed = s.input().held = true;
    s.Step(60);
    int i = 0;
    for (auto _ : state) {
        s.input().pointer.x += (i++ / 40) % 2 ? -3.0f : 3.0f;
        s.Step();
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// Boot to the first frame of the level, as a cold start does (without the window).
static void BM_ColdBootToLevel(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    for (auto _ : state) {
        Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
        if (!s.Boot(30)) state.SkipWithError("no level");
    }
}
BENCHMARK(BM_ColdBootToLevel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
