// Scene queries: rays (nearest and all hits), sphere overlaps, and collider bounds.
#include "platform/physics_internal.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <optional>

namespace eng {

// ---------------------------------------------------------------------------------------------
// Scene queries

namespace {

// Reads the layer from the game object at query time, not from `params.layer`, so the query does
// not depend on the copy kept for pair filtering. The range check keeps the shift defined: a layer
// outside 0..31 never matches. Layer 3 passes a mask of 0x8, layer 4 does not.
bool LayerPasses(const ColliderProxy& p, uint32_t mask) {
    const int l = p.c->gameObject()->layer;
    return l >= 0 && l < 32 && ((mask >> l) & 1u);
}

// Filters broadphase objects by their user index before the user pointer is cast, since the cast
// is right only for the matching tag. A body without solid parts has nothing to hit, and an object
// with neither tag is ignored.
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
        // Returning the closest fraction lets Bullet clip the rest of its search. A farther hit is
        // dropped here; one at an equal fraction replaces the stored hit.
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Ray o + d t (unit d) against a sphere at the origin; false when o is inside.
bool RaySphere(const btVector3& o, const btVector3& d, float radius, float& t) {
    // Solves t² + 2bt + c = 0, which needs a unit `d`. For o = (0,0,-5), d = (0,0,1) and radius 1:
    // c = 24, b = -5, disc = 1, so t = 5 - 1 = 4, the near side of the sphere.
    const float c = o.length2() - radius * radius;
    // An origin exactly on the surface (c = 0) counts as inside.
    if (c <= 0) return false;
    const float b = o.dot(d);
    const float disc = b * b - c;
    // With the origin outside, b > 0 means the sphere lies behind the ray. Without this test both
    // roots would be negative and a hit behind the origin would be returned.
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    return true;
}

// Distance along the ray to the part's surface, and the world normal there.
bool RayPart(const ColliderProxy& p, const btTransform& world, const btVector3& from, const btVector3& to,
             const btVector3& dir, float len, float& t, btVector3& n) {
    const btMatrix3x3& basis = world.getBasis();
    // The ray is moved into the part's own frame, where the shapes are centred and axis-aligned.
    // The pose holds rotation and translation only, so a distance found here is also the world
    // distance; just the normal has to be rotated back.
    const btVector3 o = world.invXform(from);
    const btVector3 d = dir * basis;  // basis transposed times dir
    const btCollisionShape* s = p.shape.get();
    switch (p.type) {
        case ShapeType::Box: {
            const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) return false;
            // Slab test: the ray is inside the box where its intervals for the three axes overlap.
            // With half extents 1, o = (-3,0,0) and d = (1,0,0), x gives t0 = 2 and t1 = 4, y and
            // z set no limit, so the hit is at 2 on axis 0 with normal (-1,0,0).
            float tmin = 0, tmax = len;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this pair of faces would divide by nearly zero. It either
                // stays outside the slab for its whole length, which is a miss, or inside it, and
                // then this axis sets no limit.
                if (std::fabs(d[i]) < 1e-12f) {
                    if (std::fabs(o[i]) > h[i]) return false;
                    continue;
                }
                const float inv = 1.0f / d[i];
                float t0 = (-h[i] - o[i]) * inv, t1 = (h[i] - o[i]) * inv;
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > tmin) {
                    // The last entry is the one that counts: only after crossing into all three
                    // slabs is the ray in the box, so the axis entered last names the face that
                    // was hit.
                    tmin = t0;
                    axis = i;
                }
                tmax = std::min(tmax, t1);
                if (tmin > tmax) return false;
            }
            // Keeps -1 from being used as an index below when no entry face lies ahead of the
            // origin.
            if (axis < 0) return false;
            btVector3 ln(0, 0, 0);
            // The face hit is the one turned towards the ray, so the normal's sign is opposite to
            // the direction on that axis.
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
            // The capsule runs along local y, so clamping the origin's y gives the nearest point
            // of its core segment. An origin within the radius of that point is inside, and the
            // collider is ignored.
            const btVector3 onAxis(0, std::clamp(o.y(), -hh, hh), 0);
            if ((o - onAxis).length2() <= r * r) return false;
            float best = len + 1;
            btVector3 bestN;
            // The side: an infinite cylinder, kept where the hit lies between the caps.
            const float a = d.x() * d.x() + d.z() * d.z();
            // `a` is the squared part of the direction across the axis. When it is almost zero the
            // ray runs along the capsule and can only meet a cap; dividing by it would fail.
            if (a > 1e-12f) {
                const float b = o.x() * d.x() + o.z() * d.z();
                const float c = o.x() * o.x() + o.z() * o.z() - r * r;
                const float disc = b * b - a * c;
                // With r = 0.5, hh = 1, o = (-3,0.2,0) and d = (1,0,0): a = 1, b = -3, c = 8.75,
                // disc = 0.25, so tc = 2.5. There y = 0.2 lies between the caps, and the normal is
                // (-1,0,0).
                if (disc >= 0) {
                    const float tc = (-b - std::sqrt(disc)) / a;
                    const float y = o.y() + d.y() * tc;
                    if (tc >= 0 && std::fabs(y) <= hh && tc < best) {
                        best = tc;
                        bestN = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
                    }
                }
            }
            // Whole spheres are tested, not half ones. The half hidden inside the capsule cannot
            // give a wrong hit: the origin is outside, so the ray crosses the outer surface first
            // and the smallest distance wins.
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
            // Triangles seen from behind are skipped, so a ray passes through the back of a mesh.
            cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
            // A solid part has no object of its own, so its body stands in. Bullet is handed the
            // shape and its pose separately, so the body's own pose and compound shape do not
            // enter the test.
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
    // Meaningful only while `best` is set, as is `bestN`.
    float bestT = 0;
    btVector3 bestN;

    // Must run before `rayTest`: Bullet's tree walk reads the inverse direction, the signs and
    // `m_lambda_max` from this object. A zero component gets a huge inverse instead of a division
    // by zero; dir (0,0,-1) gives inverses (large, large, -1) and signs 0, 0, 1.
    void Setup(const btVector3& f, const btVector3& unitDir, float length) {
        from = f;
        dir = unitDir;
        len = length;
        to = f + unitDir * length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // In world units, because the direction has length 1.
        m_lambda_max = length;
    }
    void Test(const ColliderProxy& p, const btTransform& world) {
        // Layers are checked for each collider, not for each Bullet object, since the parts of one
        // body may sit on different layers.
        if (!p.placed || !LayerPasses(p, mask)) return;
        const float limit = all || !best ? len : bestT;
        float t;
        btVector3 n;
        if (!RayPart(p, world, from, to, dir, limit, t, n)) return;
        if (all) {
            // One collider adds at most one hit, its entry point. Hits arrive in tree order, which
            // is why RaycastAll sorts them afterwards.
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
    // Returns true even after a hit: the tree does not hand out candidates by distance, so a
    // nearer one may still follow.
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!QueryableObject(o)) return true;
        if (o->getUserIndex() == kTagCollider) {
            Test(*static_cast<const ColliderProxy*>(o->getUserPointer()), o->getWorldTransform());
        } else {
            const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            // `children` and the compound must list the parts in the same order, because index i
            // picks both the collider and its pose. Part poses are relative to the body origin,
            // the centre of mass.
            for (size_t i = 0; i < b->children.size(); ++i)
                Test(*b->children[i], o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)));
        }
        return true;
    }
};

// Receives a mesh's triangles one by one, in the mesh's local frame, so `p` must be local too.
// Distances are compared squared to avoid a root per triangle.
struct TriangleNear final : btTriangleCallback {
    btVector3 p;
    btScalar r2 = 0;
    bool hit = false;
    // Rules out the corners and edges in turn; the order matters, as the interior formula at the
    // end holds only when none of them applies.
    static btVector3 Closest(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
        // Closest point on triangle abc to p (Voronoi regions).
        btVector3 ab = b - a, ac = c - a, ap = p - a;
        btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
        if (d1 <= 0 && d2 <= 0) return a;
        btVector3 bp = p - b;
        btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
        if (d3 >= 0 && d4 <= d3) return b;
        btScalar vc = d1 * d4 - d3 * d2;
        // Edge ab: for a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 = 2, d3 = -2 and
        // vc = -8, so the point is half way along, (1,0,0).
        if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
        btVector3 cp = p - c;
        btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
        if (d6 >= 0 && d5 <= d6) return c;
        btScalar vb = d5 * d2 - d1 * d6;
        if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
        btScalar va = d3 * d6 - d5 * d4;
        if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        // Inside the face, va, vb and vc are the weights of a, b and c. For the same triangle and
        // p = (0.5,0.5,1) they are 8, 4 and 4, so b and c weigh 0.25 each and the result is
        // (0.5,0.5,0).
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
            // Clamping gives the box point nearest to the centre. A centre inside the box is its
            // own nearest point, at distance 0, so solid shapes also report a sphere wholly within
            // them.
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
            // A capsule is every point within its radius of the core segment, so the two radii add
            // up around the nearest point of that segment.
            btVector3 q(0, std::clamp(local.y(), -hh, hh), 0);
            const float rr = r + cap->getRadius();
            return (q - local).length2() <= rr * rr;
        }
        case ShapeType::Hull: {
            btGjkEpaSolver2::sResults res;
            // This solver works on a posed shape, so it takes the world centre `c` and `world`,
            // not `local`.
            const btScalar d = btGjkEpaSolver2::SignedDistance(c, 0, static_cast<const btConvexShape*>(s), world, res);
            return d <= r + s->getMargin();
        }
        case ShapeType::TriMesh: {
            TriangleNear near;
            near.p = local;
            near.r2 = r * r;
            // A sphere looks the same from any rotation, so this box in the mesh frame encloses
            // it. Only the surface is tested: a sphere floating inside a closed mesh without
            // reaching a triangle does not touch it.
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
        // Returning false need not end Bullet's tree walk, so when one touch is enough, later
        // calls leave here before any shape is tested.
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
                // With an output list every touching part is added, so a body with three touching
                // colliders gives three entries. Without one the first touch settles the answer.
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
    // Distance to the centre of the world box, plus half its diagonal, plus a margin of 1. For a
    // box from (0,0,0) to (6,8,0) and origin (3,4,20) that is 20 + 5 + 1 = 26. An infinite
    // `maxDistance` thus becomes finite; otherwise the ray's end point would hold infinities or
    // NaN.
    const float reach = (ToBt(origin) - (mn + mx) * 0.5f).length() + (mx - mn).length() * 0.5f + 1.0f;
    return std::min(maxDistance, reach);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                uint32_t layerMask) {
    const Vector3 dir = direction.normalized();
    // A usable direction has squared length 1 after normalising, so 0.5 separates it from one with
    // no length. The negated comparison also turns away a NaN distance.
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0.0f)) return std::nullopt;
    // Must come before RayLength and the walk, which both read the broadphase: transforms changed
    // since the last sync would otherwise be tested at their old poses.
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
    // Cleared before the input checks, so a rejected ray leaves an empty list and not the hits of
    // an earlier call.
    out.clear();
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0.0f)) return 0;
    impl_->Sync();
    RayWalk walk;
    walk.mask = layerMask;
    walk.all = &out;
    walk.Setup(ToBt(origin), ToBt(dir), impl_->RayLength(origin, maxDistance));
    impl_->broadphase.rayTest(walk.from, walk.to, walk);
    // Nearest first; hits at equal distance come in no fixed order.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(out.size());
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask) {
    out.clear();
    // Radius 0 is allowed and tests a single point; negative and NaN radii find nothing.
    if (!(radius >= 0.0f)) return 0;
    impl_->Sync();
    SphereQuery q;
    q.c = ToBt(center);
    q.r = radius;
    q.mask = layerMask;
    q.out = &out;
    q.impl = impl_.get();
    // The box only gathers candidates. For radius 1, a small collider at offset (0.9,0.9,0.9) lies
    // in the box but about 1.56 away, and SphereTouches rejects it.
    const btVector3 e(radius, radius, radius);
    impl_->broadphase.aabbTest(q.c - e, q.c + e, q);
    return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, uint32_t layerMask) {
    if (!(radius >= 0.0f)) return false;
    impl_->Sync();
    // `q.out` stays null, which makes the query stop testing at the first touch.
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
    // Once placed, the collider answers with the owner the simulation uses, null for a static one.
    // Before that, the nearest Rigidbody is looked up from its own object upwards.
    if (proxy_ && proxy_->placed) return proxy_->owner ? proxy_->owner->rb : nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    // A disabled collider reports a box of no size at its object's position.
    if (!proxy_ || !proxy_->active) return Bounds{transform()->position(), Vector3::zero()};
    return proxy_->owner_world->BoundsOf(*this);
}

Bounds PhysicsWorld::BoundsOf(const Collider& c) {
    impl_->Sync();
    const ColliderProxy* p = c.proxy_;
    Bounds b{c.transform()->position(), Vector3::zero()};
    // Tested after the sync; a collider not in the simulation keeps the empty box at its
    // transform.
    if (!p || !p->placed || !p->shape) return b;
    const btTransform w = impl_->PartWorld(*p);
    btVector3 mn, mx;
    // The box is aligned to the world axes, so it grows as the shape turns: a cube of side 1
    // rotated 45 degrees about y gets extents of about (0.71, 0.5, 0.71), extents being half
    // sizes.
    p->shape->getAabb(w, mn, mx);
    b.center = ToV((mn + mx) * 0.5f);
    b.extents = ToV((mx - mn) * 0.5f);
    return b;
}

}  // namespace eng
