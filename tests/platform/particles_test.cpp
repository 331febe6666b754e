// ParticleSystem: bursts, rate emission, lifetimes, the capacity cap, Play/Stop/Clear, shapes,
// simulation space, ageing, stop actions, determinism and allocation-free advancing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/particles.h"

using namespace eng;

namespace {

// Drives ParticleSystem components by calling Particles::Advance directly with fixed steps,
// without a frame loop, so counts and positions can be worked out by hand. Make adds a system with
// plain settings, lets the test change them and then starts it, or leaves it stopped for tests
// that call Emit themselves. Systems made earlier in a test stay in the world and advance along
// with later ones. Frame counts are mostly picked to end a little before or after the moment of
// interest, so rounding can't tip a result.
class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        World::SetCurrent(&world);
    }
    // A stopped system with long-lived particles and no emission, then `setup`, then Play().
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup, bool play = true) {
        // The settings below come before the setup callback so that a test can override any of
        // them, and Play comes last so that it starts with the final values.
        GameObject* go = GameObject::Create("Fx", &world);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        // Longer than any run in these tests, so unless a test shortens it the particle count
        // equals the number emitted.
        ps->startLifetime = {100, 100};
        ps->startSpeed = {1, 1};
        ps->duration = 1;
        setup(*ps);
        if (play) ps->Play();
        return ps;
    }
    // Advances the whole world, not one system. The default step makes 60 frames one second.
    void Run(int frames, float step = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) Particles::Advance(world, step);
    }
    World world;
};

TEST_F(ParticlesTest, BurstsFireOncePerCycleAtTheirTime) {
    struct Case {
        const char* name;
        bool looping;
        std::vector<Vector2> bursts;
        int frames;
        float step;
        int expected;
    };
    // Cycles last 1 s. The 156 frames are 2.6 s, so the looping case fires 5 particles at 0, 1 and
    // 2 s and 3 at 0.5, 1.5 and 2.5 s: 15 + 9 = 24. The one-shot stops after its first cycle with
    // 5 + 3 = 8. A single step of 3.2 s passes 0.5, 1.5 and 2.5 s and must fire for each.
    const Case cases[] = {
        {"burst at the start", true, {{0, 30}}, 1, 1.0f / 60, 30},
        {"not before its time", true, {{0.5f, 10}}, 24, 1.0f / 60, 0},
        {"at its time", true, {{0.5f, 10}}, 36, 1.0f / 60, 10},
        {"looping repeats every cycle", true, {{0, 5}, {0.5f, 3}}, 156, 1.0f / 60, 24},
        {"one-shot fires once", false, {{0, 5}, {0.5f, 3}}, 156, 1.0f / 60, 8},
        {"one frame spanning three cycles", true, {{0.5f, 1}}, 1, 3.2f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Make([&](ParticleSystem& p) {
            p.looping = c.looping;
            p.bursts = c.bursts;
        });
        Run(c.frames, c.step);
        EXPECT_EQ(ps->particleCount(), c.expected);
    }
}

TEST_F(ParticlesTest, RateOverTimeEmitsItsCountPerSecond) {
    struct Case {
        float rate;
        float duration;
        int expected;
    };
    // After one second a rate of 7.5 has given 7 whole particles. The last case wraps its cycle
    // every 0.25 s, with 2.5 particles due in each; dropping the fraction at a wrap would give 8
    // instead of 10.
    const Case cases[] = {{1, 5, 1}, {10, 5, 10}, {7.5f, 5, 7}, {60, 5, 60}, {250, 5, 250}, {10, 0.25f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " cycle " + std::to_string(c.duration));
        ParticleSystem* ps = Make([&](ParticleSystem& p) {
            p.rateOverTime = c.rate;
            p.duration = c.duration;
        });
        Run(60);
        EXPECT_EQ(ps->particleCount(), c.expected);
    }
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Make([](ParticleSystem& p) { p.startLifetime = {0.2f, 0.5f}; }, false);
    // Emit works on a system that was never played, and its particles still age.
    ps->Emit(50);
    Run(11);  // 0.18 s
    EXPECT_EQ(ps->particleCount(), 50);
    // 21 frames are 0.35 s, the middle of the lifetime range, so some have died and some have not.
    Run(10);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 50);
    Run(10);  // 0.52 s
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, CapacityCapsLivingParticles) {
    ParticleSystem* ps = Make([](ParticleSystem& p) {
        p.maxParticles = 50;
        // Asks for twice the cap; the surplus is dropped, not kept for later.
        p.bursts = {{0, 100}};
        p.startLifetime = {0.5f, 0.5f};
    });
    Run(1);
    EXPECT_EQ(ps->particleCount(), 50);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 50);
    // 32 frames in all are 0.53 s: past the 0.5 s lifetime but short of the next cycle, so no
    // second burst disturbs the count.
    Run(31);  // the first batch died: room again
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 10);
    // Lowering the cap below the living count takes effect at the next advance, which trims ten
    // particles to four.
    ps->maxParticles = 4;
    Run(1);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticlesTest, StopLetsParticlesPlayOutAndClearRemovesThem) {
    auto make = [&] {
        return Make([](ParticleSystem& p) {
            p.rateOverTime = 60;
            p.startLifetime = {0.5f, 0.5f};
        });
    };
    // Three equal systems run side by side, so the different ways of ending can be compared at the
    // same moments.
    ParticleSystem* stopped = make();
    ParticleSystem* cleared = make();
    ParticleSystem* emptied = make();
    Run(15);
    ASSERT_EQ(stopped->particleCount(), 15);
    stopped->Stop();
    cleared->Stop(true);
    emptied->Clear();
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_EQ(stopped->particleCount(), 15);
    EXPECT_EQ(cleared->particleCount(), 0);
    EXPECT_EQ(emptied->particleCount(), 0);
    EXPECT_TRUE(emptied->isPlaying());
    Run(15);
    EXPECT_EQ(stopped->particleCount(), 15) << "no new particles, the old ones live on";
    EXPECT_EQ(cleared->particleCount(), 0);
    EXPECT_EQ(emptied->particleCount(), 15) << "Clear keeps playing";
    // The last particle was emitted in frame 15 and is now 31 frames old, 0.52 s against a
    // lifetime of 0.5 s.
    Run(16);
    EXPECT_EQ(stopped->particleCount(), 0);

    // A one-shot counts as playing until its last particle died; Play while playing is a no-op.
    ParticleSystem* once = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.5f;
        p.bursts = {{0, 3}};
        p.startLifetime = {1, 1};
    });
    Run(30);
    // The 0.5 s cycle is over but its particles still live. A restart here would fire the burst
    // again and leave 6 particles instead of 3.
    once->Play();
    Run(30);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_FALSE(once->isEmitting());
    EXPECT_EQ(once->particleCount(), 3);
    // 62 frames are 1.03 s, just past the lifetime of 1 s.
    Run(2);
    EXPECT_FALSE(once->isPlaying());
}

TEST_F(ParticlesTest, ShapesEmitFromTheirVolumeInTheirDirections) {
    struct Case {
        const char* name;
        ParticleShape shape;
        // Checks one particle (local position, unit direction); returns false when it is wrong.
        std::function<bool(const Vector3&, const Vector3&)> ok;
        float minSpread;  // the largest angle from +z must reach at least this (degrees)
    };
    // Rounding can push a unit vector's z slightly past 1, where acos gives NaN, hence the clamp.
    auto angleFromZ = [](const Vector3& d) { return std::acos(Mathf::Clamp(d.z, -1.0f, 1.0f)) * kRad2Deg; };
    const Case cases[] = {
        {"sphere", ParticleShape::Sphere,
         [](const Vector3& p, const Vector3& d) {
             // Directions point away from the centre. Very close to it the position has no usable
             // direction, so that check is skipped there.
             return p.magnitude() <= 2.0f + 1e-4f && (p.magnitude() < 1e-3f || Vector3::Dot(p.normalized(), d) > 0.999f);
         },
         150},
        {"hemisphere", ParticleShape::Hemisphere,
         [](const Vector3& p, const Vector3& d) { return p.magnitude() <= 2.0f + 1e-4f && p.z >= 0 && d.z >= 0; }, 80},
        {"cone", ParticleShape::Cone,
         [&](const Vector3& p, const Vector3& d) {
             // Cone particles start on a flat disc at z = 0, and the shape angle of 30 is measured
             // from the axis, not across the whole opening.
             return p.z == 0 && std::hypot(p.x, p.y) <= 2.0f + 1e-4f && angleFromZ(d) <= 30.0f + 1e-3f;
         },
         20},
        {"box", ParticleShape::Box,
         [](const Vector3& p, const Vector3& d) {
             // The box size of 2, 4, 6 is its full extent, so the limits are half of that.
             return std::fabs(p.x) <= 1 && std::fabs(p.y) <= 2 && std::fabs(p.z) <= 3 && d == Vector3(0, 0, 1);
         },
         0},
        {"point", ParticleShape::Point, [](const Vector3& p, const Vector3& d) { return p == Vector3() && d == Vector3(0, 0, 1); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = Make(
            [&](ParticleSystem& p) {
                p.shape = c.shape;
                p.shapeRadius = 2;
                p.shapeAngle = 30;
                p.shapeBoxSize = {2, 4, 6};
            },
            false);
        // Nothing is advanced afterwards, so positions and velocities are read exactly as emitted.
        ps->Emit(400);
        ASSERT_EQ(ps->particleCount(), 400);
        float spread = 0, reach = 0;
        // Counted and checked once after the loop, so a broken shape gives one failure rather than
        // hundreds.
        int bad = 0;
        for (int i = 0; i < 400; ++i) {
            const Particle& p = ps->particles()[i];
            const Vector3 d = p.velocity.normalized();
            if (!c.ok(p.position, d)) ++bad;
            spread = std::max(spread, angleFromZ(d));
            reach = std::max(reach, p.position.magnitude());
        }
        EXPECT_EQ(bad, 0);
        EXPECT_GE(spread, c.minSpread);
        if (c.shape != ParticleShape::Point) {
            EXPECT_GT(reach, 1.5f) << "fills the shape, not just its centre";
        }
    }
}

TEST_F(ParticlesTest, SimulationSpaceDecidesWhetherParticlesFollowTheObject) {
    for (auto space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
        const bool local = space == ParticleSimulationSpace::Local;
        SCOPED_TRACE(local ? "local" : "world");
        ParticleSystem* ps = Make(
            [&](ParticleSystem& p) {
                p.simulationSpace = space;
                // Without speed of its own, a particle can only move by following the object.
                p.startSpeed = {0, 0};
                p.shape = ParticleShape::Point;
            },
            false);
        // Placed at 1 before emitting and moved to 10 after. A local particle goes along to 10, a
        // world one stays at 1.
        ps->transform()->SetPosition({1, 0, 0});
        ps->Emit(1);
        ps->transform()->SetPosition({10, 0, 0});
        Run(1);
        Vector3 seen;
        // Positions arrive here in world space: the local particle sits at its object's origin,
        // yet 10 is reported.
        ps->ForEachParticle([&](const Vector3& pos, float, const Color&, float) { seen = pos; });
        EXPECT_EQ(seen, local ? Vector3(10, 0, 0) : Vector3(1, 0, 0));
    }
}

TEST_F(ParticlesTest, ParticlesFallAndChangeOverTheirLifetime) {
    ParticleSystem* ps = Make(
        [](ParticleSystem& p) {
            p.startSpeed = {0, 0};
            p.shape = ParticleShape::Point;
            p.gravityModifier = 1;
            p.startLifetime = {2, 2};
            p.startSize = {2, 2};
            p.sizeOverLifetime = {1, 0};
            p.startColor = Color(1, 0.5f, 0, 1);
            p.colorOverLifetimeEnd = Color(1, 1, 1, 0);
        },
        false);
    // With this turn, gravity applied along the object's own down axis would show up as movement
    // in x.
    ps->transform()->SetEulerAngles({0, 0, 90});  // gravity stays world-down in local space
    ps->Emit(1);
    Run(60);
    // Counts the calls, since the checks inside the callback would pass unnoticed if it never ran.
    int n = 0;
    ps->ForEachParticle([&](const Vector3& pos, float size, const Color& col, float) {
        ++n;
        EXPECT_NEAR(pos.x, 0.0f, 1e-3f);
        // The margin covers stepwise integration, which at 1/60 s can be off by about 0.08 after
        // one second.
        EXPECT_NEAR(pos.y, -4.9f, 0.15f);  // about g t^2 / 2 after one second
        // Halfway through the 2 s lifetime the size factor is 0.5, and 2 * 0.5 = 1. The end colour
        // multiplies the start colour: green stays 0.5 * 1, where blending towards the end colour
        // would give 0.75, and alpha falls to 0.5.
        EXPECT_NEAR(size, 1.0f, 1e-3f);
        EXPECT_NEAR(col.g, 0.5f, 1e-3f);
        EXPECT_NEAR(col.a, 0.5f, 1e-3f);
    });
    EXPECT_EQ(n, 1);
}

TEST_F(ParticlesTest, StopActionRunsWhenTheLastParticleDied) {
    for (auto action : {ParticleStopAction::Disable, ParticleStopAction::Destroy}) {
        SCOPED_TRACE(action == ParticleStopAction::Disable ? "disable" : "destroy");
        ParticleSystem* ps = Make([&](ParticleSystem& p) {
            p.looping = false;
            p.duration = 0.1f;
            p.bursts = {{0, 2}};
            p.startLifetime = {0.5f, 0.5f};
            p.stopAction = action;
        });
        // Reads as null once the object is destroyed, where a plain pointer would dangle.
        Ref<GameObject> go = ps->gameObject();
        // 0.33 s: emission ended at 0.1 s, but the particles live until 0.5 s, so the action must
        // not have run yet.
        Run(20);
        EXPECT_TRUE(go->activeSelf());
        Run(20);
        // Destruction is deferred, so the reference only reads as gone after this call. The
        // disable case doesn't depend on it.
        world.ProcessDestroys();
        if (action == ParticleStopAction::Disable) EXPECT_FALSE(go->activeSelf());
        else EXPECT_FALSE(go);
    }
}

TEST_F(ParticlesTest, PlayOnAwakeRestartsOnReactivationAndDeactivationClears) {
    GameObject* go = GameObject::Create("Smoke", &world);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 30;  // set after AddComponent: still applies to the automatic start
    EXPECT_TRUE(ps->isPlaying());
    Run(30);
    EXPECT_EQ(ps->particleCount(), 15);
    // Takes effect at once, without an advance in between.
    go->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    Run(1);
    EXPECT_TRUE(ps->isPlaying());
    // The clock restarted from zero; carrying on from before would give 31/60.
    EXPECT_NEAR(ps->time(), 1.0f / 60, 1e-6f);
}

TEST(ParticlesDeterminismTest, SameWorldBuildSameParticles) {
    // Builds a whole world from scratch per call, so equal results can't come from state kept in a
    // shared one. Each system emits 50 * 0.5 = 25 particles, and the systems' positions follow one
    // another in the output.
    auto simulate = [](std::vector<Vector3>& out) {
        World w;
        World::SetCurrent(&w);
        for (int i = 0; i < 2; ++i) {
            auto* ps = GameObject::Create("Fx", &w)->AddComponent<ParticleSystem>();
            ps->shape = ParticleShape::Sphere;
            ps->startSpeed = {1, 3};
            ps->rateOverTime = 50;
        }
        for (int f = 0; f < 30; ++f) Particles::Advance(w, 1.0f / 60);
        Particles::ForEachSystem(w, [&](const ParticleSystem& ps) {
            ps.ForEachParticle([&](const Vector3& p, float, const Color&, float) { out.push_back(p); });
        });
        // The current world is a local that ends with this call.
        World::SetCurrent(nullptr);
    };
    std::vector<Vector3> a, b;
    simulate(a);
    simulate(b);
    ASSERT_EQ(a.size(), 50u);
    // Exact equality, with no tolerance: the same steps must give the same floats.
    EXPECT_EQ(a, b);
    // The two systems of one world draw different numbers.
    EXPECT_NE(std::vector<Vector3>(a.begin(), a.begin() + 25), std::vector<Vector3>(a.begin() + 25, a.end()));
}

TEST_F(ParticlesTest, AdvancingAllocatesNothing) {
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    for (int i = 0; i < 3; ++i)
        Make([&](ParticleSystem& p) {
            p.rateOverTime = 120;
            p.startLifetime = {0.3f, 0.6f};
            p.bursts = {{0.2f, 20}};
            p.maxParticles = 100;
            p.gravityModifier = 0.5f;
            p.simulationSpace = i == 0 ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
        });
    // A warm-up second, so that storage that grows on first use is already in place before
    // counting starts.
    Run(60);
    const uint64_t before = AllocCounter::Count();
    // Five more seconds of emission, bursts and deaths in both simulation spaces, with no
    // allocation allowed.
    Run(300);
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}

}  // namespace
