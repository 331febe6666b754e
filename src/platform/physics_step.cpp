// The fixed step: transforms mirrored into Bullet, settings polled, the simulation stepped,
// dynamic poses written back, and the trigger pairs turned into enter notifications.
#include "platform/physics_internal.h"

namespace eng {

// Handles a new scale first, then a new pose. A body part whose scale changed stops after marking
// its owner dirty, and Resolve does the rest.
void PhysicsWorld::Impl::OnColliderMoved(ColliderProxy& p) {
    if (!p.placed) return;
    const Vector3 s = p.t->lossyScale();
    if (s != p.scale) {
        p.scale = s;
        // Mesh shapes keep their points and take the scale separately, so no rebuild from the
        // collider is needed.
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
        // Ignores rounding noise: offsets under about 0.00001 units and near-equal rotations. The
        // absolute value is needed because q and -q are the same rotation.
        if ((rel.getOrigin() - cur.getOrigin()).length2() < 1e-10f &&
            std::fabs(std::fabs(rel.getRotation().dot(cur.getRotation())) - 1.0f) < 1e-7f)
            return;
        // Stored relative to the body frame, before the shift below, so that the next comparison
        // uses the same frame. The compound's children are relative to the centre of mass: with it
        // at (0, 1, 0), a part at (0, 1.5, 0) sits at (0, 0.5, 0).
        p.childRel = rel;
        rel.setOrigin(rel.getOrigin() - ToBt(b.com));
        b.compound->updateChildTransform(p.child, rel, true);
        dyn.updateSingleAabb(b.body.get());
    } else if (p.object) {
        p.object->setWorldTransform(ShapeWorld(p));
        dyn.updateSingleAabb(p.object.get());
    }
}

// Bullet places a body by its centre of mass, so the offset is added here and taken off again in
// WriteBack.
void PhysicsWorld::Impl::OnBodyMoved(BodyProxy& b) {
    Transform* t = b.t;
    b.stamp = t->changeStamp();
    btTransform wt = BodyFrame(t) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    btRigidBody* body = b.body.get();
    body->setWorldTransform(wt);
    // A kinematic body keeps its old interpolation transform: Bullet derives its velocity from the
    // difference, and RestKinematics reads that difference as a move.
    if (!b.kinematic) {
        body->setInterpolationWorldTransform(wt);
        body->activate(true);
    }
    if (!b.children.empty()) dyn.updateSingleAabb(body);
}

void PhysicsWorld::Impl::Sync() {
    // Nothing in the whole process moved and nothing joined since the last scan: Bullet
    // already holds every pose.
    const uint32_t global = Transform::globalChangeCount();
    if (!resolveNeeded && global == syncedGlobal && watches.size() == syncedWatches &&
        bodies.size() == syncedBodies)
        return;
    // Settles pending changes before the scan, so that it runs over current lists. The second call
    // below picks up what the scan itself marked, such as a scaled body part.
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
    // Read again, not taken from the value above, so that changes counted during this call are not
    // scanned for next time.
    syncedGlobal = Transform::globalChangeCount();
    syncedWatches = watches.size();
    syncedBodies = bodies.size();
}

// Finds changes by comparison, since components are edited without notice. Layer rules come first,
// then collider parameters, then body settings.
void PhysicsWorld::Impl::PollSettings() {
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
        // True when only the centre, size or direction changed. A primitive can then be rebuilt
        // where it is; other changes take the collider out and queue it to be placed anew.
        const bool sameKind = np.trigger == p.params.trigger && np.layer == p.params.layer &&
                              np.convex == p.params.convex && np.meshRev == p.params.meshRev;
        if (sameKind && (p.type == ShapeType::Box || p.type == ShapeType::Sphere || p.type == ShapeType::Capsule)) {
            // BuildShape reads the stored parameters, so they must be updated first.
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
        // Indices are used because ApplyBodyParams can move a body to the other list. The dormant
        // list is walked backwards, and the index is checked again in case the list shrank by more
        // than one.
        for (size_t i = 0; i < bodies.size(); ++i) ApplyBodyParams(*bodies[i], false);
        for (size_t i = dormant.size(); i-- > 0;)
            if (i < dormant.size() && !dormant[i]->rb->isKinematic) ApplyBodyParams(*dormant[i], false);
    });
}

void PhysicsWorld::Impl::WriteBack() {
    for (BodyProxy* b : bodies) {
        if (b->kinematic || !b->body->isActive()) continue;
        const btTransform& wt = b->body->getWorldTransform();
        const btQuaternion r = wt.getRotation();
        // The centre of mass offset must be turned with the body before it is subtracted. With an
        // offset of (0, 1, 0), a quarter turn about Z makes it (-1, 0, 0), so a Bullet origin at
        // (5, 0, 0) gives a position of (6, 0, 0).
        const btVector3 pos = wt.getOrigin() - quatRotate(r, ToBt(b->com));
        b->t->SetPositionAndRotation(ToV(pos), ToQ(r));
    }
    // Stamps are taken only after all poses are written. In a single pass, a later write that
    // touched an already stamped transform would look like an outside move to the next Sync.
    for (BodyProxy* b : bodies) {
        if (b->kinematic || !b->body->isActive()) continue;
        b->stamp = b->t->changeStamp();
        for (ColliderProxy* p : b->children)
            if (p->watch != kNoIndex) watches[p->watch].stamp = p->t->changeStamp();
    }
}

// Lets kinematic bodies sleep once they have stayed still for kKinematicRestSteps steps. It must
// run after Sync has pushed new poses and before the step overwrites the interpolation transform.
void PhysicsWorld::Impl::RestKinematics() {
    for (BodyProxy* b : bodies) {
        if (!b->kinematic || b->children.empty()) continue;
        btRigidBody* body = b->body.get();
        const int state = body->getActivationState();
        // Bullet saves a kinematic body's pose in its interpolation transform at every step
        // while it is awake; a different world transform is a move since then.
        if (!(body->getWorldTransform() == body->getInterpolationWorldTransform())) {
            b->stillSteps = 0;
            if (state == ISLAND_SLEEPING) body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (state == DISABLE_DEACTIVATION && ++b->stillSteps >= kKinematicRestSteps) {
            // Bullet's plain setter refuses to leave DISABLE_DEACTIVATION, so the state has to be
            // forced.
            body->forceActivationState(ISLAND_SLEEPING);
        }
    }
}

void PhysicsWorld::Impl::CollectTriggerPairs() {
    curPairs.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!Dispatcher::IsTrigger(o0) && !Dispatcher::IsTrigger(o1)) continue;
        // One manifold can hold contacts of several parts of a compound, so each point is traced
        // to its own colliders and filtered on its own.
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points that are close but still apart; those do not count as
            // touching.
            if (pt.getDistance() > 0.0f) continue;
            ColliderProxy* c0 = PartOf(o0, pt.m_index0);
            ColliderProxy* c1 = PartOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->placed || !c1->placed) continue;
            if (!c0->params.trigger && !c1->params.trigger) continue;
            if (!Layers::Collide(c0->params.layer, c1->params.layer)) continue;
            // Puts the lower id first, so that (7, 3) and (3, 7) become the same pair.
            if (c0->id > c1->id) std::swap(c0, c1);
            curPairs.push_back({c0->id, c1->id, c0->c, c1->c});
        }
    }
    std::sort(curPairs.begin(), curPairs.end());
    curPairs.erase(std::unique(curPairs.begin(), curPairs.end()), curPairs.end());
}

// Informs one side only; UpdateTriggers calls it a second time with the roles swapped.
void PhysicsWorld::Impl::Notify(Collider& self, Collider& other) {
    world.DispatchTriggerEnter(self.gameObject(), other);
    // The body's object hears about its parts' contacts too.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != self.gameObject())
        world.DispatchTriggerEnter(rb->gameObject(), other);
}

// Walks two sorted lists side by side to find pairs that are new in this step. With (1,2) and
// (3,4) before and (1,2) and (2,5) now, only (2,5) is entered; (3,4) drops out without an event
// and would enter again on its return.
void PhysicsWorld::Impl::UpdateTriggers() {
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
        // The first notification may have destroyed either collider, so both are fetched again.
        a = entered[i].a.get();
        b = entered[i].b.get();
        if (a && b) Notify(*b, *a);
    }
    entered.clear();
}

void PhysicsWorld::Impl::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(dt > 0.0f)) return;
    const float fixed = FixedStep();
    int n = 1;
    float h = dt;
    if (dt > fixed * 1.0001f) {
        // Splits a long frame into equal parts no longer than the fixed step: 0.05 at a step of
        // 0.02 gives 3 parts of about 0.0167. The small subtraction stops rounding from adding a
        // part to an exact multiple. Time beyond kMaxSubSteps fixed steps is dropped.
        n = std::min(PhysicsWorld::kMaxSubSteps, static_cast<int>(std::ceil(dt / fixed - 1e-4f)));
        h = std::min(dt, fixed * PhysicsWorld::kMaxSubSteps) / static_cast<float>(n);
    }
    PollSettings();
    for (int i = 0; i < n; ++i) {
        Sync();
        RestKinematics();
        // With zero substeps allowed, Bullet advances once by exactly h and does no splitting of
        // its own.
        dyn.stepSimulation(h, 0);
        ++dispatcher.step;
        WriteBack();
        // Run in each part, so a brief contact is still reported, and whatever the callbacks move
        // is picked up by the next Sync.
        UpdateTriggers();
    }
}

}  // namespace eng
