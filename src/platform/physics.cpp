// PhysicsWorld over Bullet: registration, transform mirroring, stepping, trigger pairs, rigid
// body and joint state, and the scene queries. Component reflection and the Physics::
// shortcuts are in physics_components.cpp (no Bullet there).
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
#include "platform/physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/log.h"
#include "platform/time.h"

namespace eng {

namespace {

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

// Unity-style linear drag d (speed lost per second ~ e^-d) as Bullet's per-second damping.
inline float DampingOf(float drag) { return drag <= 0.0f ? 0.0f : std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); }

float FixedStep() { return Time::fixedDeltaTime > 0.0f ? Time::fixedDeltaTime : 0.02f; }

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

ShapeParams ReadParams(const Collider& c) {
    ShapeParams s;
    s.center = c.center;
    s.trigger = c.isTrigger;
    s.layer = c.gameObject()->layer;
    switch (c.kind()) {
        case Collider::Kind::Box: s.dims = static_cast<const BoxCollider&>(c).size; break;
        case Collider::Kind::Sphere: s.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0}; break;
        case Collider::Kind::Capsule: {
            const auto& cc = static_cast<const CapsuleCollider&>(c);
            s.dims = {cc.radius, cc.height, 0};
            s.dir = std::clamp(cc.direction, 0, 2);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& mc = static_cast<const MeshCollider&>(c);
            s.convex = mc.convex;
            s.meshRev = mc.meshRevision();
            break;
        }
    }
    return s;
}

inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

}  // namespace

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

namespace {

// Narrowphase policy: trigger pairs are always tested (static triggers watch static and
// kinematic colliders too); other pairs only while one side is awake.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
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

PairView Describe(const btCollisionObject* o) {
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

float Volume(const ColliderProxy& p) {
    const btCollisionShape* s = p.shape.get();
    switch (p.type) {
        case ShapeType::Box: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return 8.0f * h.x() * h.y() * h.z();
        }
        case ShapeType::Sphere: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            return 4.18879f * r * r * r;
        }
        case ShapeType::Capsule: {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            float r = c->getRadius(), h = 2.0f * c->getHalfHeight();
            return kPi * r * r * h + 4.18879f * r * r * r;
        }
        default: {
            btVector3 mn, mx;
            s->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 d = mx - mn;
            return std::max(d.x() * d.y() * d.z(), 1e-6f);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

constexpr int kSolverIterations = 4;

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w), dispatcher(&config), dyn(&dispatcher, &broadphase, &solver, &config) {
        dyn.setGravity(btVector3(0, -9.81f, 0));
        dyn.setForceUpdateAllAabbs(false);
        // Debris, casings and fallen bodies need plausible motion, not engineering accuracy:
        // fewer solver passes keep a level full of them cheap.
        dyn.getSolverInfo().m_numIterations = kSolverIterations;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Moving bodies find their new pairs in one tree-against-tree pass per step instead of one
        // search per moved body (a falling ragdoll moves eleven at once).
        broadphase.m_deferedcollide = true;
        watches.reserve(512);
        all.reserve(512);
        bodies.reserve(64);
        dormant.reserve(64);
        pendingColliders.reserve(256);
        pendingBodies.reserve(32);
        prevPairs.reserve(128);
        curPairs.reserve(128);
        entered.reserve(64);
        scratchColliders.reserve(64);
        layerRevision = Layers::revision();
    }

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

    // ---- small helpers ----

    static btTransform BodyFrame(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

    static btQuaternion AxisRotation(const ColliderProxy& p) {
        // Bullet capsules run along y; turn them onto x or z.
        if (p.type != ShapeType::Capsule || p.params.dir == 1) return btQuaternion::getIdentity();
        if (p.params.dir == 0) return btQuaternion(btVector3(0, 0, 1), -kPi * 0.5f);
        return btQuaternion(btVector3(1, 0, 0), kPi * 0.5f);
    }

    // World pose of a collider's shape frame, from its transform.
    static btTransform ShapeWorld(const ColliderProxy& p) {
        const Transform* t = p.t;
        Vector3 pos = t->TransformPoint(p.params.center);
        btQuaternion rot = ToBt(t->rotation()) * AxisRotation(p);
        return btTransform(rot, ToBt(pos));
    }

    btTransform PartWorld(const ColliderProxy& p) const {
        if (p.child >= 0 && p.owner) return p.owner->body->getWorldTransform() * p.owner->compound->getChildTransform(p.child);
        if (p.object) return p.object->getWorldTransform();
        return ShapeWorld(p);
    }

    // The collider a contact or ray refers to: the object itself, or a part of a body.
    static ColliderProxy* PartOf(const btCollisionObject* o, int index) {
        if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
        if (o->getUserIndex() == kTagBody) {
            auto* b = static_cast<BodyProxy*>(o->getUserPointer());
            if (index >= 0 && index < static_cast<int>(b->children.size())) return b->children[static_cast<size_t>(index)];
            if (b->children.size() == 1) return b->children[0];
        }
        return nullptr;
    }

    void RefreshPairs(btCollisionObject* obj) {
        btBroadphaseProxy* self = obj->getBroadphaseHandle();
        if (!self) return;
        struct Adder final : btBroadphaseAabbCallback {
            btOverlappingPairCache* cache;
            btBroadphaseProxy* self;
            bool process(const btBroadphaseProxy* p) override {
                if (p != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(p));
                return true;
            }
        } adder;
        adder.cache = broadphase.getOverlappingPairCache();
        adder.self = self;
        broadphase.aabbTest(self->m_aabbMin, self->m_aabbMax, adder);
    }

    // Wakes bodies resting on an object that is about to leave, so they do not hang in the air.
    void WakeTouching(btCollisionObject* obj) {
        btBroadphaseProxy* h = obj->getBroadphaseHandle();
        if (!h) return;
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pr = pairs[i];
            btBroadphaseProxy* other = pr.m_pProxy0 == h ? pr.m_pProxy1 : (pr.m_pProxy1 == h ? pr.m_pProxy0 : nullptr);
            if (!other) continue;
            auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
            if (o->getUserIndex() == kTagBody && !static_cast<BodyProxy*>(o->getUserPointer())->kinematic) o->activate(true);
        }
    }

    float RayLength(const Vector3& origin, float maxDistance);

    void DropPairs(btCollisionObject* obj) {
        if (btBroadphaseProxy* h = obj->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(h, &dispatcher);
    }

    void RemoveTriggerPairsOf(uint64_t id) {
        std::erase_if(prevPairs, [id](const TriggerPair& p) { return p.a == id || p.b == id; });
    }

    // ---- shapes ----

    ShapeType WantedType(const ColliderProxy& p, bool bodyPart) const {
        switch (p.c->kind()) {
            case Collider::Kind::Box: return ShapeType::Box;
            case Collider::Kind::Sphere: return ShapeType::Sphere;
            case Collider::Kind::Capsule: return ShapeType::Capsule;
            case Collider::Kind::Mesh: {
                const auto* mc = static_cast<const MeshCollider*>(p.c);
                if (mc->points.empty()) return ShapeType::Empty;
                if (mc->convex || bodyPart) return ShapeType::Hull;
                return mc->indices.size() >= 3 ? ShapeType::TriMesh : ShapeType::Empty;
            }
        }
        return ShapeType::Empty;
    }

    // Builds the collider's shape for its params and scale. Primitive shapes are rebuilt in
    // place (same address, nothing allocated); returns false when the shape object changed.
    bool BuildShape(ColliderProxy& p, bool bodyPart) {
        const ShapeType want = WantedType(p, bodyPart);
        const bool inPlace = p.shape && p.type == want &&
                             (want == ShapeType::Box || want == ShapeType::Sphere || want == ShapeType::Capsule);
        const Vector3 s = Abs(p.scale);
        const Vector3& d = p.params.dims;
        if (want == ShapeType::Box) {
            btVector3 half(std::max(std::fabs(d.x * s.x) * 0.5f, kMinDim), std::max(std::fabs(d.y * s.y) * 0.5f, kMinDim),
                           std::max(std::fabs(d.z * s.z) * 0.5f, kMinDim));
            const float margin = std::min(0.04f, 0.2f * half[half.minAxis()]);
            btBoxShape* box;
            if (inPlace) {
                auto* old = static_cast<btBoxShape*>(p.shape.get());
                old->~btBoxShape();
                box = new (old) btBoxShape(half);
            } else {
                box = new btBoxShape(half);
                p.shape.reset(box);
            }
            box->setMargin(margin);
        } else if (want == ShapeType::Sphere) {
            float r = std::max(std::fabs(d.x) * std::max({s.x, s.y, s.z}), kMinDim);
            if (inPlace) {
                auto* old = static_cast<btSphereShape*>(p.shape.get());
                old->~btSphereShape();
                new (old) btSphereShape(r);
            } else {
                p.shape.reset(new btSphereShape(r));
            }
        } else if (want == ShapeType::Capsule) {
            const int dir = p.params.dir;
            const float along = s[dir];
            const float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
            float r = std::max(std::fabs(d.x) * across, kMinDim);
            float cyl = std::max(std::fabs(d.y) * along - 2.0f * r, 0.0f);
            if (inPlace) {
                auto* old = static_cast<btCapsuleShape*>(p.shape.get());
                old->~btCapsuleShape();
                new (old) btCapsuleShape(r, cyl);
            } else {
                p.shape.reset(new btCapsuleShape(r, cyl));
            }
        } else if (want == ShapeType::Hull) {
            const auto* mc = static_cast<const MeshCollider*>(p.c);
            auto* hull = new btConvexHullShape();
            for (const Vector3& v : mc->points) hull->addPoint(ToBt(v), false);
            hull->recalcLocalAabb();
            hull->setLocalScaling(ToBt(s));
            hull->setMargin(0.005f);
            p.shape.reset(hull);
            p.meshArray.reset();
        } else if (want == ShapeType::TriMesh) {
            const auto* mc = static_cast<const MeshCollider*>(p.c);
            p.shape.reset();
            p.meshArray.reset();
            p.meshVerts.clear();
            p.meshIdx.clear();
            for (const Vector3& v : mc->points) {
                p.meshVerts.push_back(v.x);
                p.meshVerts.push_back(v.y);
                p.meshVerts.push_back(v.z);
            }
            const int n = static_cast<int>(mc->points.size());
            for (size_t i = 0; i + 2 < mc->indices.size(); i += 3) {
                int a = mc->indices[i], b = mc->indices[i + 1], c = mc->indices[i + 2];
                if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                p.meshIdx.insert(p.meshIdx.end(), {a, b, c});
            }
            if (p.meshIdx.empty()) {
                p.shape.reset(new btEmptyShape());
                p.type = ShapeType::Empty;
                return false;
            }
            p.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(p.meshIdx.size() / 3), p.meshIdx.data(), static_cast<int>(3 * sizeof(int)), n,
                p.meshVerts.data(), static_cast<int>(3 * sizeof(btScalar)));
            auto* tri = new btBvhTriangleMeshShape(p.meshArray.get(), true);
            tri->setLocalScaling(ToBt(s));
            p.shape.reset(tri);
        } else {
            p.shape.reset(new btEmptyShape());
        }
        p.type = want;
        return inPlace;
    }

    // ---- placement ----

    BodyProxy* FindOwner(const Collider* c) const {
        for (const Transform* t = c->transform(); t; t = t->parent()) {
            if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->proxy_ && rb->proxy_->active)
                return rb->proxy_;
        }
        return nullptr;
    }

    void QueueCollider(ColliderProxy* p) {
        if (!p->pending) {
            p->pending = true;
            pendingColliders.push_back(p);
        }
        resolveNeeded = true;
    }

    void PlaceCollider(ColliderProxy& p) {
        if (!p.active || p.placed) return;
        const ShapeParams np = ReadParams(*p.c);
        const Vector3 ns = p.t->lossyScale();
        p.owner = FindOwner(p.c);
        const bool bodyPart = p.owner && !np.trigger;
        // Re-enabling a parked collider reuses its shape unless something it depends on changed.
        const bool rebuild = !p.shape || p.type != WantedType(p, bodyPart) || !(np == p.params) || ns != p.scale;
        p.params = np;
        p.scale = ns;
        if (rebuild) BuildShape(p, bodyPart);
        if (bodyPart) {
            BodyProxy& b = *p.owner;
            b.compound->addChildShape(btTransform::getIdentity(), p.shape.get());
            p.child = static_cast<int>(b.children.size());
            b.children.push_back(&p);
            MarkShapeDirty(b);
            p.placed = true;
        } else {
            if (!p.object) {
                p.object = std::make_unique<btCollisionObject>();
                p.object->setUserPointer(&p);
                p.object->setUserIndex(kTagCollider);
                p.object->setFriction(kFriction);
            }
            btCollisionObject* o = p.object.get();
            if (o->getCollisionShape() != p.shape.get()) {
                if (p.inWorld) DropPairs(o);
                o->setCollisionShape(p.shape.get());
            }
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (p.params.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            o->setWorldTransform(ShapeWorld(p));
            p.placed = true;  // before the pair search below, which asks the filter
            if (!p.inWorld) {
                dyn.addCollisionObject(o);
                o->setActivationState(ISLAND_SLEEPING);
                p.inWorld = true;
            } else {
                dyn.updateSingleAabb(o);
                RefreshPairs(o);
            }
            if (p.owner) p.owner->triggers.push_back(&p);
        }
        if (p.watch != kNoIndex) watches[p.watch].stamp = p.t->changeStamp();
    }

    void RemoveChild(BodyProxy& b, ColliderProxy& p) {
        const int i = p.child;
        b.compound->removeChildShapeByIndex(i);  // moves the last child into i
        b.children[static_cast<size_t>(i)] = b.children.back();
        b.children.pop_back();
        if (i < static_cast<int>(b.children.size())) b.children[static_cast<size_t>(i)]->child = i;
        p.child = -1;
        MarkShapeDirty(b);
        resolveNeeded = true;
    }

    void UnplaceCollider(ColliderProxy& p) {
        if (!p.placed) return;
        if (p.child >= 0 && p.owner) {
            RemoveChild(*p.owner, p);
        } else if (p.object && p.inWorld) {
            if (!p.params.trigger) WakeTouching(p.object.get());
            DropPairs(p.object.get());
            if (p.owner) std::erase(p.owner->triggers, &p);
        }
        p.owner = nullptr;
        p.placed = false;
    }

    // Colliders in a body's subtree whose owner differs from what they would pick now.
    void ReassignSubtree(Transform* root) {
        scratchColliders.clear();
        root->gameObject()->GetComponentsInChildren<Collider>(scratchColliders, true);
        for (Collider* c : scratchColliders) {
            ColliderProxy* p = c->proxy_;
            if (!p || !p->active) continue;
            if (p->placed && FindOwner(c) == p->owner) continue;
            UnplaceCollider(*p);
            QueueCollider(p);
        }
        scratchColliders.clear();
    }

    static int Depth(const Transform* t) {
        int d = 0;
        for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
        return d;
    }

    void ApplyMass(BodyProxy& b) {
        btRigidBody* body = b.body.get();
        const int keepFlags = body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kinematic) {
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags(keepFlags | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            float m = std::max(b.mass, 1e-7f);
            btVector3 inertia(0.1f * m, 0.1f * m, 0.1f * m);
            if (!b.children.empty()) b.compound->calculateLocalInertia(m, inertia);
            body->setMassProps(m, inertia);
            body->setCollisionFlags(keepFlags);  // setMassProps marks massless bodies static
            body->setGravity(b.useGravity ? gravity : btVector3(0, 0, 0));
        }
        body->updateInertiaTensor();
    }

    // Kinematic bodies stay awake so Bullet derives their velocity from their motion, except
    // while they have no solid part (a body that only carries triggers costs nothing then).
    static void Activate(BodyProxy& b) {
        btRigidBody* body = b.body.get();
        if (!b.placed) body->forceActivationState(DISABLE_SIMULATION);
        else if (!b.kinematic) {
            if (body->getActivationState() == DISABLE_DEACTIVATION || body->getActivationState() == DISABLE_SIMULATION)
                body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        } else body->forceActivationState(b.children.empty() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    }

    // Copies Rigidbody settings that changed into Bullet.
    void ApplyBodyParams(BodyProxy& b, bool force) {
        const Rigidbody& rb = *b.rb;
        btRigidBody* body = b.body.get();
        bool refilter = false;
        bool massChanged = force || rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity;
        if (force || rb.isKinematic != b.kinematic) {
            b.kinematic = rb.isKinematic;
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            refilter = !force;
        }
        if (massChanged) {
            b.mass = rb.mass;
            b.useGravity = rb.useGravity;
            ApplyMass(b);
            if (b.placed) Activate(b);
            body->setDeactivationTime(0);
        }
        if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            body->setDamping(DampingOf(rb.drag), DampingOf(rb.angularDrag));
        }
        if (force || rb.constraints != b.constraints) {
            b.constraints = rb.constraints;
            const int c = rb.constraints;
            body->setLinearFactor(btVector3(c & kFreezePositionX ? 0.f : 1.f, c & kFreezePositionY ? 0.f : 1.f,
                                            c & kFreezePositionZ ? 0.f : 1.f));
            body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0.f : 1.f, c & kFreezeRotationY ? 0.f : 1.f,
                                             c & kFreezeRotationZ ? 0.f : 1.f));
        }
        if (refilter && b.placed) {
            UpdateMembership(b);
            for (JointProxy* jp : b.joints)
                if (BodyProxy* other = OtherSide(*jp, b); other && other->placed) UpdateMembership(*other);
            DropPairs(body);
            RefreshPairs(body);
        }
    }

    // A kinematic body without solid parts touches nothing: it is kept out of Bullet (no
    // broadphase proxy, no solver entry, its joints out of the solver) until it gains a part, turns
    // dynamic or is jointed to a dynamic body. This is what the animated bones of a living
    // ragdoll are, dozens per enemy, so leaving them out keeps rays, pair search and the solver
    // at the size of what can really be hit.
    static bool Dormant(const BodyProxy& b) {
        if (!b.kinematic || !b.children.empty()) return false;
        for (const JointProxy* jp : b.joints)
            if (const BodyProxy* other = OtherSide(*jp, b); other && !other->kinematic) return false;
        return true;
    }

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
    void UpdateMembership(BodyProxy& b) {
        const bool want = !Dormant(b);
        if (want == b.inWorld) return;
        const bool wasListed = b.listed;
        Unlist(b);
        ++membershipChanges;
        btRigidBody* body = b.body.get();
        if (want) {
            const btTransform wt = BodyFrame(b.t) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
            body->setWorldTransform(wt);
            body->setInterpolationWorldTransform(wt);
            b.stamp = b.t->changeStamp();
            dyn.addRigidBody(body);
            b.inWorld = true;
            for (JointProxy* jp : b.joints) UpdateJointMembership(*jp);
        } else {
            b.inWorld = false;
            for (JointProxy* jp : b.joints) UpdateJointMembership(*jp);
            WakeTouching(body);
            dyn.removeRigidBody(body);
        }
        if (wasListed) List(b);
    }

    void MarkShapeDirty(BodyProxy& b) {
        b.shapeDirty = true;
        if (!b.inWorld) dormantShapeDirty = true;
    }

    void List(BodyProxy& b) {
        if (b.listed) return;
        b.listed = true;
        if (b.inWorld) {
            auto at = std::upper_bound(bodies.begin(), bodies.end(), b.depth,
                                       [](int d, const BodyProxy* o) { return d < o->depth; });
            bodies.insert(at, &b);
            return;
        }
        dormant.push_back(&b);
        // Room for every dormant body to come back without growing the list mid-level (a
        // ragdoll switching on at a kill).
        if (bodies.capacity() < bodies.size() + dormant.size()) bodies.reserve(2 * (bodies.size() + dormant.size()));
        if (b.shapeDirty) dormantShapeDirty = true;
    }

    void Unlist(BodyProxy& b) {
        if (!b.listed) return;
        b.listed = false;
        if (b.inWorld) {
            std::erase(bodies, &b);
            return;
        }
        auto it = std::find(dormant.begin(), dormant.end(), &b);
        if (it == dormant.end()) return;
        *it = dormant.back();
        dormant.pop_back();
    }

    // A joint is solved only while every body it links is in Bullet.
    void UpdateJointMembership(JointProxy& jp) {
        if (!jp.constraint || !jp.a) return;
        const bool want = jp.a->inWorld && (!jp.b || jp.b->inWorld);
        if (want == jp.inWorld) return;
        if (want) dyn.addConstraint(jp.constraint.get(), !jp.j->enableCollision);
        else dyn.removeConstraint(jp.constraint.get());
        jp.inWorld = want;
        if (want) jp.a->body->activate(true);
    }

    void CreateBody(BodyProxy& b) {
        b.compound = std::make_unique<btCompoundShape>(false);
        b.empty = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, b.empty.get(), btVector3(1, 1, 1));
        ci.m_friction = kFriction;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kTagBody);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setSleepingThresholds(0.8f, 1.0f);  // settle within a second, as players expect of debris
    }

    void PlaceBody(BodyProxy& b) {
        if (!b.active || b.placed) return;
        const bool fresh = !b.body;
        if (fresh) CreateBody(b);
        Transform* t = b.t;
        b.com = Vector3::zero();
        btTransform wt = BodyFrame(t);
        b.body->setWorldTransform(wt);
        b.body->setInterpolationWorldTransform(wt);
        b.stamp = t->changeStamp();
        b.depth = Depth(t);
        b.placed = true;
        ApplyBodyParams(b, true);
        Activate(b);
        if (!b.kinematic) {
            b.body->setLinearVelocity(ToBt(b.rb->pendingVelocity_));
            b.body->setAngularVelocity(ToBt(b.rb->pendingAngular_));
        }
        b.rb->pendingVelocity_ = b.rb->pendingAngular_ = Vector3::zero();
        UpdateMembership(b);
        List(b);
        MarkShapeDirty(b);
        ReassignSubtree(t);
        // Triggers and static colliders that were not under this body keep their place.
    }

    void UnbuildJoint(JointProxy& jp, bool deleteConstraint) {
        if (jp.inWorld) {
            dyn.removeConstraint(jp.constraint.get());
            jp.inWorld = false;
            // A body held at rest by the joint must notice that it is free.
            if (jp.a && jp.a->placed) jp.a->body->activate(true);
            if (jp.b && jp.b->placed) jp.b->body->activate(true);
        }
        if (jp.a) std::erase(jp.a->joints, &jp);
        if (jp.b) std::erase(jp.b->joints, &jp);
        if (deleteConstraint) {
            jp.constraint.reset();
            jp.a = jp.b = nullptr;
        }
        if (jp.active && !jp.pending) {
            jp.pending = true;
            pendingJoints.push_back(&jp);
            resolveNeeded = true;
        }
    }

    void ParkBody(BodyProxy& b, bool destroying) {
        if (!b.placed) return;
        while (!b.joints.empty()) UnbuildJoint(*b.joints.back(), destroying);
        while (!b.children.empty()) {
            ColliderProxy* p = b.children.back();
            UnplaceCollider(*p);
            if (p->active) QueueCollider(p);
        }
        while (!b.triggers.empty()) {
            ColliderProxy* p = b.triggers.back();
            UnplaceCollider(*p);
            if (p->active) QueueCollider(p);
        }
        b.placed = false;
        Unlist(b);
        btRigidBody* body = b.body.get();
        DropPairs(body);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        Activate(b);
        if (body->getCollisionShape() != b.empty.get()) body->setCollisionShape(b.empty.get());
        b.layerBits = b.collideBits = 0;
        resolveNeeded = true;
    }

    // Recomputes a body's compound (centre of mass, part poses, mass) from its parts' transforms.
    void RebuildBody(BodyProxy& b) {
        b.shapeDirty = false;
        Transform* t = b.t;
        const btTransform frame = BodyFrame(t);
        const btTransform inv = frame.inverse();
        btVector3 com(0, 0, 0);
        float total = 0;
        uint32_t layers = 0, collides = 0;
        for (ColliderProxy* p : b.children) {
            p->childRel = inv * ShapeWorld(*p);
            float w = std::max(Volume(*p), 1e-9f);
            com += p->childRel.getOrigin() * w;
            total += w;
            layers |= LayerBit(p->params.layer);
            collides |= Layers::CollisionMask(p->params.layer);
        }
        if (total > 0) com /= total;
        const Vector3 oldCom = b.com;
        b.com = ToV(com);
        for (size_t i = 0; i < b.children.size(); ++i) {
            btTransform rel = b.children[i]->childRel;
            rel.setOrigin(rel.getOrigin() - com);
            b.compound->updateChildTransform(static_cast<int>(i), rel, false);
        }
        b.compound->recalculateLocalAabb();
        btCollisionShape* want = b.children.empty() ? static_cast<btCollisionShape*>(b.empty.get()) : b.compound.get();
        // A body made of one primitive on its own transform (a ragdoll bone, a crate) collides
        // through that shape directly: its centre of mass is the shape's centre, so the compound
        // would only wrap it at an identity offset, and every contact would pay for the wrapper.
        // (The compound still gives the inertia, and primitives are rebuilt in place.)
        if (b.children.size() == 1) {
            const ColliderProxy& only = *b.children[0];
            const bool primitive =
                only.type == ShapeType::Box || only.type == ShapeType::Sphere || only.type == ShapeType::Capsule;
            const bool unturned = std::fabs(std::fabs(only.childRel.getRotation().w()) - 1.0f) < 1e-6f;
            if (only.t == t && primitive && unturned) want = only.shape.get();
        }
        btRigidBody* body = b.body.get();
        DropPairs(body);
        if (body->getCollisionShape() != want) body->setCollisionShape(want);
        b.layerBits = layers;
        b.collideBits = collides;
        ApplyMass(b);
        btTransform wt = frame * btTransform(btQuaternion::getIdentity(), com);
        body->setWorldTransform(wt);
        body->setInterpolationWorldTransform(wt);
        b.stamp = t->changeStamp();
        // Joints keep their anchors fixed in the body frame when the centre of mass moves.
        if (oldCom != b.com) {
            const btTransform shift(btQuaternion::getIdentity(), ToBt(oldCom - b.com));
            for (JointProxy* jp : b.joints) {
                btConeTwistConstraint* c = jp->constraint.get();
                btTransform fa = c->getAFrame(), fb = c->getBFrame();
                if (jp->a == &b) fa = shift * fa;
                if (jp->b == &b) fb = shift * fb;
                c->setFrames(fa, fb);
            }
        }
        Activate(b);
        UpdateMembership(b);
        if (b.inWorld) dyn.updateSingleAabb(body);
        RefreshPairs(body);
    }

    bool TryBuildJoint(JointProxy& jp) {
        CharacterJoint* j = jp.j;
        Rigidbody* own = j->gameObject()->GetComponent<Rigidbody>();
        BodyProxy* a = own ? own->proxy_ : nullptr;
        if (!a || !a->placed) return false;
        Rigidbody* other = j->connectedBody.get();
        BodyProxy* b = nullptr;
        if (other) {
            b = other->proxy_;
            if (!b || !b->placed) return false;
            if (b == a) {
                Log::Once("CharacterJoint: connectedBody is the joint's own Rigidbody; the joint does nothing");
                return true;
            }
        }
        if (jp.constraint && (jp.a != a || jp.b != b)) jp.constraint.reset();
        if (!jp.constraint) {
            const Transform* t = j->transform();
            Vector3 anchorW = t->TransformPoint(j->anchor);
            Vector3 ax = t->TransformDirection(j->axis).normalized();
            if (ax.sqrMagnitude() < 0.5f) ax = t->right();
            Vector3 sw = t->TransformDirection(j->swingAxis);
            sw = (sw - ax * Vector3::Dot(sw, ax)).normalized();
            if (sw.sqrMagnitude() < 0.5f) {
                Vector3 any = std::fabs(ax.y) < 0.9f ? Vector3::up() : Vector3::right();
                sw = (any - ax * Vector3::Dot(any, ax)).normalized();
            }
            Vector3 z = Vector3::Cross(ax, sw);
            btMatrix3x3 basis(ax.x, sw.x, z.x, ax.y, sw.y, z.y, ax.z, sw.z, z.z);
            const float lo = std::min(j->lowTwistLimit, j->highTwistLimit), hi = std::max(j->lowTwistLimit, j->highTwistLimit);
            const float mid = 0.5f * (lo + hi) * kDeg2Rad, span = 0.5f * (hi - lo) * kDeg2Rad;
            const btTransform w(basis, ToBt(anchorW));
            // An asymmetric twist range becomes a symmetric one about a turned rest frame.
            const btTransform wa = w * btTransform(btQuaternion(btVector3(1, 0, 0), -mid));
            btRigidBody& ra = *a->body;
            btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
            btTransform fa = ra.getWorldTransform().inverse() * wa;
            btTransform fb = rb.getWorldTransform().inverse() * w;
            jp.constraint = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
            auto limit = [](float deg) { return std::clamp(std::fabs(deg), 0.0f, 180.0f) * kDeg2Rad; };
            jp.constraint->setLimit(limit(j->swing2Limit), limit(j->swing1Limit), std::min(span, kPi));
            jp.a = a;
            jp.b = b;
        }
        a->joints.push_back(&jp);
        if (b) b->joints.push_back(&jp);
        // A dynamic body on one side keeps the other in Bullet as its anchor.
        UpdateMembership(*a);
        if (b) UpdateMembership(*b);
        UpdateJointMembership(jp);
        a->body->activate(true);
        return true;
    }

    void Resolve() {
        resolveNeeded = false;
        for (size_t i = 0; i < pendingBodies.size(); ++i) {
            BodyProxy* b = pendingBodies[i];
            b->pending = false;
            PlaceBody(*b);
        }
        pendingBodies.clear();
        for (size_t i = 0; i < pendingColliders.size(); ++i) {
            ColliderProxy* p = pendingColliders[i];
            p->pending = false;
            PlaceCollider(*p);
        }
        pendingColliders.clear();
        // A rebuild may move a body between the lists (see UpdateMembership).
        UntilMembershipSettles([&] {
            for (size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i]->shapeDirty) RebuildBody(*bodies[i]);
            if (dormantShapeDirty) {
                dormantShapeDirty = false;
                for (size_t i = dormant.size(); i-- > 0;)
                    if (i < dormant.size() && dormant[i]->shapeDirty) RebuildBody(*dormant[i]);
            }
        });
        size_t keep = 0;
        for (size_t i = 0; i < pendingJoints.size(); ++i) {
            JointProxy* jp = pendingJoints[i];
            if (!jp->active) {
                jp->pending = false;
                continue;
            }
            if (TryBuildJoint(*jp)) jp->pending = false;
            else pendingJoints[keep++] = jp;
        }
        pendingJoints.resize(keep);
        resolveNeeded = false;
    }

    // ---- transform mirroring ----

    void OnColliderMoved(ColliderProxy& p) {
        if (!p.placed) return;
        const Vector3 s = p.t->lossyScale();
        if (s != p.scale) {
            p.scale = s;
            if (p.type == ShapeType::Hull || p.type == ShapeType::TriMesh) {
                p.shape->setLocalScaling(ToBt(Abs(s)));
            } else if (p.type == ShapeType::Box || p.type == ShapeType::Sphere || p.type == ShapeType::Capsule) {
                BuildShape(p, p.child >= 0);  // rebuilt in place
            }
            if (p.child >= 0) {
                p.owner->shapeDirty = true;
                resolveNeeded = true;
                return;
            }
        }
        if (p.child >= 0) {
            BodyProxy& b = *p.owner;
            if (p.t == b.t) return;  // fixed offset from the body frame
            btTransform rel = BodyFrame(b.t).inverse() * ShapeWorld(p);
            const btTransform& cur = p.childRel;
            if ((rel.getOrigin() - cur.getOrigin()).length2() < 1e-10f &&
                std::fabs(std::fabs(rel.getRotation().dot(cur.getRotation())) - 1.0f) < 1e-7f)
                return;
            p.childRel = rel;
            rel.setOrigin(rel.getOrigin() - ToBt(b.com));
            b.compound->updateChildTransform(p.child, rel, true);
            dyn.updateSingleAabb(b.body.get());
        } else if (p.object) {
            p.object->setWorldTransform(ShapeWorld(p));
            dyn.updateSingleAabb(p.object.get());
        }
    }

    void OnBodyMoved(BodyProxy& b) {
        Transform* t = b.t;
        b.stamp = t->changeStamp();
        btTransform wt = BodyFrame(t) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
        btRigidBody* body = b.body.get();
        body->setWorldTransform(wt);
        if (!b.kinematic) {
            body->setInterpolationWorldTransform(wt);
            body->activate(true);
        }
        if (!b.children.empty()) dyn.updateSingleAabb(body);
    }

    void Sync() {
        // Nothing in the whole process moved and nothing joined since the last scan: Bullet
        // already holds every pose.
        const uint32_t global = Transform::globalChangeCount();
        if (!resolveNeeded && global == syncedGlobal && watches.size() == syncedWatches &&
            bodies.size() == syncedBodies)
            return;
        if (resolveNeeded) Resolve();
        for (Watch& w : watches) {
            const uint32_t s = w.t->changeStamp();
            if (s == w.stamp) continue;
            w.stamp = s;
            OnColliderMoved(*w.p);
        }
        // Dormant bodies are not on this list: their pose is pushed when they come back.
        for (BodyProxy* b : bodies)
            if (b->t->changeStamp() != b->stamp) OnBodyMoved(*b);
        if (resolveNeeded) Resolve();
        syncedGlobal = Transform::globalChangeCount();
        syncedWatches = watches.size();
        syncedBodies = bodies.size();
    }
    uint32_t syncedGlobal = ~0u;
    size_t syncedWatches = 0, syncedBodies = 0;

    // Settings game code may have changed on the components since the last step.
    void PollSettings() {
        if (Layers::revision() != layerRevision) {
            layerRevision = Layers::revision();
            for (ColliderProxy* p : all)
                if (p->placed && p->object) {
                    DropPairs(p->object.get());
                    RefreshPairs(p->object.get());
                }
            for (BodyProxy* b : bodies) MarkShapeDirty(*b);
            for (BodyProxy* b : dormant) MarkShapeDirty(*b);
            if (!bodies.empty() || !dormant.empty()) resolveNeeded = true;
        }
        for (Watch& w : watches) {
            ColliderProxy& p = *w.p;
            if (!p.placed) continue;
            ShapeParams np = ReadParams(*p.c);
            if (np == p.params) continue;
            const bool sameKind = np.trigger == p.params.trigger && np.layer == p.params.layer &&
                                  np.convex == p.params.convex && np.meshRev == p.params.meshRev;
            if (sameKind && (p.type == ShapeType::Box || p.type == ShapeType::Sphere || p.type == ShapeType::Capsule)) {
                p.params = np;
                BuildShape(p, p.child >= 0);
                if (p.child >= 0) {
                    p.owner->shapeDirty = true;
                    resolveNeeded = true;
                } else {
                    p.object->setWorldTransform(ShapeWorld(p));
                    dyn.updateSingleAabb(p.object.get());
                }
            } else {
                UnplaceCollider(p);
                QueueCollider(&p);
            }
        }
        // A dormant body only leaves its state by turning dynamic (a part comes through the
        // collider's placement); its other settings are taken then. A change of kinematic state
        // may move bodies between the lists.
        UntilMembershipSettles([&] {
            for (size_t i = 0; i < bodies.size(); ++i) ApplyBodyParams(*bodies[i], false);
            for (size_t i = dormant.size(); i-- > 0;)
                if (i < dormant.size() && !dormant[i]->rb->isKinematic) ApplyBodyParams(*dormant[i], false);
        });
    }

    // Dynamic bodies' poses back to their transforms, parents first.
    void WriteBack() {
        for (BodyProxy* b : bodies) {
            if (b->kinematic || !b->body->isActive()) continue;
            const btTransform& wt = b->body->getWorldTransform();
            const btQuaternion r = wt.getRotation();
            const btVector3 pos = wt.getOrigin() - quatRotate(r, ToBt(b->com));
            b->t->SetPositionAndRotation(ToV(pos), ToQ(r));
        }
        for (BodyProxy* b : bodies) {
            if (b->kinematic || !b->body->isActive()) continue;
            b->stamp = b->t->changeStamp();
            for (ColliderProxy* p : b->children)
                if (p->watch != kNoIndex) watches[p->watch].stamp = p->t->changeStamp();
        }
    }

    // ---- triggers ----

    void CollectTriggerPairs() {
        curPairs.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (!Dispatcher::IsTrigger(o0) && !Dispatcher::IsTrigger(o1)) continue;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > 0.0f) continue;
                ColliderProxy* c0 = PartOf(o0, pt.m_index0);
                ColliderProxy* c1 = PartOf(o1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1 || !c0->placed || !c1->placed) continue;
                if (!c0->params.trigger && !c1->params.trigger) continue;
                if (!Layers::Collide(c0->params.layer, c1->params.layer)) continue;
                if (c0->id > c1->id) std::swap(c0, c1);
                curPairs.push_back({c0->id, c1->id, c0->c, c1->c});
            }
        }
        std::sort(curPairs.begin(), curPairs.end());
        curPairs.erase(std::unique(curPairs.begin(), curPairs.end()), curPairs.end());
    }

    void Notify(Collider& self, Collider& other) {
        world.DispatchTriggerEnter(self.gameObject(), other);
        // The body's object hears about its parts' contacts too.
        if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != self.gameObject())
            world.DispatchTriggerEnter(rb->gameObject(), other);
    }

    void UpdateTriggers() {
        CollectTriggerPairs();
        entered.clear();
        size_t j = 0;
        for (const TriggerPair& p : curPairs) {
            while (j < prevPairs.size() && prevPairs[j] < p) ++j;
            if (j < prevPairs.size() && prevPairs[j] == p) continue;
            entered.push_back({Ref<Collider>(p.ca), Ref<Collider>(p.cb)});
        }
        prevPairs.swap(curPairs);
        // Callbacks may disable, destroy or move anything; events stay valid through Refs.
        for (size_t i = 0; i < entered.size(); ++i) {
            Collider* a = entered[i].a.get();
            Collider* b = entered[i].b.get();
            if (!a || !b) continue;
            Notify(*a, *b);
            a = entered[i].a.get();
            b = entered[i].b.get();
            if (a && b) Notify(*b, *a);
        }
        entered.clear();
    }

    void Step(float dt) {
        if (!(dt > 0.0f)) return;
        const float fixed = FixedStep();
        int n = 1;
        float h = dt;
        if (dt > fixed * 1.0001f) {
            n = std::min(PhysicsWorld::kMaxSubSteps, static_cast<int>(std::ceil(dt / fixed - 1e-4f)));
            h = std::min(dt, fixed * PhysicsWorld::kMaxSubSteps) / static_cast<float>(n);
        }
        PollSettings();
        for (int i = 0; i < n; ++i) {
            Sync();
            dyn.stepSimulation(h, 0);
            WriteBack();
            UpdateTriggers();
        }
    }

    // ---- removal ----

    void AddWatch(ColliderProxy& p) {
        p.watch = static_cast<uint32_t>(watches.size());
        watches.push_back({p.t, p.t->changeStamp(), &p});
    }

    void RemoveWatch(ColliderProxy& p) {
        if (p.watch == kNoIndex) return;
        const uint32_t i = p.watch;
        watches[i] = watches.back();
        watches[i].p->watch = i;
        watches.pop_back();
        p.watch = kNoIndex;
    }

    template <class P>
    static void RemoveFromAll(std::vector<P*>& v, P* p) {
        const uint32_t i = p->allIndex;
        v[i] = v.back();
        v[i]->allIndex = i;
        v.pop_back();
        p->allIndex = kNoIndex;
    }

    void DestroyCollider(ColliderProxy* p) {
        if (p->object && p->inWorld) dyn.removeCollisionObject(p->object.get());
        std::erase(pendingColliders, p);
        RemoveFromAll(all, p);
        p->c->proxy_ = nullptr;
        delete p;
    }

    void DestroyBody(BodyProxy* b) {
        ParkBody(*b, true);
        while (!b->joints.empty()) UnbuildJoint(*b->joints.back(), true);
        for (JointProxy* jp : allJoints)
            if (jp->a == b || jp->b == b) {
                UnbuildJoint(*jp, true);
            }
        if (b->body && b->inWorld) dyn.removeRigidBody(b->body.get());
        b->inWorld = false;
        std::erase(pendingBodies, b);
        RemoveFromAll(allBodies, b);
        b->rb->proxy_ = nullptr;
        delete b;
    }

    void DestroyJoint(JointProxy* jp) {
        jp->active = false;
        UnbuildJoint(*jp, true);
        std::erase(pendingJoints, jp);
        jp->pending = false;
        RemoveFromAll(allJoints, jp);
        jp->j->proxy_ = nullptr;
        delete jp;
    }

    ~Impl() {
        while (!allJoints.empty()) DestroyJoint(allJoints.back());
        while (!allBodies.empty()) DestroyBody(allBodies.back());
        for (ColliderProxy* p : all) {
            p->active = false;
            RemoveWatch(*p);
        }
        while (!all.empty()) DestroyCollider(all.back());
    }
};

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

Vector3 PhysicsWorld::gravity() const { return ToV(impl_->gravity); }
void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->gravity = ToBt(g);
    impl_->dyn.setGravity(impl_->gravity);
    for (BodyProxy* b : impl_->bodies)
        if (!b->kinematic) {
            b->body->setGravity(b->useGravity ? impl_->gravity : btVector3(0, 0, 0));
            b->body->activate(true);
        }
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->watches.size()); }
int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (BodyProxy* b : impl_->allBodies) n += b->active ? 1 : 0;
    return n;
}
int PhysicsWorld::triggerPairCount() const { return static_cast<int>(impl_->prevPairs.size()); }

void PhysicsWorld::Add(Collider* c) {
    ColliderProxy* p = c->proxy_;
    if (!p) {
        p = new ColliderProxy();
        p->owner_world = this;
        p->c = c;
        p->t = c->transform();
        p->id = c->instanceId();
        p->allIndex = static_cast<uint32_t>(impl_->all.size());
        impl_->all.push_back(p);
        c->proxy_ = p;
    }
    if (p->active) return;
    p->active = true;
    impl_->AddWatch(*p);
    impl_->QueueCollider(p);
}

void PhysicsWorld::Remove(Collider* c, bool destroying) {
    ColliderProxy* p = c->proxy_;
    if (!p) return;
    if (p->active) {
        p->active = false;
        impl_->RemoveWatch(*p);
        impl_->UnplaceCollider(*p);
        impl_->RemoveTriggerPairsOf(p->id);
    }
    if (destroying) impl_->DestroyCollider(p);
}

void PhysicsWorld::Add(Rigidbody* rb) {
    BodyProxy* b = rb->proxy_;
    if (!b) {
        b = new BodyProxy();
        b->owner_world = this;
        b->rb = rb;
        b->t = rb->transform();
        b->id = rb->instanceId();
        b->allIndex = static_cast<uint32_t>(impl_->allBodies.size());
        impl_->allBodies.push_back(b);
        rb->proxy_ = b;
    }
    if (b->active) return;
    b->active = true;
    if (!b->pending) {
        b->pending = true;
        impl_->pendingBodies.push_back(b);
    }
    impl_->resolveNeeded = true;
}

void PhysicsWorld::Remove(Rigidbody* rb, bool destroying) {
    BodyProxy* b = rb->proxy_;
    if (!b) return;
    if (b->active) {
        b->active = false;
        impl_->ParkBody(*b, destroying);
    }
    if (destroying) impl_->DestroyBody(b);
}

void PhysicsWorld::Add(CharacterJoint* j) {
    JointProxy* jp = j->proxy_;
    if (!jp) {
        jp = new JointProxy();
        jp->owner_world = this;
        jp->j = j;
        jp->allIndex = static_cast<uint32_t>(impl_->allJoints.size());
        impl_->allJoints.push_back(jp);
        j->proxy_ = jp;
    }
    if (jp->active) return;
    jp->active = true;
    if (!jp->pending) {
        jp->pending = true;
        impl_->pendingJoints.push_back(jp);
    }
    impl_->resolveNeeded = true;
}

void PhysicsWorld::Remove(CharacterJoint* j, bool destroying) {
    JointProxy* jp = j->proxy_;
    if (!jp) return;
    if (jp->active) {
        jp->active = false;
        impl_->UnbuildJoint(*jp, false);
    }
    if (destroying) impl_->DestroyJoint(jp);
}

void PhysicsWorld::ApplyImpulse(Rigidbody* rb, const Vector3& impulse, const Vector3* worldPoint) {
    BodyProxy* b = rb->proxy_;
    if (b && b->active && !b->placed) impl_->Sync();
    if (!b || !b->placed) {
        rb->pendingVelocity_ += impulse / std::max(rb->mass, 1e-7f);
        return;
    }
    impl_->ApplyBodyParams(*b, false);
    if (b->kinematic) return;
    btRigidBody* body = b->body.get();
    if (worldPoint) body->applyImpulse(ToBt(impulse), ToBt(*worldPoint) - body->getCenterOfMassPosition());
    else body->applyCentralImpulse(ToBt(impulse));
    body->activate(true);
}

void PhysicsWorld::ApplyTorqueImpulse(Rigidbody* rb, const Vector3& angular, bool velocityChange) {
    BodyProxy* b = rb->proxy_;
    if (b && b->active && !b->placed) impl_->Sync();
    if (!b || !b->placed) {
        if (velocityChange) rb->pendingAngular_ += angular;
        return;
    }
    impl_->ApplyBodyParams(*b, false);
    if (b->kinematic) return;
    btRigidBody* body = b->body.get();
    if (velocityChange) body->setAngularVelocity(body->getAngularVelocity() + ToBt(angular) * body->getAngularFactor());
    else body->applyTorqueImpulse(ToBt(angular));
    body->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Scene queries

namespace {

bool LayerPasses(const ColliderProxy& p, uint32_t mask) {
    const int l = p.c->gameObject()->layer;
    return l >= 0 && l < 32 && ((mask >> l) & 1u);
}

bool QueryableObject(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagCollider) {
        const auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        return p->placed && p->active;
    }
    if (o->getUserIndex() == kTagBody) {
        const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        return b->placed && !b->children.empty();
    }
    return false;
}

// Rays. Boxes, spheres and capsules are intersected exactly here; hulls and triangle meshes go
// through Bullet's single-shape ray test. A ray that starts inside a convex shape ignores it.

// Bullet's ray test against one shape, nearest hit only.
struct OneShapeRay final : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Ray o + d t (unit d) against a sphere at the origin; false when o is inside.
bool RaySphere(const btVector3& o, const btVector3& d, float radius, float& t) {
    const float c = o.length2() - radius * radius;
    if (c <= 0) return false;
    const float b = o.dot(d);
    const float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

// Distance along the ray to the part's surface, and the world normal there.
bool RayPart(const ColliderProxy& p, const btTransform& world, const btVector3& from, const btVector3& to,
             const btVector3& dir, float len, float& t, btVector3& n) {
    const btMatrix3x3& basis = world.getBasis();
    const btVector3 o = world.invXform(from);
    const btVector3 d = dir * basis;  // basis transposed times dir
    const btCollisionShape* s = p.shape.get();
    switch (p.type) {
        case ShapeType::Box: {
            const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) return false;
            float tmin = 0, tmax = len;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(d[i]) < 1e-12f) {
                    if (std::fabs(o[i]) > h[i]) return false;
                    continue;
                }
                const float inv = 1.0f / d[i];
                float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > tmin) {
                    tmin = t0;
                    axis = i;
                }
                tmax = std::min(tmax, t1);
                if (tmin > tmax) return false;
            }
            if (axis < 0) return false;
            btVector3 ln(0, 0, 0);
            ln[axis] = d[axis] > 0 ? -1.0f : 1.0f;
            t = tmin;
            n = basis * ln;
            return true;
        }
        case ShapeType::Sphere: {
            const float r = static_cast<const btSphereShape*>(s)->getRadius();
            if (!RaySphere(o, d, r, t) || t > len) return false;
            n = basis * ((o + d * t) / r);
            return true;
        }
        case ShapeType::Capsule: {
            const auto* cap = static_cast<const btCapsuleShape*>(s);
            const float r = cap->getRadius(), hh = cap->getHalfHeight();
            const btVector3 onAxis(0, std::clamp(o.y(), -hh, hh), 0);
            if ((o - onAxis).length2() <= r * r) return false;
            float best = len + 1;
            btVector3 bestN;
            // The side: an infinite cylinder, kept where the hit lies between the caps.
            const float a = d.x() * d.x() + d.z() * d.z();
            if (a > 1e-12f) {
                const float b = o.x() * d.x() + o.z() * d.z();
                const float c = o.x() * o.x() + o.z() * o.z() - r * r;
                const float disc = b * b - a * c;
                if (disc >= 0) {
                    const float tc = (-b - std::sqrt(disc)) / a;
                    const float y = o.y() + d.y() * tc;
                    if (tc >= 0 && std::fabs(y) <= hh && tc < best) {
                        best = tc;
                        bestN = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
                    }
                }
            }
            for (float cy : {-hh, hh}) {
                const btVector3 oc = o - btVector3(0, cy, 0);
                float ts;
                if (RaySphere(oc, d, r, ts) && ts < best) {
                    best = ts;
                    bestN = (oc + d * ts) / r;
                }
            }
            if (best > len) return false;
            t = best;
            n = basis * bestN;
            return true;
        }
        case ShapeType::Hull:
        case ShapeType::TriMesh: {
            OneShapeRay cb;
            cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
            btCollisionObject* obj = p.object ? p.object.get() : p.owner->body.get();
            btCollisionWorld::rayTestSingle(fromT, toT, obj, s, world, cb);
            if (!cb.hasHit()) return false;
            t = cb.m_closestHitFraction * len;
            n = cb.normal.normalized();
            return true;
        }
        default: return false;
    }
}

// Walks the broadphase along the ray and tests each candidate collider.
struct RayWalk final : btBroadphaseRayCallback {
    btVector3 from, to, dir;
    float len = 0;
    uint32_t mask = kAllLayers;
    std::vector<RaycastHit>* all = nullptr;  // null: nearest hit only
    const ColliderProxy* best = nullptr;
    float bestT = 0;
    btVector3 bestN;

    void Setup(const btVector3& f, const btVector3& unitDir, float length) {
        from = f;
        dir = unitDir;
        len = length;
        to = f + unitDir * length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    void Test(const ColliderProxy& p, const btTransform& world) {
        if (!p.placed || !LayerPasses(p, mask)) return;
        const float limit = all || !best ? len : bestT;
        float t;
        btVector3 n;
        if (!RayPart(p, world, from, to, dir, limit, t, n)) return;
        if (all) {
            RaycastHit h;
            h.collider = p.c;
            h.point = ToV(from + dir * t);
            h.normal = ToV(n);
            h.distance = t;
            all->push_back(h);
        } else if (!best || t < bestT) {
            best = &p;
            bestT = t;
            bestN = n;
        }
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!QueryableObject(o)) return true;
        if (o->getUserIndex() == kTagCollider) {
            Test(*static_cast<const ColliderProxy*>(o->getUserPointer()), o->getWorldTransform());
        } else {
            const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            for (size_t i = 0; i < b->children.size(); ++i)
                Test(*b->children[i], o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)));
        }
        return true;
    }
};

struct TriangleNear final : btTriangleCallback {
    btVector3 p;
    btScalar r2 = 0;
    bool hit = false;
    static btVector3 Closest(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
        // Closest point on triangle abc to p (Voronoi regions).
        btVector3 ab = b - a, ac = c - a, ap = p - a;
        btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
        if (d1 <= 0 && d2 <= 0) return a;
        btVector3 bp = p - b;
        btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
        if (d3 >= 0 && d4 <= d3) return b;
        btScalar vc = d1 * d4 - d3 * d2;
        if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
        btVector3 cp = p - c;
        btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
        if (d6 >= 0 && d5 <= d6) return c;
        btScalar vb = d5 * d2 - d1 * d6;
        if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
        btScalar va = d3 * d6 - d5 * d4;
        if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        btScalar denom = 1 / (va + vb + vc);
        return a + ab * (vb * denom) + ac * (vc * denom);
    }
    void processTriangle(btVector3* tri, int, int) override {
        if (!hit && (Closest(p, tri[0], tri[1], tri[2]) - p).length2() <= r2) hit = true;
    }
};

// Whether the sphere (world centre c, radius r) touches the collider's shape at `world`.
bool SphereTouches(const ColliderProxy& p, const btTransform& world, const btVector3& c, float r) {
    const btVector3 local = world.invXform(c);
    const btCollisionShape* s = p.shape.get();
    switch (p.type) {
        case ShapeType::Box: {
            const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                        std::clamp(local.z(), -h.z(), h.z()));
            return (q - local).length2() <= r * r;
        }
        case ShapeType::Sphere: {
            const float rr = r + static_cast<const btSphereShape*>(s)->getRadius();
            return local.length2() <= rr * rr;
        }
        case ShapeType::Capsule: {
            const auto* cap = static_cast<const btCapsuleShape*>(s);
            const float hh = cap->getHalfHeight();
            btVector3 q(0, std::clamp(local.y(), -hh, hh), 0);
            const float rr = r + cap->getRadius();
            return (q - local).length2() <= rr * rr;
        }
        case ShapeType::Hull: {
            btGjkEpaSolver2::sResults res;
            const btScalar d = btGjkEpaSolver2::SignedDistance(c, 0, static_cast<const btConvexShape*>(s), world, res);
            return d <= r + s->getMargin();
        }
        case ShapeType::TriMesh: {
            TriangleNear near;
            near.p = local;
            near.r2 = r * r;
            const btVector3 e(r, r, r);
            static_cast<const btConcaveShape*>(s)->processAllTriangles(&near, local - e, local + e);
            return near.hit;
        }
        default: return false;
    }
}

struct SphereQuery final : btBroadphaseAabbCallback {
    btVector3 c;
    float r = 0;
    uint32_t mask = kAllLayers;
    std::vector<Collider*>* out = nullptr;  // null: stop at the first touch
    bool found = false;
    const PhysicsWorld::Impl* impl = nullptr;

    bool Test(const ColliderProxy& p, const btTransform& w) {
        if (!LayerPasses(p, mask) || !SphereTouches(p, w, c, r)) return false;
        found = true;
        if (out) out->push_back(p.c);
        return true;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (found && !out) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!QueryableObject(o)) return true;
        if (o->getUserIndex() == kTagCollider) {
            const auto& p = *static_cast<const ColliderProxy*>(o->getUserPointer());
            Test(p, o->getWorldTransform());
        } else {
            const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            for (size_t i = 0; i < b->children.size(); ++i) {
                const btTransform w = o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i));
                if (Test(*b->children[i], w) && !out) return false;
            }
        }
        return !(found && !out);
    }
};

}  // namespace

float PhysicsWorld::Impl::RayLength(const Vector3& origin, float maxDistance) {
    // An endless ray only needs to reach past everything in the world.
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    const float reach = (ToBt(origin) - (mn + mx) * 0.5f).length() + (mx - mn).length() * 0.5f + 1.0f;
    return std::min(maxDistance, reach);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                uint32_t layerMask) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0.0f)) return std::nullopt;
    impl_->Sync();
    RayWalk walk;
    walk.mask = layerMask;
    walk.Setup(ToBt(origin), ToBt(dir), impl_->RayLength(origin, maxDistance));
    impl_->broadphase.rayTest(walk.from, walk.to, walk);
    if (!walk.best) return std::nullopt;
    RaycastHit h;
    h.collider = walk.best->c;
    h.point = ToV(walk.from + walk.dir * walk.bestT);
    h.normal = ToV(walk.bestN);
    h.distance = walk.bestT;
    return h;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                             std::vector<RaycastHit>& out) {
    out.clear();
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0.0f)) return 0;
    impl_->Sync();
    RayWalk walk;
    walk.mask = layerMask;
    walk.all = &out;
    walk.Setup(ToBt(origin), ToBt(dir), impl_->RayLength(origin, maxDistance));
    impl_->broadphase.rayTest(walk.from, walk.to, walk);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(out.size());
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask) {
    out.clear();
    if (!(radius >= 0.0f)) return 0;
    impl_->Sync();
    SphereQuery q;
    q.c = ToBt(center);
    q.r = radius;
    q.mask = layerMask;
    q.out = &out;
    q.impl = impl_.get();
    const btVector3 e(radius, radius, radius);
    impl_->broadphase.aabbTest(q.c - e, q.c + e, q);
    return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, uint32_t layerMask) {
    if (!(radius >= 0.0f)) return false;
    impl_->Sync();
    SphereQuery q;
    q.c = ToBt(center);
    q.r = radius;
    q.mask = layerMask;
    q.impl = impl_.get();
    const btVector3 e(radius, radius, radius);
    impl_->broadphase.aabbTest(q.c - e, q.c + e, q);
    return q.found;
}

// ---------------------------------------------------------------------------------------------
// Component methods that read or drive the simulation

Rigidbody* Collider::attachedRigidbody() const {
    if (proxy_ && proxy_->placed) return proxy_->owner ? proxy_->owner->rb : nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!proxy_ || !proxy_->active) return Bounds{transform()->position(), Vector3::zero()};
    return proxy_->owner_world->BoundsOf(*this);
}

Bounds PhysicsWorld::BoundsOf(const Collider& c) {
    impl_->Sync();
    const ColliderProxy* p = c.proxy_;
    Bounds b{c.transform()->position(), Vector3::zero()};
    if (!p || !p->placed || !p->shape) return b;
    const btTransform w = impl_->PartWorld(*p);
    btVector3 mn, mx;
    p->shape->getAabb(w, mn, mx);
    b.center = ToV((mn + mx) * 0.5f);
    b.extents = ToV((mx - mn) * 0.5f);
    return b;
}

namespace {
btRigidBody* LiveBody(detail::BodyProxy* b) { return b && b->placed ? b->body.get() : nullptr; }
}  // namespace

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = LiveBody(proxy_)) return ToV(b->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (btRigidBody* b = LiveBody(proxy_)) {
        if (proxy_->kinematic) return;
        b->setLinearVelocity(ToBt(v));
        if (v.sqrMagnitude() > 0) b->activate(true);
    } else {
        pendingVelocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = LiveBody(proxy_)) return ToV(b->getAngularVelocity());
    return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (btRigidBody* b = LiveBody(proxy_)) {
        if (proxy_->kinematic) return;
        b->setAngularVelocity(ToBt(w));
        if (w.sqrMagnitude() > 0) b->activate(true);
    } else {
        pendingAngular_ = w;
    }
}

namespace {
// Impulse equivalent of a force in each mode (Force and Acceleration span one fixed step).
float ImpulseScale(ForceMode mode, float mass) {
    const float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force: return FixedStep();
        case ForceMode::Acceleration: return m * FixedStep();
        case ForceMode::Impulse: return 1.0f;
        case ForceMode::VelocityChange: return m;
    }
    return 1.0f;
}
}  // namespace

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic || !gameObject()->world()) return;
    PhysicsWorld& pw = proxy_ ? *proxy_->owner_world : gameObject()->world()->Get<PhysicsWorld>();
    pw.ApplyImpulse(this, force * ImpulseScale(mode, mass), nullptr);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (isKinematic || !gameObject()->world()) return;
    PhysicsWorld& pw = proxy_ ? *proxy_->owner_world : gameObject()->world()->Get<PhysicsWorld>();
    pw.ApplyImpulse(this, force * ImpulseScale(mode, mass), &worldPoint);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic || !gameObject()->world()) return;
    PhysicsWorld& pw = proxy_ ? *proxy_->owner_world : gameObject()->world()->Get<PhysicsWorld>();
    switch (mode) {
        case ForceMode::Force: pw.ApplyTorqueImpulse(this, torque * FixedStep(), false); break;
        case ForceMode::Impulse: pw.ApplyTorqueImpulse(this, torque, false); break;
        case ForceMode::Acceleration: pw.ApplyTorqueImpulse(this, torque * FixedStep(), true); break;
        case ForceMode::VelocityChange: pw.ApplyTorqueImpulse(this, torque, true); break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic) return;
    if (proxy_ && proxy_->active && !proxy_->placed) proxy_->owner_world->SyncTransforms();
    // Force acts at the body's closest point to the blast, so off-centre blasts spin it.
    Vector3 at = worldCenterOfMass();
    if (btRigidBody* b = LiveBody(proxy_)) {
        btVector3 mn, mx;
        b->getAabb(mn, mx);
        at = {std::clamp(position.x, mn.x(), mx.x()), std::clamp(position.y, mn.y(), mx.y()),
              std::clamp(position.z, mn.z(), mx.z())};
    }
    const float dist = Vector3::Distance(at, position);
    if (radius > 0.0f && dist > radius) return;
    const float fade = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    Vector3 from = position;
    from.y -= upwardsModifier;
    Vector3 dir = (worldCenterOfMass() - from).normalized();
    if (dir.sqrMagnitude() < 0.5f) dir = Vector3::up();
    AddForceAtPosition(dir * (force * fade), at, mode);
}

void Rigidbody::MovePosition(const Vector3& p) { transform()->SetPosition(p); }
void Rigidbody::MoveRotation(const Quaternion& q) { transform()->SetRotation(q); }

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = LiveBody(proxy_)) return ToV(b->getCenterOfMassPosition());
    return transform()->position();
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = LiveBody(proxy_)) {
        if (proxy_->kinematic) return;
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = LiveBody(proxy_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = LiveBody(proxy_);
    return b && !proxy_->kinematic && b->getActivationState() == ISLAND_SLEEPING;
}

// ---- lifecycle: registration with the world's physics ----

Collider::~Collider() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}
void Collider::OnEnable() {
    if (World* w = gameObject()->world()) w->Get<PhysicsWorld>().Add(this);
}
void Collider::OnDisable() {
    if (proxy_) proxy_->owner_world->Remove(this, false);
}
void Collider::OnDestroy() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}

Rigidbody::~Rigidbody() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}
void Rigidbody::OnEnable() {
    if (World* w = gameObject()->world()) w->Get<PhysicsWorld>().Add(this);
}
void Rigidbody::OnDisable() {
    if (proxy_) proxy_->owner_world->Remove(this, false);
}
void Rigidbody::OnDestroy() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}

CharacterJoint::~CharacterJoint() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}
void CharacterJoint::OnEnable() {
    if (World* w = gameObject()->world()) w->Get<PhysicsWorld>().Add(this);
}
void CharacterJoint::OnDisable() {
    if (proxy_) proxy_->owner_world->Remove(this, false);
}
void CharacterJoint::OnDestroy() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}

}  // namespace eng
