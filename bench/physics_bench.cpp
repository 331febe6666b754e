// Physics costs in a level-sized scene: 200 static boxes (track pieces, obstacles and trigger
// volumes), 60 kinematic enemy-bullet spheres moved by their transforms every frame, and the
// soldier's kinematic capsule.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/physics.h"
#include "platform/scene.h"

using namespace eng;

namespace {

// Holds the world together with the transforms that the benchmarks move. bullets and soldier point
// into objects created in world, so they are valid only while it lives. Every moving position is
// computed from frame alone, so the same frame number gives the same layout again.
struct Level {
    World world;
    std::vector<Transform*> bullets;
    Transform* soldier = nullptr;
    int frame = 0;

    Level() {
        World::SetCurrent(&world);
        Layers::Load(Layers::DefaultPath());
        const int track = Layers::NameToLayer("Track"), trigger = Layers::NameToLayer("Trigger");
        const int obstacle = Layers::NameToLayer("Obstacle"), enemyBullet = Layers::NameToLayer("EnemyBullet");
        const int player = Layers::NameToLayer("Player");
        for (int i = 0; i < 200; ++i) {
            GameObject* go = GameObject::Create("static" + std::to_string(i), &world);
            auto* box = go->AddComponent<BoxCollider>();
            if (i < 100) {  // track pieces, 4 m long
                go->layer = track;
                // Centres 4 m apart and boxes 4 m long leave no gaps: piece 0 spans z -2 to 2, and
                // piece 99, centred at 396, ends at 398. The top face lies at y 0.
                go->transform()->SetPosition({0, -0.5f, i * 4.0f});
                box->size = {6, 1, 4};
            } else if (i < 180) {  // obstacles beside and on the track
                go->layer = obstacle;
                // Five lanes, one obstacle every 5 m: i = 100 stands at x -2, z 0 and i = 179 at x
                // 2, z 395.
                go->transform()->SetPosition({(i % 5) - 2.0f, 0.5f, (i - 100) * 5.0f});
            } else {  // gates and zones
                go->layer = trigger;
                box->isTrigger = true;
                go->transform()->SetPosition({0, 1, (i - 180) * 20.0f});
                box->size = {6, 2, 1};
            }
        }
        for (int i = 0; i < 60; ++i) {
            GameObject* go = GameObject::Create("enemyBullet", &world);
            go->layer = enemyBullet;
            go->transform()->SetPosition(BulletPos(i, 0));
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = 0.15f;
            s->isTrigger = true;
            go->AddComponent<Rigidbody>()->isKinematic = true;
            bullets.push_back(go->transform());
        }
        GameObject* man = GameObject::Create("soldier", &world);
        man->layer = player;
        auto* cap = man->AddComponent<CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 1.8f;
        cap->center = {0, 0.9f, 0};
        man->AddComponent<Rigidbody>()->isKinematic = true;
        soldier = man->transform();
        // Runs inside the constructor, so it is over before a measured loop starts; it leaves
        // frame at 120.
        for (int i = 0; i < 120; ++i) Frame();  // warm caches and pools
    }
    // Runs before the members are destroyed, so the current-world pointer is cleared while world
    // still exists.
    ~Level() { World::SetCurrent(nullptr); }

    // Spreads the bullets over seven lanes and 400 one-metre slots, z 10 to 409, each advancing
    // one slot per frame and jumping back to 10 after 409. Bullet 59 at frame 0 has 2183 % 400 =
    // 183, so z is 193, and 59 % 7 = 3 puts it at x 0. As 37 and 400 share no factor, the 60
    // bullets never share a slot within a frame.
    static Vector3 BulletPos(int i, int frame) {
        const float z = 10.0f + static_cast<float>((i * 37 + frame) % 400);
        return {static_cast<float>(i % 7) - 3.0f, 1.0f, z};
    }

    // Gives every bullet a new position on each call, so none is left still. The soldier sways
    // within 2 m of the centre line and covers 0.2 m a frame, returning to z 0 after 2000 frames.
    void MoveAll() {
        ++frame;
        for (size_t i = 0; i < bullets.size(); ++i) bullets[i]->SetPosition(BulletPos(static_cast<int>(i), frame));
        soldier->SetPosition({std::sin(frame * 0.05f) * 2.0f, 0, (frame % 2000) * 0.2f});
    }

    void Frame() {
        MoveAll();
        Physics::Step(world, 1.0f / 60.0f);
    }
};

// Built on the first call and shared by all benchmarks here, which call it ahead of their loops to
// keep the set-up out of the timing. Positions and frame carry over from one benchmark to the
// next.
Level& TheLevel() {
    static Level level;
    return level;
}

// A ray along the track when nothing moved since the last query.
void BM_RaycastStill(benchmark::State& state) {
    Level& lv = TheLevel();
    int i = 0;
    for (auto _ : state) {
        const float z = static_cast<float>(i++ % 350);
        // i has already been incremented here, so z 0 goes with x -1. Since 350 is a multiple of
        // 5, the pairing repeats exactly and the loop cycles through 350 different rays.
        auto hit = Physics::Raycast(lv.world, {(i % 5) - 2.0f, 1.0f, z}, {0, 0, 1}, 30.0f);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastStill);

// A ray straight down onto the track from above.
void BM_RaycastDown(benchmark::State& state) {
    Level& lv = TheLevel();
    int i = 0;
    for (auto _ : state) {
        // Origins stay within z 0 to 389, inside the track's end at 398, so there is a track piece
        // under each ray.
        const float z = static_cast<float>(i++ % 390);
        auto hit = Physics::Raycast(lv.world, {0.3f, 5.0f, z}, {0, -1, 0});
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastDown);

// What the bullets' Updates do: each of 60 bullets moves, then casts a short ray ahead.
void BM_BulletsMoveAndCastPerFrame(benchmark::State& state) {
    Level& lv = TheLevel();
    for (auto _ : state) {
        ++lv.frame;
        // Moving and casting alternate per bullet instead of moving all 60 first, so each ray is
        // cast right after a transform has changed. There is no physics step in this loop, and the
        // soldier stays put.
        for (size_t i = 0; i < lv.bullets.size(); ++i) {
            const Vector3 p = Level::BulletPos(static_cast<int>(i), lv.frame);
            lv.bullets[i]->SetPosition(p);
            auto hit = Physics::Raycast(lv.world, p, {0, 0, -1}, 1.0f);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lv.bullets.size()));
}
BENCHMARK(BM_BulletsMoveAndCastPerFrame);

// One frame of phase 4: 61 kinematic objects moved, the step, write-back and triggers.
void BM_StepWithTriggers(benchmark::State& state) {
    Level& lv = TheLevel();
    const uint64_t allocsBefore = AllocCounter::Count();
    for (auto _ : state) lv.Frame();
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(AllocCounter::Count() - allocsBefore) /
                                                        static_cast<double>(state.iterations()));
    // Read once after the loop, so it is the count left by the last frame, not an average.
    state.counters["triggerPairs"] = lv.world.Get<PhysicsWorld>().triggerPairCount();
}
BENCHMARK(BM_StepWithTriggers);

// The transform scan every query pays when nothing moved.
void BM_SyncNothingMoved(benchmark::State& state) {
    // The loop sets no transform, so moves left by an earlier benchmark can only affect the first
    // pass.
    Level& lv = TheLevel();
    for (auto _ : state) lv.world.Get<PhysicsWorld>().SyncTransforms();
}
BENCHMARK(BM_SyncNothingMoved);

void BM_OverlapSphere(benchmark::State& state) {
    Level& lv = TheLevel();
    std::vector<Collider*> out;
    // One buffer serves all queries and is reserved up front, so up to 64 results fit without the
    // vector growing inside the loop.
    out.reserve(64);
    int i = 0;
    for (auto _ : state) {
        const float z = static_cast<float>(i++ % 390);
        benchmark::DoNotOptimize(Physics::OverlapSphere(lv.world, {0, 0.5f, z}, 3.0f, out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OverlapSphere);

}  // namespace

BENCHMARK_MAIN();
