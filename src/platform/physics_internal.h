// Internals of the physics facility (physics.h) over Bullet, shared by its sources. Not for
// game code.
//   physics.cpp          the world: set-up, registration of components, the public entry points
//                        and the small pose and pair helpers
//   physics_shapes.cpp   collider shapes: their parameters, volumes and Bullet shapes
//   physics_bodies.cpp   placement of colliders, bodies and joints, dormant bodies, removal,
//                        and the state a Rigidbody reads and drives
//   physics_step.cpp     transform mirroring, the fixed step and the trigger pairs
//   physics_queries.cpp  rays, sphere overlaps and bounds
//
// How game objects map to Bullet:
// - A static collider or any trigger is its own btCollisionObject (flagged static; triggers
//   also have no contact response).
// - A Rigidbody is a btRigidBody whose shape is a compound of its solid colliders (an empty
//   shape while it has none; the one primitive itself when that is all it has, on its own
//   transform). The body origin sits at the centre of mass `com`, given in the Rigidbody
//   transform's frame (position + rotation, no scale).
// - A kinematic body without solid parts (not jointed to a dynamic one) is dormant: out of
//   Bullet, with its joints, until that changes (see UpdateMembership).
// - Bullet objects are created the first time a component is placed and parked (filtered out
//   of pairs, rays and the solver) while it is disabled, so toggling pooled objects reuses them.
// - Pairs only form when a trigger is involved or one side is a dynamic body, and only between
//   layers the matrix lets meet (a custom broadphase filter), so static-vs-static and
//   kinematic-vs-static costs nothing except where a trigger watches.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace eng {

namespace physics_detail {

constexpr uint32_t kNoIndex = ~0u;
constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;
constexpr float kMinDim = 1e-4f;
constexpr float kFriction = 0.6f;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 ToV(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion ToQ(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A linear drag d (speed lost per second ~ e^-d) as Bullet's per-second damping.
inline float DampingOf(float drag) { return drag <= 0.0f ? 0.0f : std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); }

inline float FixedStep() { return Time::fixedDeltaTime > 0.0f ? Time::fixedDeltaTime : 0.02f; }

enum class ShapeType : uint8_t { None, Box, Sphere, Capsule, Hull, TriMesh, Empty };

// Everything about a collider the simulation depends on besides its transform.
struct ShapeParams {
    Vector3 center;
    Vector3 dims;  // box size; sphere (r); capsule (r, height)
    int dir = 1;
    bool trigger = false;
    int layer = 0;
    bool convex = false;
    uint32_t meshRev = 0;
    bool operator==(const ShapeParams&) const = default;
};

// The parameters a collider has now.
ShapeParams ReadParams(const Collider& c);

inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

}  // namespace physics_detail

// The physics sources use these names unqualified.
using namespace physics_detail;

// ---------------------------------------------------------------------------------------------
// Proxies: the physics side of each component.

namespace detail {

struct ColliderProxy {
    PhysicsWorld* owner_world = nullptr;
    Collider* c = nullptr;
    Transform* t = nullptr;
    uint64_t id = 0;
    bool active = false;   // enabled on an active object
    bool pending = false;  // waiting to be placed
    bool placed = false;   // part of the simulation
    BodyProxy* owner = nullptr;  // Rigidbody this collider belongs to (solid part or trigger)
    int child = -1;              // index in owner's compound when a solid part
    uint32_t watch = kNoIndex;   // index into Impl::watches
    uint32_t allIndex = kNoIndex;

    ShapeType type = ShapeType::None;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object (static collider or trigger)
    bool inWorld = false;
    // Triangle mesh storage referenced by Bullet.
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIdx;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;

    ShapeParams params;
    Vector3 scale{1, 1, 1};  // lossy scale the shape was built for
    btTransform childRel = btTransform::getIdentity();  // shape frame in the body frame (compound parts)
    // Whether the own object moved (or changed shape) since the step before: Bullet bumps the
    // object's update revision on every pose or shape change; the near callback compares it
    // once per step (see Dispatcher::NearCallback).
    int seenRevision = -1;
    uint32_t seenStep = 0;
    bool movedThisStep = true;
};

struct BodyProxy {
    PhysicsWorld* owner_world = nullptr;
    Rigidbody* rb = nullptr;
    Transform* t = nullptr;
    uint64_t id = 0;
    bool active = false;
    bool pending = false;
    bool placed = false;
    bool shapeDirty = true;
    uint32_t allIndex = kNoIndex;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderProxy*> children;  // solid parts, in compound order
    std::vector<ColliderProxy*> triggers;  // trigger colliders attached to this body
    std::vector<JointProxy*> joints;
    Vector3 com;  // centre of mass in the body frame
    uint32_t stamp = 0;
    bool inWorld = false;  // added to Bullet (dormant bodies stay out: see Impl::UpdateMembership)
    bool listed = false;   // in Impl::bodies (in Bullet) or Impl::dormant (out of it)
    uint32_t layerBits = 0;
    uint32_t collideBits = 0;
    int depth = 0;
    uint32_t stillSteps = 0;  // kinematic: steps in a row it has not moved (see RestKinematics)

    // Rigidbody settings last applied to Bullet.
    bool kinematic = false;
    float mass = -1.0f;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    bool useGravity = true;
    int constraints = -1;
};

struct JointProxy {
    PhysicsWorld* owner_world = nullptr;
    CharacterJoint* j = nullptr;
    bool active = false;
    bool pending = false;
    uint32_t allIndex = kNoIndex;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;  // null: the world
    std::unique_ptr<btConeTwistConstraint> constraint;
    bool inWorld = false;
};

}  // namespace detail

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;

namespace physics_detail {

// Narrowphase policy: trigger pairs are always tested (static triggers watch static and
// kinematic colliders too); other pairs only while one side is awake.
class Dispatcher final : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Dispatcher::NearCallback);
    }
    // Counts the simulation steps, for the moved-since-last-step test of the near callback.
    uint32_t step = 1;

    // The narrow phase of one broadphase pair. A pair of two static colliders (a trigger on the
    // road and the road, say) that neither moved nor changed since the step before keeps the
    // contacts it found then: its manifold is already right, and most of a level's pairs are of
    // this kind. Everything else goes through Bullet's own near callback.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(d);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (pair.m_algorithm && !self.Moved(o0) && !self.Moved(o1)) return;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }
    // False only for a static collider whose pose and shape are those of the step before.
    bool Moved(const btCollisionObject* o) const {
        if (o->getUserIndex() != kTagCollider) return true;
        auto* p = static_cast<ColliderProxy*>(o->getUserPointer());
        if (p->seenStep != step) {
            p->movedThisStep = p->seenStep + 1 != step || o->getUpdateRevisionInternal() != p->seenRevision;
            p->seenRevision = o->getUpdateRevisionInternal();
            p->seenStep = step;
        }
        return p->movedThisStep;
    }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!IsTrigger(a) && !IsTrigger(b) && !a->isActive() && !b->isActive()) return false;
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
    static bool IsTrigger(const btCollisionObject* o) {
        return o->getUserIndex() == kTagCollider && static_cast<const ColliderProxy*>(o->getUserPointer())->params.trigger;
    }
};

struct PairView {
    bool live = false;
    const void* owner = nullptr;
    uint32_t layerBits = 0;
    uint32_t collideBits = 0;
    bool trigger = false;
    bool dynamic = false;
};

inline PairView Describe(const btCollisionObject* o) {
    PairView v;
    if (o->getUserIndex() == kTagCollider) {
        const auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        v.live = p->placed;
        v.owner = p->owner;
        v.layerBits = LayerBit(p->params.layer);
        v.collideBits = Layers::CollisionMask(p->params.layer);
        v.trigger = p->params.trigger;
    } else if (o->getUserIndex() == kTagBody) {
        const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        v.live = b->placed && !b->children.empty();
        v.owner = b;
        v.layerBits = b->layerBits;
        v.collideBits = b->collideBits;
        v.dynamic = !b->kinematic;
    }
    return v;
}

// Which pairs the broadphase keeps.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        PairView a = Describe(static_cast<const btCollisionObject*>(p0->m_clientObject));
        PairView b = Describe(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a.live || !b.live) return false;
        if (a.owner && a.owner == b.owner) return false;
        if (!(a.collideBits & b.layerBits) || !(b.collideBits & a.layerBits)) return false;
        return a.trigger || b.trigger || a.dynamic || b.dynamic;
    }
};

struct TriggerPair {
    uint64_t a, b;  // collider ids, a < b
    Collider* ca;
    Collider* cb;
    bool operator<(const TriggerPair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const TriggerPair& o) const { return a == o.a && b == o.b; }
};

struct EnterEvent {
    Ref<Collider> a, b;
};

// The volume of a collider's shape (the weight of its part in a body's mass).
float Volume(const ColliderProxy& p);

}  // namespace physics_detail

// ---------------------------------------------------------------------------------------------

constexpr int kSolverIterations = 4;

struct PhysicsWorld::Impl {
    explicit Impl(World& w);

    World& world;
    PairFilter filter;  // outlives the broadphase that calls it
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dyn;
    btVector3 gravity{0, -9.81f, 0};

    struct Watch {
        Transform* t;
        uint32_t stamp;
        ColliderProxy* p;
    };
    std::vector<Watch> watches;           // every active collider
    std::vector<ColliderProxy*> all;      // every collider proxy (active or parked)
    std::vector<BodyProxy*> allBodies;
    std::vector<JointProxy*> allJoints;
    std::vector<BodyProxy*> bodies;       // placed bodies in Bullet, parents before children
    std::vector<BodyProxy*> dormant;      // placed bodies kept out of Bullet, in no order
    bool dormantShapeDirty = false;       // a dormant body gained or lost a part
    uint32_t membershipChanges = 0;       // bodies moved in or out of Bullet so far
    std::vector<ColliderProxy*> pendingColliders;
    std::vector<BodyProxy*> pendingBodies;
    std::vector<JointProxy*> pendingJoints;
    bool resolveNeeded = false;
    uint32_t layerRevision = 0;

    std::vector<TriggerPair> prevPairs, curPairs;
    std::vector<EnterEvent> entered;
    std::vector<Collider*> scratchColliders;

    // ---- small helpers (physics.cpp) ----

    static btTransform BodyFrame(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

    static btQuaternion AxisRotation(const ColliderProxy& p);

    // World pose of a collider's shape frame, from its transform.
    static btTransform ShapeWorld(const ColliderProxy& p);

    btTransform PartWorld(const ColliderProxy& p) const;

    // The collider a contact or ray refers to: the object itself, or a part of a body.
    static ColliderProxy* PartOf(const btCollisionObject* o, int index);

    void RefreshPairs(btCollisionObject* obj);

    // Wakes bodies resting on an object that is about to leave, so they do not hang in the air.
    void WakeTouching(btCollisionObject* obj);

    float RayLength(const Vector3& origin, float maxDistance);
    void DropPairs(btCollisionObject* obj);
    void RemoveTriggerPairsOf(uint64_t id);

    // ---- shapes (physics_shapes.cpp) ----

    ShapeType WantedType(const ColliderProxy& p, bool bodyPart) const;

    // Builds the collider's shape for its params and scale. Primitive shapes are rebuilt in
    // place (same address, nothing allocated); returns false when the shape object changed.
    bool BuildShape(ColliderProxy& p, bool bodyPart);

    // ---- placement (physics_bodies.cpp) ----

    BodyProxy* FindOwner(const Collider* c) const;
    void QueueCollider(ColliderProxy* p);
    void PlaceCollider(ColliderProxy& p);
    void RemoveChild(BodyProxy& b, ColliderProxy& p);
    void UnplaceCollider(ColliderProxy& p);

    // Colliders in a body's subtree whose owner differs from what they would pick now.
    void ReassignSubtree(Transform* root);

    static int Depth(const Transform* t);
    void ApplyMass(BodyProxy& b);

    // Kinematic bodies stay awake so Bullet derives their velocity from their motion, except
    // while they have no solid part (a body that only carries triggers costs nothing then) and
    // while they stand still (RestKinematics).
    static void Activate(BodyProxy& b);

    // Copies Rigidbody settings that changed into Bullet.
    void ApplyBodyParams(BodyProxy& b, bool force);

    // A kinematic body without solid parts touches nothing: it is kept out of Bullet (no
    // broadphase proxy, no solver entry, its joints out of the solver) until it gains a part, turns
    // dynamic or is jointed to a dynamic body. This is what the animated bones of a living
    // ragdoll are, dozens per enemy, so leaving them out keeps rays, pair search and the solver
    // at the size of what can really be hit.
    static bool Dormant(const BodyProxy& b);

    // The body a joint links `b` to (null: the world).
    static BodyProxy* OtherSide(const JointProxy& jp, const BodyProxy& b) { return jp.a == &b ? jp.b : jp.a; }

    // Runs `pass` over the body lists until a pass moves no body between them (a move reorders
    // the lists under the pass, so a body may have been skipped; passes are idempotent).
    template <class Pass>
    void UntilMembershipSettles(Pass pass) {
        for (uint32_t seen = ~membershipChanges; seen != membershipChanges;) {
            seen = membershipChanges;
            pass();
        }
    }

    // Adds or removes a placed body (and the joints that need it) to match `Dormant`. A body that
    // comes back takes its transform's pose at once.
    void UpdateMembership(BodyProxy& b);

    void MarkShapeDirty(BodyProxy& b);
    void List(BodyProxy& b);
    void Unlist(BodyProxy& b);

    // A joint is solved only while every body it links is in Bullet.
    void UpdateJointMembership(JointProxy& jp);

    void CreateBody(BodyProxy& b);
    void PlaceBody(BodyProxy& b);
    void UnbuildJoint(JointProxy& jp, bool deleteConstraint);
    void ParkBody(BodyProxy& b, bool destroying);

    // Recomputes a body's compound (centre of mass, part poses, mass) from its parts' transforms.
    void RebuildBody(BodyProxy& b);

    bool TryBuildJoint(JointProxy& jp);
    void Resolve();

    // ---- transform mirroring (physics_step.cpp) ----

    void OnColliderMoved(ColliderProxy& p);
    void OnBodyMoved(BodyProxy& b);
    void Sync();
    uint32_t syncedGlobal = ~0u;
    size_t syncedWatches = 0, syncedBodies = 0;

    // Settings game code may have changed on the components since the last step.
    void PollSettings();

    // Dynamic bodies' poses back to their transforms, parents first.
    void WriteBack();

    // Kinematic bodies with solid parts are kept awake so Bullet derives their velocity from
    // their motion; one that has not moved for kKinematicRestSteps steps (a settled corpse, a
    // weapon on the ground, a door at rest) is put to sleep instead: Bullet then stops
    // refreshing its box, the broadphase files it with the scenery that does not move, and the
    // bodies lying on it may sleep too. It wakes in the step its transform moves, before Bullet
    // derives the velocity of that move (from the pose it was left at, so the figure is right).
    static constexpr uint32_t kKinematicRestSteps = 2;
    void RestKinematics();

    // ---- triggers (physics_step.cpp) ----

    void CollectTriggerPairs();
    void Notify(Collider& self, Collider& other);
    void UpdateTriggers();
    void Step(float dt);

    // ---- removal (physics_bodies.cpp) ----

    void AddWatch(ColliderProxy& p);
    void RemoveWatch(ColliderProxy& p);

    template <class P>
    static void RemoveFromAll(std::vector<P*>& v, P* p) {
        const uint32_t i = p->allIndex;
        v[i] = v.back();
        v[i]->allIndex = i;
        v.pop_back();
        p->allIndex = kNoIndex;
    }

    void DestroyCollider(ColliderProxy* p);
    void DestroyBody(BodyProxy* b);
    void DestroyJoint(JointProxy* jp);
    ~Impl();
};

}  // namespace eng
