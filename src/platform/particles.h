// ParticleSystem: a CPU-simulated particle emitter (smoke, sparks, muzzle flashes, confetti).
//
// Frame phase: Particles::Advance runs in the sequence phase (loop.h phase 6), after the
// animators, for every enabled ParticleSystem on an active object. One advance ages and moves
// the living particles (dead ones are removed), then emits this frame's new ones: rateOverTime
// per second plus the bursts whose time the cycle passed. Drawing is done by the renderer
// through ForEachSystem / ForEachParticle (world-space position, size, colour, rotation).
//
// Behaviour, as phone-engine programmers expect it:
// - Play() starts a cycle of `duration` seconds (no-op while playing). A looping system starts
//   a new cycle when one ends (bursts fire again); a one-shot system stops emitting and
//   isPlaying() turns false once its last particle died. playOnAwake plays whenever the
//   component becomes enabled on an active object (taking effect at its next advance, so
//   fields set right after AddComponent count). Disabling the component or deactivating the
//   object stops the system and clears its particles.
// - Stop() stops emitting; living particles play out. Stop(true) also removes them. Clear()
//   removes the particles and keeps playing. Emit(n) emits n particles now, playing or not.
// - Ranges are Vector2 (x = min, y = max): each particle picks a value between them.
// - Shapes emit from the system's local space: Sphere (inside the radius, outwards), Hemisphere
//   (the +z half of the sphere), Cone (from a disc of shapeRadius facing +z, spreading up to
//   shapeAngle degrees towards the rim), Box (inside shapeBoxSize, along +z), Point (the
//   origin, along +z). Rotate the object to aim.
// - Local simulation space: particles move with the object. World: once emitted they stay in
//   the world as the object moves.
// - gravityModifier scales a world-down gravity of 9.81 m/s^2.
// - Over their lifetime particles scale from sizeOverLifetime.x to .y times their start size
//   and their start colour is multiplied by a colour going from colorOverLifetimeStart to
//   colorOverLifetimeEnd.
// - At most maxParticles live at once; emission beyond that is dropped.
// - Random values come from a per-system generator seeded from randomSeed, or when it is 0 from
//   a counter of the systems created in the world, so headless runs repeat exactly.
//
// Ownership: particles live in a fixed-capacity array owned by the component, sized when the
// component wakes up or when maxParticles changes; advancing never allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace eng {

class Material;

enum class ParticleSimulationSpace : uint8_t { Local, World };
enum class ParticleShape : uint8_t { Sphere, Hemisphere, Cone, Box, Point };
// What happens when a system has stopped and its last particle died.
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float size = 1;
    Color startColor;
    Color color;
    float rotation = 0;       // degrees about the view axis (billboards)
    float rotationSpeed = 0;  // degrees per second
};

class ParticleSystem final : public Component {
    COMPONENT(ParticleSystem)
public:
    // Main.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    Vector2 startLifetime{5, 5};
    Vector2 startSpeed{5, 5};
    Vector2 startSize{1, 1};
    Color startColor = Color::white();
    Color startColor2 = Color::white();  // with randomStartColor: a random blend of the two
    bool randomStartColor = false;
    Vector2 startRotation{0, 0};  // degrees
    Vector2 rotationSpeed{0, 0};  // degrees per second
    float gravityModifier = 0;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    int randomSeed = 0;  // 0: seeded from the world's counter
    ParticleStopAction stopAction = ParticleStopAction::None;

    // Emission.
    float rateOverTime = 10;
    std::vector<Vector2> bursts;  // (time in the cycle, count)

    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;  // cone half-angle, degrees
    Vector3 shapeBoxSize{1, 1, 1};

    // Over lifetime.
    Vector2 sizeOverLifetime{1, 1};  // size multiplier at birth (x) and at death (y)
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd = Color::white();

    // Drawing (read by the renderer).
    std::string mesh = "quad";  // primitive mesh drawn per particle
    bool billboard = true;      // face the camera, rotated by the particle rotation
    std::shared_ptr<Material> material;  // null: the renderer's default particle material

    void Play();
    void Stop(bool clear = false);
    void Clear();
    void Emit(int n);
    void AddBurst(float time, int count) { bursts.push_back(Vector2(time, static_cast<float>(count))); }

    bool isPlaying() const { return playing_ || (autoPlayPending_ && playOnAwake); }
    bool isEmitting() const { return emitting_ || (autoPlayPending_ && playOnAwake); }
    bool IsAlive() const { return isPlaying() || count_ > 0; }
    int particleCount() const { return count_; }
    float time() const { return cycleTime_; }  // seconds into the current cycle

    // f(const Vector3& worldPosition, float size, const Color& color, float rotationDegrees)
    template <class F>
    void ForEachParticle(F f) const;
    // The living particles, in the simulation space.
    const Particle* particles() const { return particles_.data(); }

    // Advances by dt seconds (Particles::Advance calls it; tests may too).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Allocate();
    void EmitOne();
    float Random01();
    float Range(const Vector2& r) { return r.x + (r.y - r.x) * Random01(); }
    void SetStopped();

    std::vector<Particle> particles_;  // capacity entries; the first count_ are alive
    int count_ = 0;
    int capacity_ = -1;
    uint64_t rng_ = 0;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool autoPlayPending_ = false;
    bool stopPending_ = false;  // the stop action runs once the last particle died
    bool cycleFresh_ = true;    // bursts at the cycle start time still fire
    float cycleTime_ = 0;
    float emitCarry_ = 0;  // fractional rate emission carried to the next frame
};

// Per-world list of the systems to advance: systems join in OnEnable and leave in OnDisable.
class ParticleSystemRegistry final : public WorldSystem {
public:
    explicit ParticleSystemRegistry(World&) { list_.reserve(64); }
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    void AdvanceAll(float dt);
    uint32_t NextSeed() { return ++seedCounter_; }
    size_t count() const { return list_.size() - holes_; }
    // May hold null entries while an advance is running.
    const std::vector<ParticleSystem*>& systems() const { return list_; }

private:
    void Compact();
    std::vector<ParticleSystem*> list_;
    size_t holes_ = 0;
    int iterating_ = 0;
    uint32_t seedCounter_ = 0;
};

struct Particles {
    // Loop phase 6: advances every enabled particle system of an active object in `w`.
    static void Advance(World& w, float dt);
    // f(const ParticleSystem&) for every system that is drawn (enabled, on an active object).
    template <class F>
    static void ForEachSystem(World& w, F f) {
        for (ParticleSystem* p : w.Get<ParticleSystemRegistry>().systems())
            if (p && p->isActiveAndEnabled()) f(static_cast<const ParticleSystem&>(*p));
    }
};

template <class F>
void ParticleSystem::ForEachParticle(F f) const {
    if (simulationSpace == ParticleSimulationSpace::World) {
        for (int i = 0; i < count_; ++i) {
            const Particle& p = particles_[static_cast<size_t>(i)];
            f(p.position, p.size, p.color, p.rotation);
        }
        return;
    }
    const Matrix4& m = transform()->localToWorldMatrix();
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        f(m.MultiplyPoint(p.position), p.size, p.color, p.rotation);
    }
}

}  // namespace eng
