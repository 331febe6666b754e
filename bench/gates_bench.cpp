// The densest gate section: the soldier with the top gun (the fastest fire) runs through door
// pairs and cylinder rows that alternate every fourteen units, so both cloths of a pair are
// simulating while the next row waits for its bullets. Measured: game seconds per wall second
// of the section on one core, against the same level's frames without the section (the floor),
// and heap allocations per frame once the section runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/GameSession.h"
#include "barrier/DoubleDoorController.h"
#include "barrier/SilindirController.h"
#include "barrier/SilindirManager.h"
#include "platform/alloc_counter.h"
#include "platform/cloth.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "player/PlayerController.h"

using namespace eng;

namespace {

constexpr int kPairs = 4;
constexpr int kSectionFrames = 14 * 60;  // he passes the last gate at about twelve seconds
constexpr int kWarmFrames = 60;          // the first gate's cloths come on, pools warm up

std::unique_ptr<Tolvane::App::GameSession> Start() {
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.storeSet = {"FirstOpened22=1", "Level=3", "sname=2"};
    auto s = std::make_unique<Tolvane::App::GameSession>(o);
    if (!s->Boot(30) || !s->TapToPlay()) return nullptr;
    Tolvane::Player::PlayerController* p = s->player();
    p->WeaponLevel = p->_maxLevel = Tolvane::Player::PlayerController::kTopTier;
    p->RefreshWeapon();
    p->WeaponVisualControl();
    return s;
}

// Door pairs and cylinder rows, alternating, from 20 units ahead of the soldier.
void PlaceSection(World& world, float z0) {
    const GameObject* doors = Resources::Load("Barrier/DoorPair");
    const GameObject* cylinder = Resources::Load("Barrier/Cylinder");
    for (int k = 0; k < kPairs; ++k) {
        const float z = z0 + 20.0f + 28.0f * k;
        if (doors) Instantiate(doors, Vector3{0, 0, z}, Quaternion::identity());
        if (!cylinder) continue;
        GameObject* row = GameObject::Create("CylinderRow", &world);
        row->SetActive(false);
        row->transform()->SetPosition({0, 0, z + 14.0f});
        auto* m = row->AddComponent<Tolvane::Barrier::SilindirManager>();
        m->otherVarilHealthMultipliers = {0.2f, 0.6f, 1.4f, 1.9f};
        m->Line = 3;
        for (int c = 0; c < 5; ++c) {
            GameObject* one = Instantiate(cylinder, row->transform());
            one->transform()->SetLocalPosition({-3.9f + 1.95f * static_cast<float>(c), 0, 0});
            m->_varilArray.emplace_back(one->GetComponent<Tolvane::Barrier::SilindirController>());
        }
        row->SetActive(true);
    }
}

}  // namespace

static void BM_GateSection(benchmark::State& state) {
    Log::SetQuiet(true);
    double frames = 0, allocs = 0, clothSteps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = Start();
        if (!s) {
            state.SkipWithError("the level did not start");
            return;
        }
        PlaceSection(s->world(), s->player()->transform()->position().z);
        s->Step(kWarmFrames);
        state.ResumeTiming();

        const uint64_t before = AllocCounter::Count();
        s->Step(kSectionFrames);
        allocs += static_cast<double>(AllocCounter::Count() - before);
        frames += kSectionFrames;

        state.PauseTiming();
        std::vector<Cloth*> cloths;
        s->world().FindObjectsOfType(cloths, true);
        for (Cloth* c : cloths) clothSteps += c->steps();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = allocs / std::max(1.0, frames);
}
BENCHMARK(BM_GateSection)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same level and gun for as long, without the gate section.
static void BM_GateFloor(benchmark::State& state) {
    Log::SetQuiet(true);
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = Start();
        if (!s) {
            state.SkipWithError("the level did not start");
            return;
        }
        s->Step(kWarmFrames);
        state.ResumeTiming();
        s->Step(kSectionFrames);
        frames += kSectionFrames;
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GateFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
