// Reflection of the physics components, small value helpers and the Physics:: shortcuts that
// act on the current world. Everything that touches Bullet is in physics.cpp.
#include "platform/physics.h"

#include "platform/reflect.h"

namespace eng {

// Lists the fields of the physics components for reflection and gives game code short calls into a
// world's PhysicsWorld. Most queries come in two forms: one takes the world, and the other looks
// up World::current() and passes it on. Without a current world the queries report no hit, so
// callers need no check of their own.
REFLECT(Collider, "Collider") {
    REFLECT_FIELDS(isTrigger, center);
}

REFLECT(BoxCollider, "BoxCollider") {
    // Brings in the fields reflected for Collider, so they are not repeated for each shape.
    r.base<Collider>();
    REFLECT_FIELDS(size);
}

REFLECT(SphereCollider, "SphereCollider") {
    r.base<Collider>();
    REFLECT_FIELDS(radius);
}

REFLECT(CapsuleCollider, "CapsuleCollider") {
    r.base<Collider>();
    REFLECT_FIELDS(radius, height, direction);
}

REFLECT(MeshCollider, "MeshCollider") {
    r.base<Collider>();
    REFLECT_FIELDS(convex, points, indices);
}

REFLECT(Rigidbody, "Rigidbody") {
    REFLECT_FIELDS(mass, drag, angularDrag, useGravity, isKinematic, constraints);
}

REFLECT(CharacterJoint, "CharacterJoint") {
    REFLECT_FIELDS(connectedBody, anchor, axis, swingAxis, lowTwistLimit, highTwistLimit, swing1Limit,
                   swing2Limit, enableCollision);
}

// Takes both lists by value and moves them in, so a caller can hand over its buffers without a
// copy. The revision count marks the change; writing to points or indices directly does not raise
// it.
void MeshCollider::SetMesh(std::vector<Vector3> pts, std::vector<int> idx) {
    points = std::move(pts);
    indices = std::move(idx);
    ++meshRevision_;
}

// The three accessors return null for a hit that has no collider.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace Physics {

std::optional<RaycastHit> Raycast(World& world, const Vector3& origin, const Vector3& direction, float maxDistance,
                                  uint32_t layerMask) {
    return world.Get<PhysicsWorld>().Raycast(origin, direction, maxDistance, layerMask);
}

std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask) {
    World* w = World::current();
    return w ? Raycast(*w, origin, direction, maxDistance, layerMask) : std::nullopt;
}

int RaycastAll(World& world, const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               std::vector<RaycastHit>& out) {
    return world.Get<PhysicsWorld>().RaycastAll(origin, direction, maxDistance, layerMask, out);
}

int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               std::vector<RaycastHit>& out) {
    World* w = World::current();
    if (!w) {
        // Emptied so that results from an earlier call are not mistaken for new ones.
        out.clear();
        return 0;
    }
    return RaycastAll(*w, origin, direction, maxDistance, layerMask, out);
}

int OverlapSphere(World& world, const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask) {
    return world.Get<PhysicsWorld>().OverlapSphere(center, radius, out, layerMask);
}

int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask) {
    World* w = World::current();
    if (!w) {
        out.clear();
        return 0;
    }
    return OverlapSphere(*w, center, radius, out, layerMask);
}

bool CheckSphere(World& world, const Vector3& center, float radius, uint32_t layerMask) {
    return world.Get<PhysicsWorld>().CheckSphere(center, radius, layerMask);
}

bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask) {
    World* w = World::current();
    // Without a world the sphere counts as free.
    return w && CheckSphere(*w, center, radius, layerMask);
}

// Unlike the queries, stepping and syncing need an explicit world.
void Step(World& world, float dt) { world.Get<PhysicsWorld>().Step(dt); }
void SyncTransforms(World& world) { world.Get<PhysicsWorld>().SyncTransforms(); }

// Falls back to ordinary earth gravity when there is no current world.
Vector3 gravity() {
    World* w = World::current();
    return w ? w->Get<PhysicsWorld>().gravity() : Vector3(0, -9.81f, 0);
}

// Has no effect without a current world: the value is not kept for one created later, and
// gravity() goes on returning its default.
void SetGravity(const Vector3& g) {
    if (World* w = World::current()) w->Get<PhysicsWorld>().SetGravity(g);
}

}  // namespace Physics

}  // namespace eng
