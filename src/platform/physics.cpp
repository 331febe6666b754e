// PhysicsWorld over Bullet: the world's set-up, the registration of components, and the public
// entry points. physics_internal.h says how game objects map to Bullet and which file holds
// what; component reflection and the Physics:: shortcuts are in physics_components.cpp.
#include "platform/physics_internal.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// The simulation

PhysicsWorld::Impl::Impl(World& w) : world(w), dispatcher(&config), dyn(&dispatcher, &broadphase, &solver, &config) {
    dyn.setGravity(btVector3(0, -9.81f, 0));
    // With this off, Bullet refreshes the boxes of active objects only, so a sleeping object moved
    // by hand needs its box updated explicitly.
    dyn.setForceUpdateAllAabbs(false);
    // Debris, casings and fallen bodies need plausible motion, not engineering accuracy:
    // fewer solver passes keep a level full of them cheap.
    dyn.getSolverInfo().m_numIterations = kSolverIterations;
    // The pair cache asks this filter before it adds a pair, so RefreshPairs can offer every box
    // it finds without checking layers itself.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Moving bodies find their new pairs in one tree-against-tree pass per step instead of one
    // search per moved body (a falling ragdoll moves eleven at once).
    broadphase.m_deferedcollide = true;
    // Starting capacities, not limits: the lists still grow beyond these counts, at the price of
    // an allocation.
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

btQuaternion PhysicsWorld::Impl::AxisRotation(const ColliderProxy& p) {
    // Bullet capsules run along y; turn them onto x or z.
    if (p.type != ShapeType::Capsule || p.params.dir == 1) return btQuaternion::getIdentity();
    // A turn of -90 degrees about z takes +y (0,1,0) to +x (1,0,0); the +90 degrees about x below
    // takes +y to +z. Any direction other than 0 or 1 ends up on z.
    if (p.params.dir == 0) return btQuaternion(btVector3(0, 0, 1), -kPi * 0.5f);
    return btQuaternion(btVector3(1, 0, 0), kPi * 0.5f);
}

btTransform PhysicsWorld::Impl::ShapeWorld(const ColliderProxy& p) {
    const Transform* t = p.t;
    Vector3 pos = t->TransformPoint(p.params.center);
    // The axis turn is on the right, so it applies first, in the shape's own space, and the
    // object's rotation follows. Swapped, a rotated object's capsule would point the wrong way.
    btQuaternion rot = ToBt(t->rotation()) * AxisRotation(p);
    return btTransform(rot, ToBt(pos));
}

// Prefers the pose the simulation holds: the body's pose times the child's offset for a compound
// part, then the collider's own Bullet object. Only a collider with neither is worked out from its
// transform.
btTransform PhysicsWorld::Impl::PartWorld(const ColliderProxy& p) const {
    if (p.child >= 0 && p.owner) return p.owner->body->getWorldTransform() * p.owner->compound->getChildTransform(p.child);
    if (p.object) return p.object->getWorldTransform();
    return ShapeWorld(p);
}

// Maps a Bullet object back to the collider behind it. For a body, index selects the compound
// child; an index out of range still resolves when the body has a single child, otherwise the
// result is null, so callers must check it.
ColliderProxy* PhysicsWorld::Impl::PartOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (index >= 0 && index < static_cast<int>(b->children.size())) return b->children[static_cast<size_t>(index)];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

// Offers the cache every proxy whose box overlaps this object's stored box. The search reads the
// box held in the broadphase handle, so that box must be current before the call.
void PhysicsWorld::Impl::RefreshPairs(btCollisionObject* obj) {
    btBroadphaseProxy* self = obj->getBroadphaseHandle();
    if (!self) return;
    struct Adder final : btBroadphaseAabbCallback {
        btOverlappingPairCache* cache;
        btBroadphaseProxy* self;
        bool process(const btBroadphaseProxy* p) override {
            // The object's own box also overlaps the query, so it has to be left out or it would
            // be paired with itself.
            if (p != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(p));
            return true;
        }
    } adder;
    adder.cache = broadphase.getOverlappingPairCache();
    adder.self = self;
    broadphase.aabbTest(self->m_aabbMin, self->m_aabbMax, adder);
}

// Wakes the non-kinematic bodies paired with this object. Pairs mean overlapping boxes, not
// contact, so a near neighbour may wake too. Call it before DropPairs or before the object leaves
// the broadphase, since afterwards no pairs are left to find. The scan covers the whole world's
// pair list.
void PhysicsWorld::Impl::WakeTouching(btCollisionObject* obj) {
    btBroadphaseProxy* h = obj->getBroadphaseHandle();
    if (!h) return;
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pr = pairs[i];
        // The object may be on either side of a pair; null means the pair does not involve it.
        btBroadphaseProxy* other = pr.m_pProxy0 == h ? pr.m_pProxy1 : (pr.m_pProxy1 == h ? pr.m_pProxy0 : nullptr);
        if (!other) continue;
        auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
        if (o->getUserIndex() == kTagBody && !static_cast<BodyProxy*>(o->getUserPointer())->kinematic) o->activate(true);
    }
}

void PhysicsWorld::Impl::DropPairs(btCollisionObject* obj) {
    // Removed, not only emptied of their contacts: an emptied pair stays in the cache and the
    // next step runs its narrow phase again, so a pair the filter no longer allows (a settled
    // corpse turned kinematic on the road, a parked collider) would keep costing every step
    // until the two boxes part. The pairs still wanted come back through RefreshPairs or the
    // broadphase, both asking the filter.
    if (btBroadphaseProxy* h = obj->getBroadphaseHandle())
        broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, &dispatcher);
}

// Forgetting the pairs, whichever side the id is on, makes an overlap that still exists when the
// collider returns count as new, so its enter call is sent again.
void PhysicsWorld::Impl::RemoveTriggerPairsOf(uint64_t id) {
    std::erase_if(prevPairs, [id](const TriggerPair& p) { return p.a == id || p.b == id; });
}

// Tears down joints first, then the bodies they connect, then the colliders that bodies use as
// parts. The loops end only because each Destroy call takes its record out of the list.
PhysicsWorld::Impl::~Impl() {
    while (!allJoints.empty()) DestroyJoint(allJoints.back());
    while (!allBodies.empty()) DestroyBody(allBodies.back());
    // Every record is made inactive and unwatched before the first one is destroyed. This also
    // reaches records that Prepare made but Add never activated.
    for (ColliderProxy* p : all) {
        p->active = false;
        RemoveWatch(*p);
    }
    while (!all.empty()) DestroyCollider(all.back());
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
// Defined here because unique_ptr needs the complete Impl type to delete it, and the header only
// declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

Vector3 PhysicsWorld::gravity() const { return ToV(impl_->gravity); }
void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->gravity = ToBt(g);
    impl_->dyn.setGravity(impl_->gravity);
    // Must follow the world's setter, which hands the new gravity to active bodies regardless of
    // useGravity. This pass puts those that opted out back to zero, and reaches and wakes sleeping
    // bodies, which would otherwise hang where they are.
    for (BodyProxy* b : impl_->bodies)
        if (!b->kinematic) {
            b->body->setGravity(b->useGravity ? impl_->gravity : btVector3(0, 0, 0));
            b->body->activate(true);
        }
}

// Counts watches rather than all, because all also holds the records of colliders that are
// disabled or only prepared.
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->watches.size()); }
int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (BodyProxy* b : impl_->allBodies) n += b->active ? 1 : 0;
    return n;
}
int PhysicsWorld::triggerPairCount() const { return static_cast<int>(impl_->prevPairs.size()); }

// Safe to repeat: an existing record is kept. It survives disabling and is given up only when
// Remove is called with destroying set.
void PhysicsWorld::Prepare(Collider* c) {
    if (c->proxy_) return;
    auto* p = new ColliderProxy();
    p->owner_world = this;
    p->c = c;
    p->t = c->transform();
    p->id = c->instanceId();
    // Read before the push, so it equals the record's slot: with three records present the new one
    // gets index 3.
    p->allIndex = static_cast<uint32_t>(impl_->all.size());
    impl_->all.push_back(p);
    c->proxy_ = p;
}

// Only queues the collider; its placement in the simulation happens later. The active flag keeps a
// second call from watching or queueing it twice.
void PhysicsWorld::Add(Collider* c) {
    Prepare(c);
    ColliderProxy* p = c->proxy_;
    if (p->active) return;
    p->active = true;
    impl_->AddWatch(*p);
    impl_->QueueCollider(p);
}

// The active block undoes Add and runs once per enable, so destroying an already disabled collider
// just releases its record.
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

// Unlike a collider, a body gets its record at its first enable. Later enables reuse it.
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
    // Tracked apart from active, so a body still waiting in the queue is not pushed a second time.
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

// Building waits in a queue, but unbuilding happens at once, so no constraint outlives the joint's
// active state.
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
    // An enabled body may still be waiting to be placed; syncing gives it the chance, and placed
    // is tested again because it may still be out of the simulation.
    if (b && b->active && !b->placed) impl_->Sync();
    if (!b || !b->placed) {
        // With no body to push, the impulse is kept as a velocity change: impulse 10 on mass 2
        // adds 5. The floor on mass prevents a division by zero.
        rb->pendingVelocity_ += impulse / std::max(rb->mass, 1e-7f);
        return;
    }
    // Comes before the kinematic test and the impulse because both depend on the body's settings.
    impl_->ApplyBodyParams(*b, false);
    if (b->kinematic) return;
    btRigidBody* body = b->body.get();
    // Bullet expects the offset from the centre of mass: a point at (0,3,0) with the centre at
    // (0,1,0) is passed as (0,2,0).
    if (worldPoint) body->applyImpulse(ToBt(impulse), ToBt(*worldPoint) - body->getCenterOfMassPosition());
    else body->applyCentralImpulse(ToBt(impulse));
    // Bullet changes a sleeping body's velocity without waking it, so it would not move until
    // something else did.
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
    // Setting the velocity directly bypasses the angular factor, so it is multiplied in here: a
    // factor of (0,1,0) reduces (1,2,3) to (0,2,0). applyTorqueImpulse applies the factor itself.
    if (velocityChange) body->setAngularVelocity(body->getAngularVelocity() + ToBt(angular) * body->getAngularFactor());
    else body->applyTorqueImpulse(ToBt(angular));
    body->activate(true);
}

// ---- lifecycle: registration with the world's physics ----

Collider::~Collider() {
    // Covers a collider deleted without OnDestroy having released its record.
    if (proxy_) proxy_->owner_world->Remove(this, true);
}
void Collider::Awake() {
    if (World* w = gameObject()->world()) w->Get<PhysicsWorld>().Prepare(this);
}
void Collider::OnEnable() {
    if (World* w = gameObject()->world()) w->Get<PhysicsWorld>().Add(this);
}
// Leaves through the world stored in the record, so it reaches the PhysicsWorld it joined without
// asking the object for its world.
void Collider::OnDisable() {
    if (proxy_) proxy_->owner_world->Remove(this, false);
}
void Collider::OnDestroy() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}

Rigidbody::~Rigidbody() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}
// Without a world nothing is registered and proxy_ stays null, which is why the other callbacks
// test it.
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
// Passes false to keep the record for the next enable; OnDestroy and the destructor pass true to
// release it.
void CharacterJoint::OnDisable() {
    if (proxy_) proxy_->owner_world->Remove(this, false);
}
void CharacterJoint::OnDestroy() {
    if (proxy_) proxy_->owner_world->Remove(this, true);
}

}  // namespace eng
