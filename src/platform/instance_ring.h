// Rings of ready copies of a prefab, per world, for what appears over and over during play
// (bullet holes, hit effects): Prepare makes the copies up front, switched off; Take hands them
// out in turn, placed, parented and switched on, so a running level allocates nothing for them.
// When every copy is out, the one handed out longest ago is taken back and moved (it is
// switched off and on again, so its routines stop and its effects start afresh). A copy that
// was destroyed (with a parent it was put on) is made again. Take from a prefab that was never
// prepared makes a plain new copy, as Instantiate does. A scene switch empties the rings.
// A copy is handed out with its parts where the prefab has them. Copies are switched off, never
// destroyed, by their owners (SwitchOff) and by their own effects (a particle system that
// would destroy its object switches it off instead).
#pragma once

#include <vector>

#include "platform/scene.h"

namespace eng {

class Routine;

// Makes a copy fit to be shown again and again: an effect that would destroy its object when it
// stops switches it off instead (the root's system ends the copy's show, as it ended the
// original; a child's system no longer takes its own object away early).
void KeepForReuse(GameObject* copy);

class InstanceRings final : public WorldSystem {
public:
    explicit InstanceRings(World& w) : world_(w) {}

    // Makes `count` copies of `prefab` for this scene (once; later calls with the same prefab do
    // nothing).
    void Prepare(const GameObject* prefab, int count);
    // A copy of `prefab` at the world pose, a child of `parent` (world pose kept) when given.
    GameObject* Take(const GameObject* prefab, const Vector3& position, const Quaternion& rotation,
                     Transform* parent = nullptr);
    // A copy of `prefab` under `parent` with the prefab's local pose, as Instantiate(prefab,
    // parent) places it.
    GameObject* Take(const GameObject* prefab, Transform* parent);
    // Switches `copy` off `seconds` from now (a sequence of the copy's own, so it ends if the
    // copy is taken again before then).
    void SwitchOff(GameObject* copy, float seconds);
    // The copies ready or out for `prefab` (0 when it was never prepared).
    int size(const GameObject* prefab) const;

    void OnSceneUnload() override { rings_.clear(); }

private:
    GameObject* Ready(const GameObject* prefab);
    // A member function: clang with the sanitizers cannot build this coroutine as a free one.
    Routine SwitchOffAfter(Ref<GameObject> copy, float seconds);

    struct Ring {
        const GameObject* prefab;
        std::vector<Ref<GameObject>> copies;
        size_t next = 0;
    };
    World& world_;
    std::vector<Ring> rings_;
};

}  // namespace eng
