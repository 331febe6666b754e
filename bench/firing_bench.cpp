// The soldier firing at his fastest (30 shots a second: the fever's fivefold rate on a base of
// 6) with the level's pools of bullets, enemy bullets and casings all in use, and 40 targets
// ahead while he sweeps across the road: game seconds per wall second (target >= 300) and heap
// allocations per frame (target 0).
//
// The arena benchmarks run a world that holds only the soldier, the road, the pools (the real
// prefabs of Weapons/Bullets/BulletPools) and the targets, so they measure firing and the
// bullets themselves: enemy-like colliders (an "Enemy" hit box under a body that only counts
// hits), or the real soldier enemies, which also turn, fire back and take their hits (their
// health is raised so nobody dies during the run). The level benchmark fires the same way in
// the first real level, with everything else that level holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/GameSession.h"
#include "enemy/AbstractEnemy.h"
#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Manager::ObjectPooling;
using Tolvane::Player::PlayerController;

namespace {

struct CountingEnemy : Tolvane::Enemy::AbstractEnemy {
    void Fire() override {}
    void Die() override {}
    void ToggleRagdoll(bool) override {}
    void OnHit(int, Vector3) override { ++hits; }
    int hits = 0;
};

constexpr int kTargets = 40;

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

// Instantiates the real soldier enemies; after their first frame (which takes their health)
// `RaiseHealth` makes it last the whole run.
bool AddSoldierEnemies() {
    const GameObject* enemy = Resources::Load("Enemies/EnemySoldier");
    if (!enemy) return false;
    for (int i = 0; i < kTargets; ++i) Instantiate(enemy, TargetPosition(i), Quaternion::Euler(0, 180, 0));
    return true;
}
void RaiseHealth(World& w) {
    std::vector<Tolvane::Enemy::AbstractEnemy*> all;
    w.FindObjectsOfType(all);
    for (auto* e : all) e->_health = 1 << 30;
}

// The soldier stands, fires 30 times a second from a muzzle at his right hand, and takes no
// step from enemy bullets (the fever's rule).
void ArmForFastestFire(PlayerController* p, ObjectPooling* pool) {
    p->_objectPooling = pool;
    if (!p->_mainFirePoss) {
        GameObject* muzzle = GameObject::Create("BenchMuzzle", p->world());
        muzzle->transform()->SetParent(p->transform(), false);
        muzzle->transform()->SetLocalPosition({0.3f, 1.2f, 0.9f});
        p->_mainFirePoss = muzzle->transform();
    }
    p->run = false;
    p->fearOn = true;
    p->_fireRatePerSecond = 1.0f / 6.0f;  // the fever fires at a fifth of the interval
}

bool PoolsFull(const ObjectPooling* pool) {
    return pool && pool->PoolCount("HeawyBullet") > 0 && pool->PoolCount("EnemyBullet") > 0 &&
           pool->PoolCount("BosKovan") > 0;
}

// Frames with a finger held and dragged from side to side, so bullets meet different targets
// and some fly their whole 40 units. Reports the rate and the allocations of the timed frames.
template <class Step>
void RunFiring(benchmark::State& state, RawInput& input, PlayerController* p, Step step) {
    input.pressed = input.held = true;
    int i = 0;
    auto frame = [&] {
        input.pointer.x += (i++ / 40) % 2 ? -4.0f : 4.0f;
        step();
    };
    for (int k = 0; k < 180; ++k) frame();  // warm up: every pooled object has been out once
    const int shotsBefore = p->shotsFired;
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::Count();
        frame();
        allocs += AllocCounter::Count() - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
    state.counters["shots_per_game_s"] = (p->shotsFired - shotsBefore) / (frames / 60.0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
    if (!p->gameOn) state.SkipWithError("the run ended during the benchmark");
}

// The soldier, the road and the level's pools in a world of their own.
class Arena {
public:
    Arena() : store_(ProgressStore::InMemory()) {
        SetCurrentStore(store_.get());
        Time::Reset();
        Input::Reset();
        World::SetCurrent(&world);
        GameObject* road = GameObject::Create("Road", &world);
        road->layer = Layers::NameToLayer("Track");
        auto* ground = road->AddComponent<BoxCollider>();
        ground->size = {10, 0.2f, 200};
        ground->center = {0, -0.1f, 90};

        GameObject* go = GameObject::Create("Player", &world);
        go->tag = "Player";
        go->layer = Layers::NameToLayer("Player");
        auto* body = go->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {0.8f, 1.8f, 0.8f};
        box->center = {0, 0.9f, 0};
        player = go->AddComponent<PlayerController>();
        player->_swipeSpeed = 1.0f;
        if (const GameObject* pools = Resources::Load("Weapons/Bullets/BulletPools"))
            pool = Instantiate(pools)->GetComponent<ObjectPooling>();
        Step();
        player->PlayButton();
        ArmForFastestFire(player, pool);
        Step();
    }
    ~Arena() { SetCurrentStore(nullptr); }
    void Step() {
        loop.Frame(1.0f / 60.0f, input);
        input.pressed = input.released = false;
    }

    World world;
    Loop loop{world};
    RawInput input;
    PlayerController* player = nullptr;
    ObjectPooling* pool = nullptr;

private:
    std::unique_ptr<ProgressStore> store_;
};

}  // namespace

static void BM_FiringArenaColliderTargets(benchmark::State& state) {
    Log::SetQuiet(true);
    Arena a;
    if (!PoolsFull(a.pool)) {
        state.SkipWithError("the bullet prefabs are missing");
        return;
    }
    AddColliderTargets(a.world);
    RunFiring(state, a.input, a.player, [&] { a.Step(); });
    int hits = 0;
    std::vector<CountingEnemy*> all;
    a.world.FindObjectsOfType(all);
    for (auto* e : all) hits += e->hits;
    state.counters["hits"] = hits;
}
BENCHMARK(BM_FiringArenaColliderTargets)->Unit(benchmark::kMicrosecond);

static void BM_FiringArenaSoldierEnemies(benchmark::State& state) {
    Log::SetQuiet(true);
    Arena a;
    if (!PoolsFull(a.pool) || !AddSoldierEnemies()) {
        state.SkipWithError("the bullet or enemy prefabs are missing");
        return;
    }
    a.Step();
    RaiseHealth(a.world);
    RunFiring(state, a.input, a.player, [&] { a.Step(); });
}
BENCHMARK(BM_FiringArenaSoldierEnemies)->Unit(benchmark::kMicrosecond);

// The same fire in the first real level, with its own pools and everything else it holds.
static void BM_FiringInLevel(benchmark::State& state) {
    Log::SetQuiet(true);
    Tolvane::App::GameSession s(Tolvane::App::HeadlessOptions());
    if (!s.Boot(30) || !s.TapToPlay()) {
        state.SkipWithError("the level did not start");
        return;
    }
    PlayerController* p = s.player();
    ObjectPooling* pool = ObjectPooling::Instance.get();
    if (!PoolsFull(pool)) {
        state.SkipWithError("the level has no bullet pools");
        return;
    }
    ArmForFastestFire(p, pool);
    RunFiring(state, s.input(), p, [&] { s.Step(); });
}
BENCHMARK(BM_FiringInLevel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
