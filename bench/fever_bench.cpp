// A fever section: the soldier in fever (five-times fire) on a fourth level runs into forty
// soldier enemies standing in rows, with a barrel before every row that his bullets set off.
// Measured: game seconds per wall second of the whole section on one core, and heap
// allocations per frame once it runs.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/GameSession.h"
#include "platform/alloc_counter.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "enemy/EnemyController.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace {

constexpr int kEnemies = 40;
constexpr int kRows = 8;
constexpr int kSectionFrames = 18 * 60;  // eighteen game seconds: he passes the last row at 16
constexpr int kQuietFrames = 2 * 60;     // the last two: the fever still on, every row behind him

// Rows of five enemies from 25 units ahead, every 12 units, a barrel on the line of fire before
// each row.
void PlaceSection(World& world, float z0) {
    const GameObject* enemy = Resources::Load("Enemies/EnemySoldier");
    const GameObject* barrel = Resources::Load("Track/Barrel");
    for (int r = 0; r < kRows; ++r) {
        const float z = z0 + 25.0f + 12.0f * r;
        if (barrel) Instantiate(const_cast<GameObject*>(barrel), Vector3{0.1f, 0, z - 2.0f}, Quaternion::identity());
        for (int k = 0; k < kEnemies / kRows && enemy; ++k)
            Instantiate(const_cast<GameObject*>(enemy), Vector3{-3.0f + 1.5f * k, 0, z}, Quaternion::Euler(0, 180, 0));
    }
}

}  // namespace

static void BM_FeverSection(benchmark::State& state) {
    Log::SetQuiet(true);
    double frames = 0, allocs = 0, quietAllocs = 0, blown = 0, kills = 0, fever = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
        o.storeSet = {"FirstOpened22=1", "Level=4", "sname=3"};
        auto s = std::make_unique<Tolvane::App::GameSession>(o);
        if (!s->Boot(30) || !s->TapToPlay()) {
            state.SkipWithError("the level did not start");
            return;
        }
        Tolvane::Player::PlayerController* p = s->player();
        p->WeaponLevel = p->_maxLevel;
        p->RefreshWeapon();
        p->WeaponVisualControl();
        p->feverRoutine = p->StartRoutine(p->FearModeEnumarator(p->WeaponLevel - 3));
        PlaceSection(s->world(), p->transform()->position().z);
        s->Step(90);  // the entry and the pools warm up
        state.ResumeTiming();

        const uint64_t before = AllocCounter::Count();
        s->Step(kSectionFrames - kQuietFrames);
        const uint64_t fightEnd = AllocCounter::Count();
        s->Step(kQuietFrames);
        allocs += static_cast<double>(AllocCounter::Count() - before);
        quietAllocs += static_cast<double>(AllocCounter::Count() - fightEnd);
        frames += kSectionFrames;

        state.PauseTiming();
        fever += p->fearOn ? 1 : 0;
        if (auto* ui = Tolvane::Manager::UIManager::Instance.get()) {
            blown += ui->barrelsBlown;
        }
        std::vector<Tolvane::Enemy::EnemyController*> enemies;
        s->world().FindObjectsOfType(enemies, true);
        for (auto* e : enemies) kills += e->_died ? 1 : 0;
        s.reset();
        state.ResumeTiming();
    }
    const double runs = std::max<double>(1, state.iterations());
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = allocs / std::max(1.0, frames);
    state.counters["allocs_per_quiet_frame"] = quietAllocs / std::max(1.0, runs * kQuietFrames);
    state.counters["fever_on"] = fever / runs;
    state.counters["barrels_blown"] = blown / runs;
    state.counters["enemies_down"] = kills / runs;
}
BENCHMARK(BM_FeverSection)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
