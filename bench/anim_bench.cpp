// Sequence-phase costs of a busy level: 40 soldiers whose animators drive 12 bones each, and 20
// particle systems holding about 200 particles each. Reports allocations per frame too (the
// target is 0).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/alloc_counter.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/scene.h"

using namespace eng;

namespace {

// Receives the run cycle's footstep events, as the soldier's sound component would.
class Footsteps : public Component {
    COMPONENT(Footsteps)
public:
    int steps = 0;
    void Step() { ++steps; }
};

}  // namespace

// The clip event in RunIdleController carries nothing but the string "Step", so the method name
// bound here has to stay the same as the one passed to AddEvent.
REFLECT(Footsteps, "AnimBenchFootsteps") { r.method("Step", &Footsteps::Step); }

namespace {

constexpr int kAnimators = 40;
constexpr int kBones = 12;
constexpr int kSystems = 20;
constexpr float kFrame = 1.0f / 60.0f;

std::shared_ptr<AnimatorController> RunIdleController() {
    auto run = std::make_shared<AnimationClip>();
    auto idle = std::make_shared<AnimationClip>();
    run->loop = idle->loop = true;
    // The path strings built here are the names BM_Animators gives to the child objects, so the
    // two loops must use the same prefix and kBones.
    for (int b = 0; b < kBones; ++b) {
        const std::string path = "Bone" + std::to_string(b);
        for (int k = 0; k <= 4; ++k) {
            // Even keys swing to -35 degrees and odd keys to +35, at full size for bones 0, 3, 6
            // and 9 and at half size for the rest: bone 1 at key 1 gets 17.5. Keys 0 and 4 are
            // equal, so the 0.6 s cycle closes without a jump.
            const float t = k * 0.15f, swing = (k % 2 ? 35.0f : -35.0f) * (b % 3 == 0 ? 1.0f : 0.5f);
            run->AddEulerKey(path, t, {swing, 0, 0}, 0.5f, 0.5f);
            // Bone 5 rests at y 0.5 and rises to 0.52 on odd keys. Idle has no position keys, so a
            // cross-fade mixes clips that drive different properties.
            run->AddPositionKey(path, t, {0, 0.1f * b + (k % 2 ? 0.02f : 0.0f), 0});
        }
        idle->AddEulerKey(path, 0, {0, 0, 0});
        idle->AddEulerKey(path, 1, {5, 0, 0});
    }
    // The event falls on the second key, a quarter of the way through the cycle.
    run->AddEvent(0.15f, "Step");
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Run");
    c->AddState("Idle", idle);
    c->AddState("Run", run);
    c->AddTransition("Idle", "Run").When("Run").duration = 0.15f;
    c->AddTransition("Run", "Idle").When("Run", AnimatorConditionMode::IfNot).duration = 0.15f;
    return c;
}

void BM_Animators(benchmark::State& state) {
    World world;
    World::SetCurrent(&world);
    // One controller is shared by the 40 animators, so the clips are built once and their
    // construction stays out of the timing.
    auto controller = RunIdleController();
    std::vector<Animator*> animators;
    for (int i = 0; i < kAnimators; ++i) {
        GameObject* soldier = GameObject::Create("Soldier", &world);
        for (int b = 0; b < kBones; ++b)
            GameObject::Create("Bone" + std::to_string(b), &world)->transform()->SetParent(soldier->transform(), false);
        // The receiver sits on the same object as the animator, not on a bone.
        soldier->AddComponent<Footsteps>();
        auto* a = soldier->AddComponent<Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    // Ten untimed frames let first-use work happen before the allocation counter is read.
    for (int f = 0; f < 10; ++f) Animators::Advance(world, kFrame);
    int frame = 0;
    const uint64_t allocsBefore = AllocCounter::Count();
    for (auto _ : state) {
        // The flag depends on the soldier's index, so half run while half idle and both groups
        // swap every 90 frames. Soldier 1 is told to idle at frame 0, to run at frame 90 and to
        // idle again at frame 180.
        if (frame % 90 == 0)  // soldiers start and stop running now and then: cross-fades in the mix
            for (int i = 0; i < kAnimators; ++i) animators[static_cast<size_t>(i)]->SetBool("Run", ((frame / 90) + i) % 2 == 0);
        Animators::Advance(world, kFrame);
        ++frame;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCounter::Count() - allocsBefore) / std::max(1, frame));
    // An item is one bone of one animator, so an iteration counts as 480 items.
    state.SetItemsProcessed(state.iterations() * kAnimators * kBones);
    // The world is a local, so it stops being the current one before it is destroyed at the end of
    // the function.
    World::SetCurrent(nullptr);
}
BENCHMARK(BM_Animators);

void BM_Particles(benchmark::State& state) {
    World world;
    World::SetCurrent(&world);
    for (int i = 0; i < kSystems; ++i) {
        auto* ps = GameObject::Create("Smoke", &world)->AddComponent<ParticleSystem>();
        ps->maxParticles = 200;
        // 200 particles a second living about one second each settle near 200 alive, which is also
        // the cap set above.
        ps->rateOverTime = 200;
        ps->startLifetime = {0.9f, 1.1f};
        ps->startSpeed = {1, 3};
        ps->shape = ParticleShape::Cone;
        ps->gravityModifier = 0.2f;
        ps->sizeOverLifetime = {1, 0.2f};
        ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
        // Odd systems simulate in world space and even ones in local space, ten of each, so the
        // figure covers both modes.
        ps->simulationSpace = i % 2 ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
    }
    // 120 frames are two seconds, longer than the 1.1 s maximum lifetime, so deaths already
    // balance births when timing starts.
    for (int f = 0; f < 120; ++f) Particles::Advance(world, kFrame);  // fill up to the steady state
    int frame = 0;
    int live = 0;
    const uint64_t allocsBefore = AllocCounter::Count();
    for (auto _ : state) {
        Particles::Advance(world, kFrame);
        ++frame;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCounter::Count() - allocsBefore) / std::max(1, frame));
    // Particles are counted once, after the timed loop, so the items figure takes the final count
    // as typical of the whole run.
    Particles::ForEachSystem(world, [&](const ParticleSystem& ps) { live += ps.particleCount(); });
    state.counters["particles"] = live;
    state.SetItemsProcessed(state.iterations() * live);
    World::SetCurrent(nullptr);
}
BENCHMARK(BM_Particles);

}  // namespace

BENCHMARK_MAIN();
