// Collider shapes: the parameters a collider's shape depends on, its volume, and the Bullet
// shape built for it (rebuilt in place for primitives).
#include "platform/physics_internal.h"

#include <new>

namespace eng {

namespace physics_detail {

// Takes a snapshot of what the shape depends on; PollSettings compares a fresh one with the stored
// one to notice edits made directly on the component. Fields that a kind has no use for keep their
// initial values, so they compare equal. Mesh points and indices enter only through the revision
// number.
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
            // BuildShape indexes the scale with this value, so it must stay within 0 to 2; a
            // direction of 5 becomes 2.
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

// Measures the shape already built, so scale and minimum sizes are included. It needs a non-null
// shape whose class matches p.type, since the casts are unchecked.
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
            // Bullet's half height covers the cylinder without its caps, which is why a full
            // sphere is added. Radius 0.5 and cylinder 1 give about 0.785 + 0.524 = 1.309.
            float r = c->getRadius(), h = 2.0f * c->getHalfHeight();
            return kPi * r * r * h + 4.18879f * r * r * r;
        }
        // Hulls, triangle meshes and empty shapes count as their bounding box, which overstates
        // most hulls. The lower bound keeps the result above zero for a flat mesh.
        default: {
            btVector3 mn, mx;
            s->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 d = mx - mn;
            return std::max(d.x() * d.y() * d.z(), 1e-6f);
        }
    }
}

}  // namespace physics_detail

ShapeType PhysicsWorld::Impl::WantedType(const ColliderProxy& p, bool bodyPart) const {
    switch (p.c->kind()) {
        case Collider::Kind::Box: return ShapeType::Box;
        case Collider::Kind::Sphere: return ShapeType::Sphere;
        case Collider::Kind::Capsule: return ShapeType::Capsule;
        case Collider::Kind::Mesh: {
            const auto* mc = static_cast<const MeshCollider*>(p.c);
            if (mc->points.empty()) return ShapeType::Empty;
            // A body part becomes a hull even when the collider is not marked convex, because
            // Bullet's BVH triangle mesh is meant for static geometry.
            if (mc->convex || bodyPart) return ShapeType::Hull;
            return mc->indices.size() >= 3 ? ShapeType::TriMesh : ShapeType::Empty;
        }
    }
    return ShapeType::Empty;
}

// Returns true when the shape was rebuilt at its old address, so raw pointers to it still hold;
// false means p.shape now owns a different object.
bool PhysicsWorld::Impl::BuildShape(ColliderProxy& p, bool bodyPart) {
    const ShapeType want = WantedType(p, bodyPart);
    // Placement new reuses the old storage, so the existing object must be of exactly the wanted
    // class.
    const bool inPlace = p.shape && p.type == want &&
                         (want == ShapeType::Box || want == ShapeType::Sphere || want == ShapeType::Capsule);
    const Vector3 s = Abs(p.scale);
    const Vector3& d = p.params.dims;
    if (want == ShapeType::Box) {
        btVector3 half(std::max(std::fabs(d.x * s.x) * 0.5f, kMinDim), std::max(std::fabs(d.y * s.y) * 0.5f, kMinDim),
                       std::max(std::fabs(d.z * s.z) * 0.5f, kMinDim));
        // A fifth of the thinnest half extent, at most 0.04, so that thin boxes are not all
        // margin: a half extent of 0.05 gives 0.01, one of 0.5 gives 0.04.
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
        // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 1)
        // becomes 1.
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
        // The collider's height includes both caps, while Bullet wants the cylinder alone. Height
        // 2 and radius 0.5 leave 1; a height below the diameter leaves 0, which is a sphere.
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
        // Passing false puts off the bounds update, which is then done once after the last point
        // instead of once per point.
        for (const Vector3& v : mc->points) hull->addPoint(ToBt(v), false);
        hull->recalcLocalAabb();
        hull->setLocalScaling(ToBt(s));
        hull->setMargin(0.005f);
        p.shape.reset(hull);
        p.meshArray.reset();
    } else if (want == ShapeType::TriMesh) {
        const auto* mc = static_cast<const MeshCollider*>(p.c);
        // The order matters: the old shape points to the mesh array, and the array points into the
        // two vectors, so each user goes before what it uses.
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
        // Leftover indices that do not fill a triangle are ignored, so 7 indices give 2 triangles.
        // A triangle with an index outside the points is dropped whole.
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
        // Bullet keeps these pointers and copies nothing, so the vectors must not be changed while
        // the shape is alive.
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

}  // namespace eng
