// Placement of colliders, bodies and joints in Bullet: owners, compounds and mass, dormant
// bodies, parking and rebuilding, removal; and the Rigidbody state game code reads and drives.
#include "platform/physics_internal.h"

#include "platform/log.h"

namespace eng {

// Keeps the Bullet world in step with the game's colliders, rigidbodies and joints. Resolve drains
// the pending queues in a fixed order: bodies first, then colliders, which look for a placed body
// above them, then rebuilds of dirty bodies, then joints, which need settled body frames. Solid
// colliders under a body become children of its compound, while triggers and colliders without a
// body get a static object of their own. Disabling parks things with their Bullet objects kept for
// reuse, and the Destroy methods free them. The Rigidbody methods at the end read the live Bullet
// body when it is placed, or the pending velocities when it is not.
BodyProxy* PhysicsWorld::Impl::FindOwner(const Collider* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->proxy_ && rb->proxy_->active)
            return rb->proxy_;
    }
    return nullptr;
}

// The pending flag keeps a proxy from entering the queue twice; Resolve clears it just before
// placing the collider.
void PhysicsWorld::Impl::QueueCollider(ColliderProxy* p) {
    if (!p->pending) {
        p->pending = true;
        pendingColliders.push_back(p);
    }
    resolveNeeded = true;
}

// Does nothing for a collider that is inactive or already placed. A trigger never joins the
// compound, even under a body, but it still records its owner so that ParkBody can release it with
// the body.
void PhysicsWorld::Impl::PlaceCollider(ColliderProxy& p) {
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
        // The identity offset is a placeholder. The real one depends on the centre of mass, which
        // RebuildBody works out once the body's colliders are in.
        b.compound->addChildShape(btTransform::getIdentity(), p.shape.get());
        // The index is the same in the compound and in b.children, and RemoveChild relies on the
        // two lists staying in step.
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
            // Pairs found with the old shape have to go before the object is given another one.
            if (p.inWorld) DropPairs(o);
            o->setCollisionShape(p.shape.get());
        }
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (p.params.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->setWorldTransform(ShapeWorld(p));
        p.placed = true;  // before the pair search below, which asks the filter
        // UnplaceCollider leaves the object in the Bullet world, so a collider coming back takes
        // the else branch and refreshes just its box and pairs.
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
    // The pose just used counts as seen, so the watch does not take it for a fresh move.
    if (p.watch != kNoIndex) watches[p.watch].stamp = p.t->changeStamp();
}

// Repeats Bullet's swap-with-last on b.children. With four children, removing index 1 puts the
// child from index 3 into slot 1, and its stored index has to become 1.
void PhysicsWorld::Impl::RemoveChild(BodyProxy& b, ColliderProxy& p) {
    const int i = p.child;
    b.compound->removeChildShapeByIndex(i);  // moves the last child into i
    b.children[static_cast<size_t>(i)] = b.children.back();
    b.children.pop_back();
    // If the removed child was the last one, i now equals the size and nothing needs a new index.
    if (i < static_cast<int>(b.children.size())) b.children[static_cast<size_t>(i)]->child = i;
    p.child = -1;
    MarkShapeDirty(b);
    resolveNeeded = true;
}

// A compound child is really removed, but a standalone object stays in Bullet with its pairs
// dropped and placed set to false. The shape is kept in both cases for PlaceCollider to reuse.
void PhysicsWorld::Impl::UnplaceCollider(ColliderProxy& p) {
    if (!p.placed) return;
    if (p.child >= 0 && p.owner) {
        RemoveChild(*p.owner, p);
    } else if (p.object && p.inWorld) {
        // Bodies resting on a solid collider are woken while its pairs still exist; a trigger
        // holds nothing up.
        if (!p.params.trigger) WakeTouching(p.object.get());
        DropPairs(p.object.get());
        if (p.owner) std::erase(p.owner->triggers, &p);
    }
    p.owner = nullptr;
    p.placed = false;
}

// Called when a body appears above existing colliders. A collider whose nearest active body is
// unchanged stays put, so the colliders of a nested body are not disturbed; the others are
// released and queued for the next pass of Resolve.
void PhysicsWorld::Impl::ReassignSubtree(Transform* root) {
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

// A root has depth 0. List sorts by this value, so a parent body comes before the bodies below it.
int PhysicsWorld::Impl::Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

// Expects b.mass, b.kinematic and b.useGravity to be up to date, and the compound's box too,
// because Bullet derives a compound's inertia from that box.
void PhysicsWorld::Impl::ApplyMass(BodyProxy& b) {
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
        // Bullet turns this acceleration into a force using the current mass, so it has to follow
        // setMassProps.
        body->setGravity(b.useGravity ? gravity : btVector3(0, 0, 0));
    }
    // setMassProps changes the local inertia; the world-space tensor has to be derived again from
    // it.
    body->updateInertiaTensor();
}

// Picks the Bullet activation state from placed, kinematic and children, so these must be set
// before the call. A kinematic body with colliders is kept awake, and one without them is left
// asleep.
void PhysicsWorld::Impl::Activate(BodyProxy& b) {
    btRigidBody* body = b.body.get();
    if (!b.placed) body->forceActivationState(DISABLE_SIMULATION);
    else if (!b.kinematic) {
        // Bullet ignores an ordinary state change while a body is in either of these two states,
        // so activate alone would not bring it back.
        if (body->getActivationState() == DISABLE_DEACTIVATION || body->getActivationState() == DISABLE_SIMULATION)
            body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    } else body->forceActivationState(b.children.empty() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
}

// Copies the settings that differ from the last applied ones. PlaceBody passes force to write
// every group, since a new or parked body may hold stale values.
void PhysicsWorld::Impl::ApplyBodyParams(BodyProxy& b, bool force) {
    const Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    bool refilter = false;
    bool massChanged = force || rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity;
    if (force || rb.isKinematic != b.kinematic) {
        b.kinematic = rb.isKinematic;
        // Switching between kinematic and dynamic starts from rest, so no old motion carries over.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Under force, PlaceBody updates the membership itself afterwards.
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
        // A factor of 0 blocks motion on that axis. With just kFreezePositionY set, the linear
        // factor is (1, 0, 1).
        body->setLinearFactor(btVector3(c & kFreezePositionX ? 0.f : 1.f, c & kFreezePositionY ? 0.f : 1.f,
                                        c & kFreezePositionZ ? 0.f : 1.f));
        body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0.f : 1.f, c & kFreezeRotationY ? 0.f : 1.f,
                                         c & kFreezeRotationZ ? 0.f : 1.f));
    }
    if (refilter && b.placed) {
        UpdateMembership(b);
        // Whether a neighbour is dormant depends on this body's kinematic flag, so the neighbours
        // must be checked again as well.
        for (JointProxy* jp : b.joints)
            if (BodyProxy* other = OtherSide(*jp, b); other && other->placed) UpdateMembership(*other);
        DropPairs(body);
        RefreshPairs(body);
    }
}

// A kinematic body with no colliders and no dynamic body jointed to it affects nothing in the
// simulation, so it can be left out of Bullet.
bool PhysicsWorld::Impl::Dormant(const BodyProxy& b) {
    if (!b.kinematic || !b.children.empty()) return false;
    for (const JointProxy* jp : b.joints)
        if (const BodyProxy* other = OtherSide(*jp, b); other && !other->kinematic) return false;
    return true;
}

// Adds the body to Bullet or takes it out when its dormancy has changed, and moves it between the
// bodies and dormant lists.
void PhysicsWorld::Impl::UpdateMembership(BodyProxy& b) {
    const bool want = !Dormant(b);
    if (want == b.inWorld) return;
    const bool wasListed = b.listed;
    // Must run before inWorld changes, because Unlist uses that flag to choose which list to
    // search.
    Unlist(b);
    // Lets loops over the lists notice that their contents have shifted.
    ++membershipChanges;
    btRigidBody* body = b.body.get();
    if (want) {
        // The Transform may have moved while the body was out of Bullet, so the pose is taken
        // afresh. Bullet's origin is the centre of mass, hence the com offset.
        const btTransform wt = BodyFrame(b.t) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
        body->setWorldTransform(wt);
        body->setInterpolationWorldTransform(wt);
        b.stamp = b.t->changeStamp();
        dyn.addRigidBody(body);
        b.inWorld = true;
        // Constraints join after the body, since UpdateJointMembership asks for both ends to be in
        // the world.
        for (JointProxy* jp : b.joints) UpdateJointMembership(*jp);
    } else {
        // Clearing the flag first makes UpdateJointMembership take the constraints out while
        // Bullet still holds the body they refer to.
        b.inWorld = false;
        for (JointProxy* jp : b.joints) UpdateJointMembership(*jp);
        WakeTouching(body);
        dyn.removeRigidBody(body);
    }
    if (wasListed) List(b);
}

// Resolve scans the bodies list on each pass but looks at dormant bodies just when
// dormantShapeDirty is set, so a dormant body has to raise that flag too.
void PhysicsWorld::Impl::MarkShapeDirty(BodyProxy& b) {
    b.shapeDirty = true;
    if (!b.inWorld) dormantShapeDirty = true;
}

// Files the body by its current inWorld flag, which must not change while it is listed.
void PhysicsWorld::Impl::List(BodyProxy& b) {
    if (b.listed) return;
    b.listed = true;
    if (b.inWorld) {
        // Inserts after bodies of equal depth: with depths 0, 1, 1, 2, a new body of depth 1 lands
        // at index 3.
        auto at = std::upper_bound(bodies.begin(), bodies.end(), b.depth,
                                   [](int d, const BodyProxy* o) { return d < o->depth; });
        bodies.insert(at, &b);
        return;
    }
    dormant.push_back(&b);
    // Room for every dormant body to come back without growing the list mid-level (a
    // ragdoll switching on at a kill).
    if (bodies.capacity() < bodies.size() + dormant.size()) bodies.reserve(2 * (bodies.size() + dormant.size()));
    // The body may have been marked dirty while it was in the world, when the dormant flag was not
    // raised.
    if (b.shapeDirty) dormantShapeDirty = true;
}

// Erasing from bodies keeps the depth order. The dormant list has no order, so there the last
// entry fills the gap.
void PhysicsWorld::Impl::Unlist(BodyProxy& b) {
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

// A constraint is in Bullet just while both its bodies are; a null jp.b means the joint is tied to
// the world. Nothing happens before the constraint is built.
void PhysicsWorld::Impl::UpdateJointMembership(JointProxy& jp) {
    if (!jp.constraint || !jp.a) return;
    const bool want = jp.a->inWorld && (!jp.b || jp.b->inWorld);
    if (want == jp.inWorld) return;
    // The second argument turns off collision between the two linked bodies.
    if (want) dyn.addConstraint(jp.constraint.get(), !jp.j->enableCollision);
    else dyn.removeConstraint(jp.constraint.get());
    jp.inWorld = want;
    if (want) jp.a->body->activate(true);
}

// Runs once per proxy, because parking keeps the body. The mass and inertia given here are
// provisional, and ApplyMass replaces them during placement.
void PhysicsWorld::Impl::CreateBody(BodyProxy& b) {
    b.compound = std::make_unique<btCompoundShape>(false);
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, b.empty.get(), btVector3(1, 1, 1));
    ci.m_friction = kFriction;
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kTagBody);
    // Without this flag, adding the body to the world would overwrite the gravity ApplyMass chose,
    // and bodies with useGravity off would fall.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setSleepingThresholds(0.8f, 1.0f);  // settle within a second, as players expect of debris
}

// Brings a body in with its own origin as centre of mass and no colliders. ReassignSubtree then
// queues the colliders below it, and the rebuild in Resolve finishes the job.
void PhysicsWorld::Impl::PlaceBody(BodyProxy& b) {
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
    // Set before ApplyBodyParams and Activate, which would otherwise treat the body as parked.
    b.placed = true;
    ApplyBodyParams(b, true);
    Activate(b);
    if (!b.kinematic) {
        // Velocities set while the body was not placed take effect here. A kinematic body discards
        // them.
        b.body->setLinearVelocity(ToBt(b.rb->pendingVelocity_));
        b.body->setAngularVelocity(ToBt(b.rb->pendingAngular_));
    }
    b.rb->pendingVelocity_ = b.rb->pendingAngular_ = Vector3::zero();
    // Settles inWorld first, so that List files the body in the right list.
    UpdateMembership(b);
    List(b);
    MarkShapeDirty(b);
    ReassignSubtree(t);
    // Triggers and static colliders that were not under this body keep their place.
}

// With deleteConstraint false, the constraint and its two body pointers survive, so that
// TryBuildJoint can reuse them when the same bodies return. An active joint is queued again either
// way.
void PhysicsWorld::Impl::UnbuildJoint(JointProxy& jp, bool deleteConstraint) {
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

// Takes the body out of play but leaves the Bullet object where it is for a later PlaceBody. Its
// active colliders are queued again and may end up under a body higher up or standing alone.
void PhysicsWorld::Impl::ParkBody(BodyProxy& b, bool destroying) {
    if (!b.placed) return;
    while (!b.joints.empty()) UnbuildJoint(*b.joints.back(), destroying);
    // Each UnplaceCollider call shrinks the list, which ends the loop; going from the back avoids
    // renumbering the others.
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
    // With placed already false, this disables simulation for the body.
    Activate(b);
    // The body may be using a collider's own shape directly, and that shape can be replaced or
    // freed while the body is parked. The empty shape belongs to the body itself.
    if (body->getCollisionShape() != b.empty.get()) body->setCollisionShape(b.empty.get());
    b.layerBits = b.collideBits = 0;
    resolveNeeded = true;
}

// Works out the centre of mass from the children, moves their offsets so that it becomes Bullet's
// origin, then refreshes the shape, masks, mass, pose and joints.
void PhysicsWorld::Impl::RebuildBody(BodyProxy& b) {
    b.shapeDirty = false;
    Transform* t = b.t;
    const btTransform frame = BodyFrame(t);
    const btTransform inv = frame.inverse();
    btVector3 com(0, 0, 0);
    float total = 0;
    uint32_t layers = 0, collides = 0;
    for (ColliderProxy* p : b.children) {
        p->childRel = inv * ShapeWorld(*p);
        // Volume serves as the weight, with a tiny floor so that the total is not zero. Volumes 1
        // and 3 at x = 0 and x = 4 give a centre of 12 / 4 = 3, and the children then sit at -3
        // and +1.
        float w = std::max(Volume(*p), 1e-9f);
        com += p->childRel.getOrigin() * w;
        total += w;
        // The body carries one pair of masks, so they are the union over its colliders' layers.
        layers |= LayerBit(p->params.layer);
        collides |= Layers::CollisionMask(p->params.layer);
    }
    if (total > 0) com /= total;
    const Vector3 oldCom = b.com;
    b.com = ToV(com);
    for (size_t i = 0; i < b.children.size(); ++i) {
        btTransform rel = b.children[i]->childRel;
        rel.setOrigin(rel.getOrigin() - com);
        // The false puts off the box update, which is then done once after the loop.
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
        // The quaternions with w = 1 and w = -1 both mean no rotation. A turned shape still needs
        // the compound to hold its rotation.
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
        // Constraint frames are measured from the centre of mass. If it moves from x = 0 to x = 3,
        // an anchor at 1 becomes -2, which is the same point on the body.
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
    // Gaining the first collider or losing the last can end or begin dormancy for a kinematic
    // body.
    UpdateMembership(b);
    if (b.inWorld) dyn.updateSingleAabb(body);
    RefreshPairs(body);
}

// Returns false when a body it needs is not placed yet, which keeps the joint queued for a later
// Resolve. True means there is nothing left to do, even for the joint that connects a body to
// itself.
bool PhysicsWorld::Impl::TryBuildJoint(JointProxy& jp) {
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
    // A constraint kept through parking is good just for the same two bodies.
    if (jp.constraint && (jp.a != a || jp.b != b)) jp.constraint.reset();
    if (!jp.constraint) {
        const Transform* t = j->transform();
        Vector3 anchorW = t->TransformPoint(j->anchor);
        Vector3 ax = t->TransformDirection(j->axis).normalized();
        // A unit vector has squared length 1, so falling below 0.5 means the given axis was too
        // short to give a direction.
        if (ax.sqrMagnitude() < 0.5f) ax = t->right();
        Vector3 sw = t->TransformDirection(j->swingAxis);
        // Removes the part of the swing axis that lies along the twist axis, so the two are
        // perpendicular.
        sw = (sw - ax * Vector3::Dot(sw, ax)).normalized();
        if (sw.sqrMagnitude() < 0.5f) {
            // Takes up as a substitute unless the twist axis is nearly vertical, where up would be
            // almost parallel to it.
            Vector3 any = std::fabs(ax.y) < 0.9f ? Vector3::up() : Vector3::right();
            sw = (any - ax * Vector3::Dot(any, ax)).normalized();
        }
        Vector3 z = Vector3::Cross(ax, sw);
        // The axes form the columns, with twist on x, because a cone-twist constraint twists about
        // its frame's x axis.
        btMatrix3x3 basis(ax.x, sw.x, z.x, ax.y, sw.y, z.y, ax.z, sw.z, z.z);
        const float lo = std::min(j->lowTwistLimit, j->highTwistLimit), hi = std::max(j->lowTwistLimit, j->highTwistLimit);
        // Limits of -20 and 70 degrees give a middle of 25 and a span of 45 to either side.
        // Sorting them first lets the two be given in either order.
        const float mid = 0.5f * (lo + hi) * kDeg2Rad, span = 0.5f * (hi - lo) * kDeg2Rad;
        const btTransform w(basis, ToBt(anchorW));
        // An asymmetric twist range becomes a symmetric one about a turned rest frame.
        const btTransform wa = w * btTransform(btQuaternion(btVector3(1, 0, 0), -mid));
        btRigidBody& ra = *a->body;
        btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
        // Both frames come from the bodies' current poses, so the pose at the time of building
        // becomes the joint's reference.
        btTransform fa = ra.getWorldTransform().inverse() * wa;
        btTransform fb = rb.getWorldTransform().inverse() * w;
        jp.constraint = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
        auto limit = [](float deg) { return std::clamp(std::fabs(deg), 0.0f, 180.0f) * kDeg2Rad; };
        // Bullet's first span swings about the frame's z axis and its second about y, the swing
        // axis here, so the two limits go in crossed over.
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

// Applies the queued changes. The order matters: placing a body can queue colliders, placing
// colliders makes bodies dirty, and joints are built from the rebuilt poses.
void PhysicsWorld::Impl::Resolve() {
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
            // A rebuild can take a body out of this list, and the last entry then fills its slot.
            // Going backwards, that entry has already been visited, and the size check covers a
            // list that has shrunk.
            for (size_t i = dormant.size(); i-- > 0;)
                if (i < dormant.size() && dormant[i]->shapeDirty) RebuildBody(*dormant[i]);
        }
    });
    // Joints still waiting for a body are packed to the front of the queue, in their old order.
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
    // Placing bodies and colliders raises the flag again, though that work was done above. Joints
    // left in the queue wait for the next change that raises it.
    resolveNeeded = false;
}

void PhysicsWorld::Impl::AddWatch(ColliderProxy& p) {
    p.watch = static_cast<uint32_t>(watches.size());
    watches.push_back({p.t, p.t->changeStamp(), &p});
}

// The last entry moves into the gap and learns its new index. If p is itself the last entry, the
// lines still work, because its own index is cleared at the end.
void PhysicsWorld::Impl::RemoveWatch(ColliderProxy& p) {
    if (p.watch == kNoIndex) return;
    const uint32_t i = p.watch;
    watches[i] = watches.back();
    watches[i].p->watch = i;
    watches.pop_back();
    p.watch = kNoIndex;
}

// Does not touch the owner's lists or the watch, so the collider must have been unplaced and
// unwatched beforehand.
void PhysicsWorld::Impl::DestroyCollider(ColliderProxy* p) {
    if (p->object && p->inWorld) dyn.removeCollisionObject(p->object.get());
    std::erase(pendingColliders, p);
    RemoveFromAll(all, p);
    p->c->proxy_ = nullptr;
    delete p;
}

// ParkBody returns at once for a body that is already parked, so the rest must also cope with that
// state.
void PhysicsWorld::Impl::DestroyBody(BodyProxy* b) {
    ParkBody(*b, true);
    while (!b->joints.empty()) UnbuildJoint(*b->joints.back(), true);
    // A joint parked earlier is gone from b->joints but may still hold a constraint that refers to
    // this body, so the full list is searched.
    for (JointProxy* jp : allJoints)
        if (jp->a == b || jp->b == b) {
            UnbuildJoint(*jp, true);
        }
    // Parking leaves the body in Bullet, so it has to be removed here before it is freed.
    if (b->body && b->inWorld) dyn.removeRigidBody(b->body.get());
    b->inWorld = false;
    std::erase(pendingBodies, b);
    RemoveFromAll(allBodies, b);
    b->rb->proxy_ = nullptr;
    delete b;
}

void PhysicsWorld::Impl::DestroyJoint(JointProxy* jp) {
    // Cleared first, or UnbuildJoint would put the joint back in the queue.
    jp->active = false;
    UnbuildJoint(*jp, true);
    std::erase(pendingJoints, jp);
    jp->pending = false;
    RemoveFromAll(allJoints, jp);
    jp->j->proxy_ = nullptr;
    delete jp;
}

// ---------------------------------------------------------------------------------------------
// Rigidbody state

namespace {
// Null for a body that is missing or parked, which sends the callers to their fallback values.
btRigidBody* LiveBody(detail::BodyProxy* b) { return b && b->placed ? b->body.get() : nullptr; }
}  // namespace

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = LiveBody(proxy_)) return ToV(b->getLinearVelocity());
    return pendingVelocity_;
}

// Ignored for a placed kinematic body. Before placement the value is stored, and PlaceBody hands
// it over. A zero velocity does not wake a sleeping body.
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

namespace {
// Impulse equivalent of a force in each mode (Force and Acceleration span one fixed step).
float ImpulseScale(ForceMode mode, float mass) {
    // For mass 2 and a step of 0.02, an input of 10 becomes 0.2 as Force, 0.4 as Acceleration, 10
    // as Impulse and 20 as VelocityChange.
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

// Turning depends on inertia rather than mass, so ImpulseScale does not fit here; the last
// argument marks the two modes that are independent of mass.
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
    // A body enabled since the last sync has no Bullet box yet, so it is placed first.
    if (proxy_ && proxy_->active && !proxy_->placed) proxy_->owner_world->SyncTransforms();
    // Force acts at the body's closest point to the blast, so off-centre blasts spin it.
    Vector3 at = worldCenterOfMass();
    if (btRigidBody* b = LiveBody(proxy_)) {
        btVector3 mn, mx;
        b->getAabb(mn, mx);
        // Clamping gives the nearest point of the body's bounding box. A blast inside the box
        // gives its own position, so the distance is 0 and the force is full.
        at = {std::clamp(position.x, mn.x(), mx.x()), std::clamp(position.y, mn.y(), mx.y()),
              std::clamp(position.z, mn.z(), mx.z())};
    }
    const float dist = Vector3::Distance(at, position);
    if (radius > 0.0f && dist > radius) return;
    // Falls off linearly: at distance 4 with radius 10 the factor is 0.6. A radius of zero or less
    // means no limit and no fade.
    const float fade = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    Vector3 from = position;
    // Lowering the source tilts the push upwards; the distance above still uses the true position.
    from.y -= upwardsModifier;
    Vector3 dir = (worldCenterOfMass() - from).normalized();
    // A blast right at the centre has no direction, so it pushes straight up.
    if (dir.sqrMagnitude() < 0.5f) dir = Vector3::up();
    AddForceAtPosition(dir * (force * fade), at, mode);
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = LiveBody(proxy_)) return ToV(b->getCenterOfMassPosition());
    return transform()->position();
}

// A kinematic body reports false, even though Activate puts one without colliders into the
// sleeping state.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = LiveBody(proxy_);
    return b && !proxy_->kinematic && b->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace eng
