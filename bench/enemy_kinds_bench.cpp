// The densest enemy section: Level11, which holds every enemy kind (riot shields, a shield
// patrol, trenches, rope enemies, scout towers and the boss), played by the autopilot from the
// tap to the result screen with the gun at its fastest (the top tier). Reports game seconds per
// wall second over the whole run and heap allocations per frame once the run is under way, beside
// the same figures for Level1 (soldier enemies only) measured the same way. One core:
//     taskset -c 3 build/enemy_kinds_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "boot/progress_keys.h"
#include "platform/alloc_counter.h"
#include "platform/log.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

namespace {

void PlayLevel(benchmark::State& state, int sceneIndex, int level) {
    eng::Log::SetQuiet(true);
    eng::MachineOutput::SetEnabled(false);
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    uint64_t frames = 0, allocs = 0;
    for (auto _ : state) {
        eng::Remote().Clear();
        Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
        for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1,
                                Tolvane::Keys::FirstClientv2, Tolvane::Keys::Loading})
            s.store().SetInt(key, 1);
        s.store().SetInt(Tolvane::Keys::SceneIndex, sceneIndex);
        s.store().SetInt(Tolvane::Keys::Level, level);
        if (!s.Boot(60) || !s.TapToPlay()) {
            state.SkipWithError("the level did not start");
            return;
        }
        Tolvane::Player::PlayerController* player = s.player();
        for (int i = 0; i < 200 && player->WeaponLevel < 21; ++i) player->LevelUp(1.0f);  // the fastest gun
        Tolvane::App::Bot bot;
        auto* ui = Tolvane::Manager::UIManager::Instance.get();
        for (int i = 0; i < 120; ++i) {  // warm-up: pools, bindings, the first enemies' set-up
            bot.Think(s.world(), s.input());
            s.Step();
        }
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        const uint64_t a0 = eng::AllocCounter::Count();
        uint64_t n = 0;
        for (; n < 60 * 120 && ui && !ui->resultShown(); ++n) {
            bot.Think(s.world(), s.input());
            s.Step();
        }
        allocs += eng::AllocCounter::Count() - a0;
        cpuSeconds += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gameSeconds += static_cast<double>(n) / 60.0;
        frames += n;
    }
    state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    // On a shared machine the process's own processor time is the steadier clock.
    state.counters["game_s_per_cpu_s"] = cpuSeconds > 0 ? gameSeconds / cpuSeconds : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    eng::MachineOutput::SetEnabled(true);
}

void BM_EveryEnemyKind(benchmark::State& state) { PlayLevel(state, 10, 11); }
void BM_SoldiersOnly(benchmark::State& state) { PlayLevel(state, 0, 1); }

BENCHMARK(BM_EveryEnemyKind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoldiersOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
