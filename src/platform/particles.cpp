/*
 * Emits, ages and moves particles for each enabled system in a world. A system enters the world's
 * registry in OnEnable and leaves it in OnDisable; once per Advance the registry calls Simulate on
 * the active ones. Simulate first ages and moves the live particles, then emits new ones along the
 * cycle time line, then settles the playing state and the stop action. Live particles are the
 * first count_ entries of particles_, whose size Allocate keeps equal to capacity_. Random choices
 * are drawn from rng_, which must be seeded before the first EmitOne.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/material.h"

namespace eng {

REFLECT_ENUM(ParticleSimulationSpace, {{"Local", 0}, {"World", 1}});
REFLECT_ENUM(ParticleShape, {{"Sphere", 0}, {"Hemisphere", 1}, {"Cone", 2}, {"Box", 3}, {"Point", 4}});
REFLECT_ENUM(ParticleStopAction, {{"None", 0}, {"Disable", 1}, {"Destroy", 2}});

REFLECT(ParticleSystem, "ParticleSystem") {
    REFLECT_FIELDS(duration, looping, playOnAwake, startLifetime, startSpeed, startSize, startColor,
                   startColor2, randomStartColor, startRotation, rotationSpeed, gravityModifier,
                   simulationSpace, maxParticles, randomSeed, stopAction, rateOverTime, bursts, shape,
                   shapeRadius, shapeAngle, shapeBoxSize, sizeOverLifetime, colorOverLifetimeStart,
                   colorOverLifetimeEnd, mesh, billboard, material);
    // Registered methods can be called by name, for instance through Component::Invoke.
    REFLECT_METHODS(Play, Clear);
}

namespace {
constexpr int kMaxCapacity = 100000;
constexpr float kGravity = 9.81f;
// Keeps a zero or negative duration from giving a looping cycle no length, which would wrap
// without using up any frame time.
constexpr float kMinDuration = 0.01f;

uint64_t SplitMix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}  // namespace

// ---- lifecycle ----

void ParticleSystem::Awake() {
    // An Emit before Awake has already seeded the generator; seeding again would restart its
    // sequence.
    if (!seeded_) {
        uint32_t seed = randomSeed != 0 ? static_cast<uint32_t>(randomSeed) : world()->Get<ParticleSystemRegistry>().NextSeed();
        rng_ = SplitMix(seed);
        seeded_ = true;
    }
    Allocate();
}

void ParticleSystem::OnEnable() {
    world()->Get<ParticleSystemRegistry>().Add(this);
    // Playing is put off until the first Simulate, so a Stop called in between still cancels it.
    // This happens on every enable, not just the first.
    autoPlayPending_ = playOnAwake;
}

void ParticleSystem::OnDisable() {
    world()->Get<ParticleSystemRegistry>().Remove(this);
    autoPlayPending_ = false;
    playing_ = emitting_ = false;
    // Dropping the pending stop means that disabling a system by hand never triggers its
    // stopAction.
    stopPending_ = false;
    count_ = 0;
}

// Runs before every emission and simulation step, so a maxParticles changed during play takes
// effect there. Shrinking drops the particles at the tail; a negative maximum gives capacity 0.
void ParticleSystem::Allocate() {
    const int want = std::clamp(maxParticles, 0, kMaxCapacity);
    if (want == capacity_) return;
    capacity_ = want;
    particles_.resize(static_cast<size_t>(want));
    particles_.shrink_to_fit();
    count_ = std::min(count_, want);
}

// ---- control ----

void ParticleSystem::Play() {
    autoPlayPending_ = false;
    // A one-shot that has finished emitting still counts as playing until its last particle dies,
    // so Play does nothing during that time.
    if (playing_) return;
    playing_ = emitting_ = true;
    stopPending_ = false;
    cycleTime_ = 0;
    cycleFresh_ = true;
    emitCarry_ = 0;
}

// Ends emission but leaves playing_ alone, so live particles can finish. The stop action is armed
// only if the system was running.
void ParticleSystem::SetStopped() {
    if (playing_ || emitting_) stopPending_ = true;
    emitting_ = false;
}

void ParticleSystem::Stop(bool clear) {
    autoPlayPending_ = false;
    // Must come before playing_ is cleared, because SetStopped reads it to decide whether a stop
    // action is due.
    SetStopped();
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::Emit(int n) {
    if (!seeded_) {  // emitting before Awake (an inactive template): seed now
        rng_ = SplitMix(randomSeed != 0 ? static_cast<uint32_t>(randomSeed) : 0x5eedu);
        seeded_ = true;
    }
    Allocate();
    // Particles beyond the capacity are silently dropped, not queued for later.
    for (int i = 0; i < n && count_ < capacity_; ++i) EmitOne();
}

float ParticleSystem::Random01() {
    // xorshift64*: small, fast and the same everywhere.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t v = rng_ * 0x2545f4914f6cdd1dull;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
    // rounds up to 1.
    return static_cast<float>(v >> 40) * (1.0f / 16777216.0f);  // [0, 1)
}

// Needs a free slot, which Emit checks. With a fixed randomSeed, adding or reordering random draws
// here changes every particle that follows.
void ParticleSystem::EmitOne() {
    Vector3 pos, dir{0, 0, 1};
    auto insideSphere = [&]() {
        // Uniform in the unit ball: a random direction and a cube-root radius.
        float z = 2.0f * Random01() - 1.0f;
        float phi = 2.0f * kPi * Random01();
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vector3 d{r * std::cos(phi), r * std::sin(phi), z};
        return std::pair<Vector3, Vector3>(d * std::cbrt(Random01()), d);
    };
    switch (shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            auto [p, d] = insideSphere();
            // Mirrors the lower half upwards instead of drawing again, which keeps the
            // distribution uniform and the number of draws fixed.
            if (shape == ParticleShape::Hemisphere && d.z < 0) {
                p.z = -p.z;
                d.z = -d.z;
            }
            pos = p * shapeRadius;
            dir = d;
            break;
        }
        case ParticleShape::Cone: {
            float phi = 2.0f * kPi * Random01();
            float u = std::sqrt(Random01());  // uniform over the disc
            float angle = Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * kDeg2Rad;
            float theta;
            // With a base disc, tilt follows the starting distance: a draw of 0.25 gives u = 0.5,
            // so at shapeAngle 30 the particle starts at half the radius and leans 15 degrees.
            if (shapeRadius > 1e-5f) {
                pos = Vector3{std::cos(phi), std::sin(phi), 0} * (u * shapeRadius);
                theta = angle * u;  // spreads more the farther out it starts
            } else {
                // With no disc to start from, a uniform cosine spreads directions evenly over the
                // cap; a uniform angle would crowd them around the axis.
                float cosT = 1.0f - Random01() * (1.0f - std::cos(angle));
                theta = std::acos(cosT);
            }
            float st = std::sin(theta);
            dir = {st * std::cos(phi), st * std::sin(phi), std::cos(theta)};
            break;
        }
        case ParticleShape::Box:
            pos = {(Random01() - 0.5f) * shapeBoxSize.x, (Random01() - 0.5f) * shapeBoxSize.y,
                   (Random01() - 0.5f) * shapeBoxSize.z};
            break;
        case ParticleShape::Point: break;
    }
    Particle& p = particles_[static_cast<size_t>(count_++)];
    Vector3 vel = dir * Range(startSpeed);
    if (simulationSpace == ParticleSimulationSpace::World) {
        const Transform* t = transform();
        pos = t->TransformPoint(pos);
        // Only the rotation applies to velocity, so the transform's scale moves the start position
        // but leaves the speed unchanged.
        vel = t->TransformDirection(vel);
    }
    p.position = pos;
    p.velocity = vel;
    p.age = 0;
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(1e-4f, Range(startLifetime));
    p.startSize = Range(startSize);
    p.size = p.startSize * sizeOverLifetime.x;
    p.startColor = randomStartColor ? Color::Lerp(startColor, startColor2, Random01()) : startColor;
    p.color = p.startColor * colorOverLifetimeStart;
    p.rotation = Range(startRotation);
    p.rotationSpeed = Range(rotationSpeed);
}

// ---- simulation ----

void ParticleSystem::Simulate(float dt) {
    Allocate();
    if (autoPlayPending_) {
        autoPlayPending_ = false;
        if (playOnAwake) Play();
    }
    // Written as a negation so that NaN becomes 0 as well as negative steps.
    if (!(dt > 0)) dt = 0;

    // Age and move what is alive. Gravity pulls world-down whatever the simulation space.
    Vector3 gravity{0, -kGravity * gravityModifier, 0};
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
        gravity = transform()->InverseTransformDirection(gravity);
    const Vector3 dv = gravity * dt;
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap and i stays put, so the moved one is processed
            // next. Particle order is therefore not stable.
            p = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        p.velocity += dv;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        const float t = p.age / p.lifetime;
        p.size = p.startSize * Mathf::LerpUnclamped(sizeOverLifetime.x, sizeOverLifetime.y, t);
        p.color = p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        ++i;
    }

    // Emit along the cycle time line, one cycle segment at a time (a long frame may wrap).
    if (emitting_) {
        const float dur = std::max(duration, kMinDuration);
        float remaining = dt;
        // Example: dur 1, cycleTime_ 0.9 and dt 0.3 give a segment from 0.9 to 1, then one from 0
        // to 0.2. The guard bounds the work of a huge step; time left after 64 segments is
        // discarded.
        for (int guard = 0; guard < 64; ++guard) {
            const float t0 = cycleTime_, t1 = t0 + remaining;
            const bool ends = t1 >= dur;
            const float end = ends ? dur : t1;
            emitCarry_ += std::max(0.0f, rateOverTime) * (end - t0);
            // The fraction carries over: a rate of 10 over 0.25 s gives 2.5, so 2 are emitted and
            // 0.5 waits. The small bias lets a sum such as 0.99999 count as 1.
            const int n = static_cast<int>(std::floor(emitCarry_ + 1e-4f));
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
            for (const Vector2& b : bursts) {
                // A burst at the very end of a looping cycle belongs to the next cycle's start.
                const bool inWindow = (b.x > t0 || (cycleFresh_ && b.x == t0)) && (ends && looping ? b.x < end : b.x <= end);
                if (inWindow) Emit(static_cast<int>(std::lround(b.y)));
            }
            cycleFresh_ = false;
            if (!ends) {
                cycleTime_ = t1;
                break;
            }
            if (!looping) {
                cycleTime_ = dur;
                SetStopped();
                break;
            }
            remaining = t1 - dur;
            cycleTime_ = 0;
            cycleFresh_ = true;
        }
    }

    if (playing_ && !emitting_ && count_ == 0) playing_ = false;  // a one-shot that played out
    if (stopPending_ && !playing_ && count_ == 0) {
        // Cleared first so the action runs once per stop.
        stopPending_ = false;
        if (stopAction == ParticleStopAction::Disable) gameObject()->SetActive(false);
        else if (stopAction == ParticleStopAction::Destroy) world()->Destroy(gameObject());
    }
}

// ---- per-world list ----

void ParticleSystemRegistry::Add(ParticleSystem* p) {
    if (!iterating_ && holes_) Compact();
    list_.push_back(p);
}

void ParticleSystemRegistry::Remove(ParticleSystem* p) {
    auto it = std::find(list_.begin(), list_.end(), p);
    if (it == list_.end()) return;
    *it = nullptr;
    ++holes_;
    if (!iterating_) Compact();
}

void ParticleSystemRegistry::Compact() {
    list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
    holes_ = 0;
}

void ParticleSystemRegistry::AdvanceAll(float dt) {
    ++iterating_;
    // Systems added during the pass lie beyond n and wait for the next one. Indexing stays valid
    // even if Add reallocates the list.
    const size_t n = list_.size();
    for (size_t i = 0; i < n; ++i)
        if (ParticleSystem* p = list_[i]; p && p->isActiveAndEnabled()) p->Simulate(dt);
    --iterating_;
    if (!iterating_ && holes_) Compact();
}

void Particles::Advance(World& w, float dt) { w.Get<ParticleSystemRegistry>().AdvanceAll(dt); }

}  // namespace eng
