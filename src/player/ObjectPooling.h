// The level's pool of bullets and shell casings. Every pooled object is made once, on the
// pool's first frame, and then handed out in rotation: SpawnFromPool always reuses the oldest
// object of its tag, even one still in flight (it is simply moved), so firing never creates
// objects while a level runs.
//
// Tags the game uses: "HeawyBullet" (the soldier's bullets, also fired by trench enemies),
// "EnemyBullet" (bullets of the other enemies) and "BosKovan" (shell casings).
//
// Content sets the pools as three parallel lists (poolTags, poolPrefabs, poolSizes): entry i
// of each describes pool i.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace Tolvane::Manager {

class ObjectPooling : public eng::Component {
    COMPONENT(ObjectPooling)
public:
    struct Pool {
        std::string tag;
        eng::Ref<eng::GameObject> prefab;  // the template copied `size` times
        int size = 0;
    };

    static inline eng::Ref<ObjectPooling> Instance;

    std::vector<Pool> pools;
    // Scene values, zipped into `pools` when the component is created.
    std::vector<std::string> poolTags;
    std::vector<eng::Ref<eng::GameObject>> poolPrefabs;
    std::vector<int> poolSizes;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The next object of the tag's queue, placed at position/rotation and active; null (with a
    // warning) when no pool has that tag or the pools are not built yet.
    eng::GameObject* SpawnFromPool(std::string_view tag, const eng::Vector3& position, const eng::Quaternion& rotation);

    // How many objects the tag's pool holds (0 for an unknown tag).
    int PoolCount(std::string_view tag) const;

private:
    // First-in-first-out queue over a fixed ring: the front is the oldest object handed out.
    struct Queue {
        std::vector<eng::Ref<eng::GameObject>> items;
        size_t front = 0;
    };
    std::map<std::string, Queue, std::less<>> poolDictionary;
    std::vector<std::string> warned_;  // tags already reported missing
    void Warn(std::string_view tag);
};

}  // namespace Tolvane::Manager
