// Physics: colliders, rigid bodies, joints, scene queries and trigger notifications, over
// Bullet (kept out of this header; game code never sees Bullet types).
//
// Ownership: each World has one PhysicsWorld (world.Get<PhysicsWorld>()), which owns every
// Bullet object. Components own nothing of Bullet directly: a Collider/Rigidbody/CharacterJoint
// registers with its world's PhysicsWorld in OnEnable and leaves it in OnDisable/OnDestroy, so
// a disabled component or an inactive object is absent from queries, contacts and triggers.
// Bullet objects of a disabled component are parked and reused when it is enabled again
// (pooled objects toggle without allocating).
//
// Bodies:
// - A collider with no Rigidbody on its object or a parent is static: it follows its transform
//   (moving it by transform is fine: it is a teleport, pushed before the next query/step).
// - Solid colliders on an object (or children) of a Rigidbody form that body (one compound
//   shape). Kinematic bodies follow their transform; dynamic bodies are simulated and write
//   their world pose back to the transform after each step. Moving a dynamic body's transform
//   from game code teleports it (velocity kept).
// - Which body a collider belongs to is settled when it or a Rigidbody above it is enabled;
//   moving a collider under another body by reparenting counts from its next enable.
// - Parts of one body on different layers: contacts between bodies pass when any parts' layers
//   meet; trigger pairs and queries use each part's own layer.
// - Trigger colliders never push anything; they are separate volumes that follow their own
//   transform, even under a Rigidbody (attachedRigidbody() still reports the body).
// - Sizes use the transform's lossy scale: box size x scale, sphere radius x max |scale|,
//   capsule height x scale along its axis and radius x the larger other scale.
// - MeshCollider: a convex hull of its points, or (convex = false) a static triangle mesh;
//   under a Rigidbody a mesh is always used as its convex hull. Triangles are one-sided for
//   rays: the front face winds counter-clockwise (right-hand normal).
//
// Frame phases: Physics::Step runs in phase 4 (loop.h): transforms that game code moved are
// pushed, the simulation advances, dynamic bodies' poses are written to their transforms, then
// OnTriggerEnter is sent for each trigger pair that started overlapping. Queries may run in any
// phase; each first pushes only the transforms whose changeStamp() moved since the last push.
//
// Stepping policy: the simulation advances by the frame's dt itself, not by a fixed-step
// accumulator: a frame of dt <= Time::fixedDeltaTime runs one step of dt; a longer frame runs
// ceil(dt / fixedDeltaTime) equal steps (at most kMaxSubSteps; time beyond that is dropped, the
// game slows down instead of spiralling). Every frame therefore moves bodies and checks
// triggers (no 0-or-1-step stutter at 60 fps), and a given sequence of frame times (headless
// runs use a constant one) always gives the same motion.
// Forces: AddForce(Force/Acceleration) act as if applied over one step of
// Time::fixedDeltaTime (0.02 s): Force changes velocity by F/m*0.02, Acceleration by F*0.02,
// Impulse by F/m, VelocityChange by F. The change is applied at once (velocity() shows it).
//
// Triggers: a trigger collider reports overlaps with any collider (static, kinematic or
// dynamic, trigger or not) whose layer collides with its own per the Layers matrix. For each new
// pair both objects get OnTriggerEnter(other collider); when a collider of the pair is part of
// a Rigidbody on another object, that object gets the same call too. A pair that ends
// (separation, a collider disabled or destroyed) notifies again when it starts over.
//
// Field edits (collider size/centre/isTrigger, the object's layer, Rigidbody settings) take
// effect at the next Physics::Step; transform changes at the next query or step.
//
// Queries see trigger volumes too. A ray that starts inside a convex collider does not hit it.
// Layer masks filter by the collider's GameObject layer.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/layers.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace eng {

class Collider;
class Rigidbody;
class CharacterJoint;

namespace detail {
struct ColliderProxy;
struct BodyProxy;
struct JointProxy;
}  // namespace detail

// Axis-aligned box in world space.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;  // the collider's attached body, or null
};

enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Rigidbody::constraints flags.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// ---- colliders ----

class Collider : public Component {
    COMPONENT(Collider)
public:
    ~Collider() override;

    bool isTrigger = false;
    Vector3 center;  // in the collider's local (scaled) space

    // The Rigidbody this collider belongs to (on its object or the nearest parent), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box; empty (size 0 at the transform) while not registered.
    Bounds bounds() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine side.
    enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
    virtual Kind kind() const = 0;

protected:
    Collider() = default;

private:
    friend class PhysicsWorld;
    detail::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider final : public Collider {
    COMPONENT(BoxCollider)
public:
    Vector3 size{1, 1, 1};
    Kind kind() const override { return Kind::Box; }
};

class SphereCollider final : public Collider {
    COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
};

class CapsuleCollider final : public Collider {
    COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z
    Kind kind() const override { return Kind::Capsule; }
};

class MeshCollider final : public Collider {
    COMPONENT(MeshCollider)
public:
    bool convex = false;
    std::vector<Vector3> points;  // local space
    std::vector<int> indices;     // triangles (three per face); unused by a convex hull

    // Replaces the geometry; takes effect at the next physics sync.
    void SetMesh(std::vector<Vector3> pts, std::vector<int> idx);
    Kind kind() const override { return Kind::Mesh; }
    // Bumped by SetMesh so the physics side knows to rebuild.
    uint32_t meshRevision() const { return meshRevision_; }

private:
    uint32_t meshRevision_ = 0;
};

// ---- rigid bodies ----

class Rigidbody final : public Component {
    COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;

    float mass = 1.0f;
    float drag = 0.0f;  // free speed decays as e^(-drag * t)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kFreezeNone;  // RigidbodyConstraints flags (world axes)

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`, fading linearly to nothing at `radius` (radius 0:
    // no fade). upwardsModifier lowers the explosion point for the direction, lifting the body.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;

    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    detail::BodyProxy* proxy_ = nullptr;
    // Velocity set before the body joined the simulation.
    Vector3 pendingVelocity_;
    Vector3 pendingAngular_;
};

// Ball-and-socket joint with a twist limit about `axis` and swing limits about `swingAxis` and
// axis x swingAxis (degrees), as used for ragdoll bones. Needs a Rigidbody on its own object;
// a null connectedBody ties it to the world. The pose at the moment both bodies are simulated
// is the joint's rest pose.
class CharacterJoint final : public Component {
    COMPONENT(CharacterJoint)
public:
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor;               // local space of this object
    Vector3 axis{1, 0, 0};        // twist axis, local space
    Vector3 swingAxis{0, 1, 0};   // local space
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;    // about swingAxis
    float swing2Limit = 40.0f;    // about axis x swingAxis
    bool enableCollision = false; // whether the two bodies collide with each other

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    detail::JointProxy* proxy_ = nullptr;
};

// ---- the per-world physics state ----

class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static constexpr int kMaxSubSteps = 5;

    // Advances the simulation by dt (see the stepping policy above) and sends trigger entries.
    void Step(float dt);
    // Pushes moved transforms and pending registrations to the simulation (queries do this).
    void SyncTransforms();

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      uint32_t layerMask);
    int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                   std::vector<RaycastHit>& out);
    int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask);
    bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask);
    Bounds BoundsOf(const Collider& c);

    // Counts, for tests and diagnostics.
    int colliderCount() const;  // registered colliders
    int bodyCount() const;      // registered rigid bodies
    int triggerPairCount() const;

    // Component registration (Collider/Rigidbody/CharacterJoint call these).
    // Prepare makes the collider's record (at Awake) so that enabling it later allocates nothing.
    void Prepare(Collider* c);
    void Add(Collider* c);
    void Remove(Collider* c, bool destroying);
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb, bool destroying);
    void Add(CharacterJoint* j);
    void Remove(CharacterJoint* j, bool destroying);

    // Rigidbody operations on the simulated body.
    void ApplyImpulse(Rigidbody* rb, const Vector3& impulse, const Vector3* worldPoint);
    void ApplyTorqueImpulse(Rigidbody* rb, const Vector3& angularImpulse, bool velocityChange);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// ---- queries and stepping ----

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Nearest hit along the ray (direction need not be normalised).
std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                  uint32_t layerMask = kAllLayers);
std::optional<RaycastHit> Raycast(World& world, const Vector3& origin, const Vector3& direction,
                                  float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
// Every hit, nearest first; returns the count. `out` is cleared first.
int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               std::vector<RaycastHit>& out);
int RaycastAll(World& world, const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               std::vector<RaycastHit>& out);
// Colliders whose shape intersects the sphere, triggers included; returns the count. `out` is
// cleared first and not reallocated while its capacity suffices.
int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask = kAllLayers);
int OverlapSphere(World& world, const Vector3& center, float radius, std::vector<Collider*>& out,
                  uint32_t layerMask = kAllLayers);
bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers);
bool CheckSphere(World& world, const Vector3& center, float radius, uint32_t layerMask = kAllLayers);

// Called by the loop once per frame (phase 4).
void Step(World& world, float dt);
void SyncTransforms(World& world);

Vector3 gravity();
void SetGravity(const Vector3& g);

}  // namespace Physics

}  // namespace eng
