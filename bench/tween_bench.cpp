// Tween costs: one tween phase with 1000 running tweens (transform moves, generic values and
// sequences), and starting + completing tweens from a warm pool as gameplay does.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/tween.h"

using namespace eng;

namespace {

struct Scene {
    World world;
    std::vector<Transform*> ts;
    explicit Scene(int n) {
        World::SetCurrent(&world);
        for (int i = 0; i < n; ++i) ts.push_back(GameObject::Create("t", &world)->transform());
    }
    ~Scene() { World::SetCurrent(nullptr); }
};

// 1000 tweens: 800 moves/scales with looping eases, 100 generic floats, 100 two-step sequences.
void BM_Advance1000Tweens(benchmark::State& state) {
    Scene s(1000);
    std::vector<float> values(100);
    for (int i = 0; i < 800; ++i) {
        if (i % 2) Tweens::Move(s.ts[i], {1, 2, 3}, 0.5f + i * 0.001f).SetLoops(-1, LoopType::Yoyo);
        else Tweens::Scale(s.ts[i], 1.5f, 0.3f + i * 0.001f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 100; ++i) {
        float* v = &values[i];
        Tweens::To(s.ts[800 + i], [v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 0.7f).SetLoops(-1);
    }
    for (int i = 900; i < 1000; ++i) {
        Sequence q = Tweens::NewSequence();
        q.Append(Tweens::LocalMoveY(s.ts[i], 1.0f, 0.2f)).Append(Tweens::LocalRotate(s.ts[i], {0, 90, 0}, 0.2f));
        q.SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 10; ++i) Tweens::Advance(s.world, 1 / 60.0f, 1 / 60.0f);
    const uint64_t allocs = AllocCounter::Count();
    for (auto _ : state) Tweens::Advance(s.world, 1 / 60.0f, 1 / 60.0f);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCounter::Count() - allocs) / state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Advance1000Tweens);

// A gameplay burst: a move with a delay and a completion callback, completed at once.
void BM_CreateAndCompleteWarm(benchmark::State& state) {
    Scene s(16);
    int done = 0;
    int* d = &done;
    auto one = [&](int i) {
        Tweens::MoveX(s.ts[i & 15], 3.0f, 0.2f).SetDelay(0.1f).OnComplete([d] { ++*d; }).Complete();
    };
    for (int i = 0; i < 256; ++i) one(i);
    const uint64_t allocs = AllocCounter::Count();
    int i = 0;
    for (auto _ : state) one(i++);
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(AllocCounter::Count() - allocs) / state.iterations());
    benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_CreateAndCompleteWarm);

// Starting tweens that then run to their end inside the tween phase (the usual lifetime).
void BM_CreateAndRunToEndWarm(benchmark::State& state) {
    Scene s(64);
    auto burst = [&] {
        for (int i = 0; i < 64; ++i) Tweens::LocalMoveY(s.ts[i], 1.0f, 0.05f);
        for (int f = 0; f < 4; ++f) Tweens::Advance(s.world, 1 / 60.0f, 1 / 60.0f);
    };
    burst();
    for (auto _ : state) burst();
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CreateAndRunToEndWarm);

}  // namespace

BENCHMARK_MAIN();
