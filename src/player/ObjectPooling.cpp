#include "player/ObjectPooling.h"

#include <algorithm>

using namespace eng;

namespace Tolvane::Manager {

REFLECT(ObjectPooling, "ObjectPooling") {
    REFLECT_FIELDS(poolTags, poolPrefabs, poolSizes);
}

void ObjectPooling::Awake() {
    Instance = this;
    if (!pools.empty()) return;
    const size_t n = std::min({poolTags.size(), poolPrefabs.size(), poolSizes.size()});
    if (n != poolTags.size() || n != poolPrefabs.size() || n != poolSizes.size())
        Log::Write("ObjectPooling: poolTags, poolPrefabs and poolSizes differ in length; extra entries ignored");
    for (size_t i = 0; i < n; ++i) pools.push_back({poolTags[i], poolPrefabs[i], poolSizes[i]});
}

void ObjectPooling::Start() {
    for (const Pool& pool : pools) {
        if (poolDictionary.count(pool.tag)) {
            Log::Write("ObjectPooling: pool " + pool.tag + " listed twice; the first one is kept");
            continue;
        }
        Queue& q = poolDictionary[pool.tag];
        GameObject* holder = GameObject::Create(pool.tag, world());
        if (!pool.prefab || pool.size <= 0) continue;
        q.items.reserve(static_cast<size_t>(pool.size));
        for (int i = 0; i < pool.size; ++i) {
            GameObject* obj = Instantiate(pool.prefab.get(), holder->transform());
            if (!obj) break;
            obj->SetActive(false);
            q.items.emplace_back(obj);
        }
    }
}

void ObjectPooling::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

GameObject* ObjectPooling::SpawnFromPool(std::string_view tag, const Vector3& position, const Quaternion& rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end() || it->second.items.empty()) {
        Warn(tag);
        return nullptr;
    }
    Queue& q = it->second;
    // The oldest object goes out again, wherever it is; a destroyed one is skipped for good.
    for (size_t tries = 0; tries < q.items.size(); ++tries) {
        GameObject* obj = q.items[q.front].get();
        q.front = (q.front + 1) % q.items.size();  // it moves to the back of the queue
        if (!obj) continue;
        obj->SetActive(false);  // resets it (a bullet stops flying when it is switched off)
        obj->transform()->SetPositionAndRotation(position, rotation);
        obj->SetActive(true);
        return obj;
    }
    Warn(tag);
    return nullptr;
}

void ObjectPooling::Warn(std::string_view tag) {
    // Once per tag: a missing pool is a set-up error, and callers ask again on every shot.
    for (const auto& t : warned_)
        if (t == tag) return;
    warned_.emplace_back(tag);
    Log::Info("Havuzda ", tag, " taginda eleman yok");
}

int ObjectPooling::PoolCount(std::string_view tag) const {
    auto it = poolDictionary.find(tag);
    return it == poolDictionary.end() ? 0 : static_cast<int>(it->second.items.size());
}

}  // namespace Tolvane::Manager
