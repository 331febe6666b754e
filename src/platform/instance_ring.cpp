/*
 * Hands out ready-made copies of prefabs in rotation, so that repeated effects need no new
 * objects. Prepare fills a ring with switched-off copies; both forms of Take get the next one from
 * Ready, place it and switch it on last. KeepForReuse stops a copy's particle systems from
 * destroying its objects, so the copy keeps the shape that ResetParts matches against the prefab.
 */
#include "platform/instance_ring.h"

#include <algorithm>

#include "platform/particles.h"
#include "platform/routine.h"

namespace eng {

void KeepForReuse(GameObject* copy) {
    // Shared between calls, so it is cleared first and may be used by one thread at a time.
    static std::vector<ParticleSystem*> systems;  // reused: no allocation once it has grown
    systems.clear();
    copy->GetComponentsInChildren(systems, true);
    for (ParticleSystem* ps : systems)
        if (ps->stopAction == ParticleStopAction::Destroy)
            ps->stopAction = ps->gameObject() == copy ? ParticleStopAction::Disable : ParticleStopAction::None;
}

namespace {

GameObject* MakeCopy(const GameObject* prefab) {
    GameObject* copy = Instantiate(prefab);
    if (copy) KeepForReuse(copy);
    return copy;
}

// Puts every part of `copy` back where the same part sits in `prefab` (pieces thrown by physics
// come back assembled); the two trees have the same shape unless the copy was changed.
void ResetParts(const Transform* prefab, Transform* copy) {
    // Parts are paired by child index, and the smaller count keeps both lookups in range if the
    // copy gained or lost children. The root itself is not touched here.
    const int n = std::min(prefab->childCount(), copy->childCount());
    for (int i = 0; i < n; ++i) {
        const Transform* from = prefab->GetChild(i);
        Transform* to = copy->GetChild(i);
        // Only what moved is set: an untouched part keeps its change stamp.
        if (to->localPosition() != from->localPosition()) to->SetLocalPosition(from->localPosition());
        if (to->localRotation() != from->localRotation()) to->SetLocalRotation(from->localRotation());
        if (to->localScale() != from->localScale()) to->SetLocalScale(from->localScale());
        ResetParts(from, to);
    }
}

}  // namespace

void InstanceRings::Prepare(const GameObject* prefab, int count) {
    if (!prefab || count <= 0) return;
    for (const Ring& r : rings_)
        if (r.prefab == prefab) return;
    // The copies are made with this system's world as the current one. A break from the loop still
    // reaches the line that puts the previous world back.
    World* previous = World::current();
    World::SetCurrent(&world_);
    Ring ring{prefab, {}, 0};
    ring.copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject* copy = MakeCopy(prefab);
        // A failed copy ends the filling, but the ring is stored with what it has. If that is
        // nothing, Ready returns null and Take falls back to Instantiate.
        if (!copy) break;
        copy->SetActive(false);
        ring.copies.emplace_back(copy);
    }
    World::SetCurrent(previous);
    rings_.push_back(std::move(ring));
}

GameObject* InstanceRings::Take(const GameObject* prefab, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    GameObject* copy = Ready(prefab);
    if (!copy) {
        copy = Instantiate(prefab, position, rotation);
        if (!copy) return nullptr;
    } else {
        copy->transform()->SetPositionAndRotation(position, rotation);
    }
    if (parent) copy->transform()->SetParent(parent, true);
    copy->SetActive(true);
    return copy;
}

GameObject* InstanceRings::Take(const GameObject* prefab, Transform* parent) {
    GameObject* copy = Ready(prefab);
    if (!copy) return Instantiate(prefab, parent);
    Transform* t = copy->transform();
    t->SetParent(parent, false);
    // The root may still carry the pose of its last use, so position, rotation and scale are all
    // set again from the prefab.
    const Transform* from = prefab->transform();
    t->SetLocalPosition(from->localPosition());
    t->SetLocalRotation(from->localRotation());
    t->SetLocalScale(from->localScale());
    copy->SetActive(true);
    return copy;
}

// The next copy of the ring of `prefab`, switched off, at the root, its parts reset; null when
// the prefab has no ring.
GameObject* InstanceRings::Ready(const GameObject* prefab) {
    Ring* ring = nullptr;
    for (Ring& r : rings_)
        if (r.prefab == prefab) ring = &r;
    if (!ring || ring->copies.empty()) return nullptr;
    Ref<GameObject>& slot = ring->copies[ring->next];
    // With 3 copies next runs 0, 1, 2, 0, so the fourth Take gets the copy handed out first.
    ring->next = (ring->next + 1) % ring->copies.size();
    if (!slot || slot->destroyed()) slot = MakeCopy(prefab);
    GameObject* copy = slot.get();
    if (!copy) return nullptr;
    // Switching off a copy still on show ends its routines: a 3 second SwitchOff begun at 0 s
    // cannot hide a copy that is taken again at 2 s.
    copy->SetActive(false);
    copy->transform()->SetParent(nullptr, false);
    ResetParts(prefab->transform(), copy->transform());
    return copy;
}

Routine InstanceRings::SwitchOffAfter(Ref<GameObject> copy, float seconds) {
    co_await WaitForSeconds(seconds);
    // The Ref is held by value through the wait and tested after it, as the copy may have gone in
    // the meantime.
    if (copy) copy->SetActive(false);
}

void InstanceRings::SwitchOff(GameObject* copy, float seconds) {
    if (copy) copy->transform()->StartRoutine(SwitchOffAfter(Ref<GameObject>(copy), seconds));
}

int InstanceRings::size(const GameObject* prefab) const {
    for (const Ring& r : rings_)
        if (r.prefab == prefab) return static_cast<int>(r.copies.size());
    return 0;
}

}  // namespace eng
