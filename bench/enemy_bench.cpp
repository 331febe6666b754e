// Soldier enemies in a fight: 40 enemies of the real prefab (animator, ragdoll bodies, health
// bar) stand within 15 m of the soldier, aim at him and fire every 20 frames from the bullet
// pool. Reports game seconds per wall second and heap allocations per frame (target: none once
// the pool and the tweens are warm), and the cost of a volley of deaths into ragdolls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "boot/progress_keys.h"
#include "enemy/EnemyController.h"
#include "enemy/EnemyHpManager.h"
#include "platform/alloc_counter.h"
#include "platform/content.h"
#include "platform/loop.h"
#include "platform/log.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"
#include "ui/UIManager.h"

namespace {

using namespace eng;

constexpr int kEnemies = 40;

// Members are destroyed in reverse order, so the loop goes before the world it refers to, and the
// world with its pool goes before the templates holding the bullet prefab. Keep that order when
// adding members.
struct Fight {
    std::unique_ptr<ProgressStore> store = ProgressStore::InMemory();
    World templates;
    World world;
    Loop loop{world};
    RawInput raw;
    Tolvane::Player::PlayerController* player = nullptr;
    std::vector<Tolvane::Enemy::EnemyController*> enemies;

    explicit Fight(bool fireable) {
        Log::SetQuiet(true);
        SetCurrentStore(store.get());
        // Fights are built repeatedly in one process, so remote values left by an earlier one are
        // dropped first.
        Remote().Clear();
        World::SetCurrent(&world);
        Content::Install(world);
        // Switched off before the bullet is created, so the template stays a pattern to copy and
        // does not act as a live object.
        templates.lifecycleEnabled = false;
        // Written before the managers and the player exist, so a component that reads the level
        // while starting up finds it.
        store->SetInt(Tolvane::Keys::Level, 1);

        GameObject* ui = GameObject::Create("UI", &world);
        ui->AddComponent<Tolvane::Manager::UIManager>();
        ui->AddComponent<LeaderBoard>();
        ui->AddComponent<Tolvane::UI::NotificationManager>();
        GameObject* p = GameObject::Create("Player", &world);
        player = p->AddComponent<Tolvane::Player::PlayerController>();
        GameObject::Create("EnemyHpManager", &world)->AddComponent<Tolvane::Enemy::EnemyHpManager>();

        GameObject* bullet = templates.CreateObject("EnemyBullet");
        bullet->AddComponent<Tolvane::Weapon::BulletController>();
        GameObject* poolObj = GameObject::Create("Pool", &world);
        // The pool is configured while inactive, so it does not start with empty lists;
        // SetActive(true) below wakes it once they are filled. The three lists run in parallel:
        // entry 0 of each gives one pool's tag, prefab and size.
        poolObj->SetActive(false);
        auto* pool = poolObj->AddComponent<Tolvane::Manager::ObjectPooling>();
        pool->poolTags = {"EnemyBullet"};
        pool->poolPrefabs = {Ref<GameObject>(bullet)};
        pool->poolSizes = {80};
        poolObj->SetActive(true);

        const GameObject* prefab = Resources::Load("Enemies/EnemySoldier");
        // A missing prefab skips the loop and leaves `enemies` empty, which BM_EnemiesAimAndFire
        // detects by comparing the count.
        for (int i = 0; prefab && i < kEnemies; ++i) {
            // Eight columns span x -4 to 4 and five rows run from z 6 to 12. Enemy 13 is column 5
            // of row 1, at about x 1.71 and z 7.5.
            const float x = -4.0f + 8.0f * static_cast<float>(i % 8) / 7.0f;
            const float z = 6.0f + 1.5f * static_cast<float>(i / 8);
            // The half turn makes them face down the z axis, towards the player placed at z -5
            // below.
            GameObject* e = Instantiate(prefab, Vector3(x, 0, z), Quaternion::Euler(0, 180, 0));
            auto* c = e->GetComponent<Tolvane::Enemy::EnemyController>();
            // Set on the copy, so the loaded prefab keeps its own value for the next Fight.
            c->_fireable = fireable;
            enemies.push_back(c);
        }
        player->gameOn = true;
        player->transform()->SetPosition({0, 0, -5});
    }
    // The destructor body runs before the members are destroyed, so the store is no longer the
    // current one when it is freed.
    ~Fight() { SetCurrentStore(nullptr); }
    // A fixed step with an input that is never changed makes a frame stand for the same 1/60 s
    // whatever the machine's speed.
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
};

void BM_EnemiesAimAndFire(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count, and
    // each call builds and warms up its own fight.
    Fight f(true);
    if (static_cast<int>(f.enemies.size()) != kEnemies) {
        state.SkipWithError("Enemies/EnemySoldier did not load");
        return;
    }
    for (int i = 0; i < 120; ++i) f.Frame();  // warm-up: pools, animator bindings, caches
    uint64_t frames = 0;
    const uint64_t allocsBefore = AllocCounter::Count();
    for (auto _ : state) {
        f.Frame();
        ++frames;
    }
    const uint64_t allocs = AllocCounter::Count() - allocsBefore;
    // An iteration is 1/60 of a game second, so 6000 iterations in one measured second read as
    // 100.
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    // Shows whether allocations were being counted at all, since a zero above means nothing when
    // this is 0.
    state.counters["enabled_alloc_counter"] = AllocCounter::Enabled() ? 1 : 0;
}
BENCHMARK(BM_EnemiesAimAndFire)->Unit(benchmark::kMicrosecond);

// Forty enemies die in one frame and their ragdolls fall for a second.
void BM_VolleyOfRagdolls(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Building the fight is untimed, and these enemies cannot fire, so bullets do not add to
        // the cost of the ragdolls.
        auto f = std::make_unique<Fight>(false);
        // Enemies take their health in their first frame, so one must pass before the hits below.
        f->Frame();
        state.ResumeTiming();
        // The damage is meant to kill in one hit, and the direction pushes the bodies along +z,
        // away from the player.
        for (auto* e : f->enemies) e->OnHit(100000, Vector3(0, 0, 1));
        for (int i = 0; i < 60; ++i) f->Frame();
        state.PauseTiming();
        // Freed while the timer is paused, otherwise tearing down the world would count as part of
        // the volley.
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VolleyOfRagdolls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
