// Helpers the level-content tests share: loading content into a world where nothing runs,
// finding objects and components, the world box of a box collider, and the level list.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "boot/Kontrol.h"
#include "platform/content.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace level_content {

constexpr float kLeftBound = -4.1f;  // the soldier's lateral range on an open road
constexpr float kRightBound = 4.0f;
constexpr float kSoldierHeight = 1.8f;

// Content loads into worlds whose components stay asleep: nothing runs, nothing is spawned.
struct QuietWorld {
    eng::World world;
    eng::World* previous = eng::World::current();
    QuietWorld() {
        world.lifecycleEnabled = false;
        eng::World::SetCurrent(&world);
    }
    ~QuietWorld() { eng::World::SetCurrent(previous); }
};

inline std::vector<eng::GameObject*> WithTag(eng::World& w, std::string_view tag) {
    std::vector<eng::GameObject*> out;
    for (const auto& o : w.objects())
        if (o->tag == tag) out.push_back(o.get());
    return out;
}

template <class T>
std::vector<T*> AllOf(eng::World& w) {
    std::vector<T*> out;
    for (const auto& o : w.objects()) o->GetComponents<T>(out);
    return out;
}

// The world-space box of a box collider (axis-aligned transforms, as the track uses).
inline eng::Bounds BoxOf(eng::BoxCollider* box) {
    eng::Transform* t = box->transform();
    const eng::Vector3 s = t->lossyScale();
    return {t->TransformPoint(box->center),
            {std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.y * s.y) / 2, std::fabs(box->size.z * s.z) / 2}};
}

// The level scenes the boot scene lists, in play order.
inline std::vector<std::string> LevelNames() {
    QuietWorld q;
    std::vector<std::string> names;
    if (!eng::Content::BuildScene(q.world, "Kontrol")) return names;
    if (auto* k = q.world.FindObjectOfType<Kontrol>(true)) names = k->_levelName;
    return names;
}

}  // namespace level_content
