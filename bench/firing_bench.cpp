// The soldier firing at his fastest (30 shots a second: the fever's fivefold rate on a base of
// 6) in a running level, with the level's pools of bullets, enemy bullets and casings all in
// use, and 40 targets ahead while he sweeps across the road: game seconds per wall second
// (target >= 300) and heap allocations per frame (target 0).
//
// Two target sets: enemy-like colliders (an "Enemy" hit box under a body that only counts
// hits), which isolate firing and the bullets; and the real soldier enemies, which also fire
// back, turn and take their hits (their health is raised so nobody dies during the run).
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/HeadlessSession.h"
#include "enemy/AbstractEnemy.h"
#include "platform/alloc_counter.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

using namespace eng;

namespace {

struct CountingEnemy : Tolvane::Enemy::AbstractEnemy {
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
    void OnHit(int, Vector3) override { ++hits; }
    int hits = 0;
};

constexpr int kTargets = 40;

// Boots the first level, gives it full pools and a soldier who stands and fires 30 times a
// second. False when the level or the pooled prefabs are missing.
bool SetUpFiring(Tolvane::App::HeadlessSession& s) {
    if (!s.Boot() || !s.TapToPlay()) return false;
    World& w = s.world();
    // The level's pools as the content sets them (bullets, enemy bullets, casings).
    const GameObject* pools = Resources::Load("Weapons/Bullets/BulletPools");
    if (!pools) return false;
    auto* pool = Instantiate(pools)->GetComponent<Tolvane::Manager::ObjectPooling>();

    Tolvane::Player::PlayerController* p = s.player();
    p->_objectPooling = pool;
    if (!p->_mainFirePoss) {
        GameObject* muzzle = GameObject::Create("BenchMuzzle", &w);
        muzzle->transform()->SetParent(p->transform(), false);
        muzzle->transform()->SetLocalPosition({0.3f, 1.2f, 0.9f});
        p->_mainFirePoss = muzzle->transform();
    }
    p->run = false;
    p->fearOn = true;                     // hits from enemy bullets take no step while it lasts
    p->_fireRatePerSecond = 1.0f / 6.0f;  // the fever fires at a fifth of the interval: 30 a second
    s.Step();                             // the pools fill
    return pool->PoolCount("HeawyBullet") > 0 && pool->PoolCount("EnemyBullet") > 0 && pool->PoolCount("BosKovan") > 0;
}

// Eight rows of five across the road (1.6 apart, so bodies do not touch), 8 to 36 units ahead.
Vector3 TargetPosition(int i) {
    return {-3.2f + 1.6f * static_cast<float>(i % 5), 0.0f, 8.0f + 4.0f * static_cast<float>(i / 5)};
}

void AddColliderTargets(World& w) {
    const int enemyLayer = Layers::NameToLayer("Enemy");
    for (int i = 0; i < kTargets; ++i) {
        GameObject* body = GameObject::Create("BenchEnemy", &w);
        body->transform()->SetPosition(TargetPosition(i));
        body->AddComponent<CountingEnemy>();
        GameObject* box = GameObject::Create("HitBox", &w);
        box->tag = "Enemy";
        box->layer = enemyLayer;
        box->transform()->SetParent(body->transform(), false);
        auto* c = box->AddComponent<BoxCollider>();
        c->size = {0.7f, 1.8f, 0.5f};
        c->center = {0, 0.9f, 0};
    }
}

bool AddSoldierEnemies(Tolvane::App::HeadlessSession& s) {
    const GameObject* enemy = Resources::Load("Enemies/EnemySoldier");
    if (!enemy) return false;
    for (int i = 0; i < kTargets; ++i)
        Instantiate(enemy, TargetPosition(i), Quaternion::Euler(0, 180, 0));
    s.Step();  // their first frame takes their health; then make it last the whole run
    std::vector<Tolvane::Enemy::AbstractEnemy*> all;
    s.world().FindObjectsOfType(all);
    for (auto* e : all) e->_health = 1 << 30;
    return true;
}

void RunFiring(benchmark::State& state, Tolvane::App::HeadlessSession& s) {
    // Steer across the road with a held finger, so bullets meet different targets and some
    // fly their whole 40 units.
    s.input().pressed = s.input().held = true;
    int i = 0;
    auto frame = [&] {
        s.input().pointer.x += (i++ / 40) % 2 ? -4.0f : 4.0f;
        s.Step();
    };
    for (int k = 0; k < 180; ++k) frame();  // warm up: every pooled object has been out once
    const int shotsBefore = s.player()->shotsFired;
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::Count();
        frame();
        allocs += AllocCounter::Count() - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["shots_per_game_s"] = (s.player()->shotsFired - shotsBefore) / (frames / 60.0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
    if (!s.player()->gameOn) state.SkipWithError("the run ended during the benchmark");
}

}  // namespace

static void BM_FiringAtColliderTargets(benchmark::State& state) {
    Log::SetQuiet(true);
    Tolvane::App::HeadlessSession s;
    if (!SetUpFiring(s)) {
        state.SkipWithError("the level or the bullet prefabs are missing");
        return;
    }
    AddColliderTargets(s.world());
    RunFiring(state, s);
    int hits = 0;
    std::vector<CountingEnemy*> all;
    s.world().FindObjectsOfType(all);
    for (auto* e : all) hits += e->hits;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_FiringAtColliderTargets)->Unit(benchmark::kMicrosecond);

static void BM_FiringAtSoldierEnemies(benchmark::State& state) {
    Log::SetQuiet(true);
    Tolvane::App::HeadlessSession s;
    if (!SetUpFiring(s) || !AddSoldierEnemies(s)) {
        state.SkipWithError("the level, the bullet prefabs or the enemy prefab are missing");
        return;
    }
    RunFiring(state, s);
}
BENCHMARK(BM_FiringAtSoldierEnemies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
