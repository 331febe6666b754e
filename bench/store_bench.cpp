// Costs of the progress store on the frame loop: the end-of-frame commit of a few or many changed
// keys to a SQLite file, and the reads game code does every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/remote.h"
#include "platform/store.h"

namespace fs = std::filesystem;
using eng::ProgressStore;

namespace {

// A file store with a realistic number of keys (a few hundred), in a fresh directory.
struct FileStore {
    fs::path dir;
    std::unique_ptr<ProgressStore> store;
    std::vector<std::string> keys;

    FileStore() {
        // The process id keeps simultaneous runs apart; a directory left under the same name is
        // deleted first, so the store starts empty.
        dir = fs::temp_directory_path() / ("store_bench_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = ProgressStore::OpenFile((dir / "prefs.db").string());
        for (int i = 0; i < 300; ++i) keys.push_back("Upgrade_" + std::to_string(i));
        // Every key starts at 0 and is committed here, so the loops begin with nothing pending.
        // The benchmarks below rely on that 0.
        for (const auto& k : keys) store->SetInt(k, 0);
        store->SetFloat("Volume", 0.8f);
        store->Commit();
    }
    // The store is released before its directory is deleted; left to member destruction, it would
    // outlive its own files.
    ~FileStore() {
        store.reset();
        fs::remove_all(dir);
    }
};

// Take before after the set-up and just ahead of the loop, or the fixture's allocations are
// averaged into the result.
void ReportAllocs(benchmark::State& state, uint64_t before) {
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(eng::AllocCounter::Count() - before), benchmark::Counter::kAvgIterations);
}

// Writes the first changed keys and commits them together, so with 50 the third iteration stores 3
// in Upgrade_0 to Upgrade_49 under one Commit. frame is raised before use, so even the first write
// differs from the initial 0. The argument must not exceed the 300 keys.
void BM_CommitChangedKeys(benchmark::State& state) {
    FileStore f;
    const int changed = static_cast<int>(state.range(0));
    int frame = 0;
    const uint64_t before = eng::AllocCounter::Count();
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < changed; ++i) f.store->SetInt(f.keys[i], frame);
        f.store->Commit();
    }
    ReportAllocs(state, before);
    state.counters["transactions"] = static_cast<double>(f.store->stats().transactions);
}
BENCHMARK(BM_CommitChangedKeys)->Arg(1)->Arg(50);

void BM_CommitNothingChanged(benchmark::State& state) {
    FileStore f;
    for (auto _ : state) {
        f.store->SetInt(f.keys[0], 0);  // same value: not a change
        f.store->Commit();
    }
}
BENCHMARK(BM_CommitNothingChanged);

void BM_GetIntHit(benchmark::State& state) {
    FileStore f;
    // A view into f.keys, made once, so the loop builds no string for the key; f must outlive it.
    // The stored 0 differs from the default 1.
    const std::string_view key = f.keys[150];
    const uint64_t before = eng::AllocCounter::Count();
    for (auto _ : state) benchmark::DoNotOptimize(f.store->GetInt(key, 1));
    ReportAllocs(state, before);
}
BENCHMARK(BM_GetIntHit);

void BM_GetIntMiss(benchmark::State& state) {
    FileStore f;
    for (auto _ : state) benchmark::DoNotOptimize(f.store->GetInt("NoSuchKey", 1));
}
BENCHMARK(BM_GetIntMiss);

// The JSON is parsed before the count is taken, so only lookups are measured. A hit gives 3, a
// miss would give the default 2.
void BM_RemoteGetIntHit(benchmark::State& state) {
    eng::RemoteSettings r;
    r.LoadJsonText(R"({"EnemySpeed": 4, "AdsEvery": 3, "Levels": "[1,2,3]", "Boost": 1.5})");
    const uint64_t before = eng::AllocCounter::Count();
    for (auto _ : state) benchmark::DoNotOptimize(r.GetInt("AdsEvery", 2));
    ReportAllocs(state, before);
}
BENCHMARK(BM_RemoteGetIntHit);

}  // namespace

BENCHMARK_MAIN();
