#include "platform/instance_ring.h"

namespace eng {

void InstanceRings::Prepare(const GameObject* prefab, int count) {
    if (!prefab || count <= 0) return;
    for (const Ring& r : rings_)
        if (r.prefab == prefab) return;
    World* previous = World::current();
    World::SetCurrent(&world_);
    Ring ring{prefab, {}, 0};
    ring.copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject* copy = Instantiate(prefab);
        if (!copy) break;
        copy->SetActive(false);
        ring.copies.emplace_back(copy);
    }
    World::SetCurrent(previous);
    rings_.push_back(std::move(ring));
}

GameObject* InstanceRings::Take(const GameObject* prefab, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    Ring* ring = nullptr;
    for (Ring& r : rings_)
        if (r.prefab == prefab) ring = &r;
    GameObject* copy = nullptr;
    if (ring && !ring->copies.empty()) {
        Ref<GameObject>& slot = ring->copies[ring->next];
        ring->next = (ring->next + 1) % ring->copies.size();
        if (!slot || slot->destroyed()) slot = Instantiate(prefab);
        copy = slot.get();
        if (!copy) return nullptr;
        copy->SetActive(false);
        copy->transform()->SetParent(nullptr, false);
        copy->transform()->SetPositionAndRotation(position, rotation);
    } else {
        copy = Instantiate(prefab, position, rotation);
        if (!copy) return nullptr;
    }
    if (parent) copy->transform()->SetParent(parent, true);
    copy->SetActive(true);
    return copy;
}

int InstanceRings::size(const GameObject* prefab) const {
    for (const Ring& r : rings_)
        if (r.prefab == prefab) return static_cast<int>(r.copies.size());
    return 0;
}

}  // namespace eng
