// The World: the live scene. It owns every GameObject of the running game, drives the
// component lifecycle, defers destruction, and switches scenes.
//
// Lifecycle rules (what game code can rely on):
// - Awake runs once, when the component is created on an object that is active in the
//   hierarchy, or on its object's first activation. OnEnable follows Awake and runs again every
//   time the component becomes enabled on an active object; OnDisable is its mirror.
// - Building a scene or instantiating a template runs Awake and OnEnable of every new object
//   (in file / hierarchy order) only after the whole tree exists, so references between the new
//   objects are valid inside Awake. Start runs before the component's first Update, in the Start
//   phase of the next frame (loop.h).
// - Destroy(obj, delay) is deferred to the end of the frame (at least): the object stays
//   readable until then. On destruction OnDisable (if enabled) and OnDestroy (if awoken) run,
//   then every Ref to it reads null.
// - Adding, destroying, activating or reparenting objects inside a callback is safe: objects
//   created during a phase are picked up by the next phase, removals are deferred.
// - LoadScene(name) takes effect at the end of the current frame: every object not marked with
//   DontDestroyOnLoad is destroyed, then the new scene is built.
//
// Per-world engine facilities (physics world, tweens, routines, renderer lists, UI) live in
// typed slots: world.Get<PhysicsWorld>() creates the slot on first use.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/object.h"

namespace eng {

// Base of the per-world state of an engine facility.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Called once the world is about to destroy every object (scene switch or shutdown).
    virtual void OnSceneUnload() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static shortcuts (GameObject::Create, Find..., Destroy) act on.
    static World* current();
    static void SetCurrent(World* w);

    // False for template storage: objects exist but get no lifecycle callbacks.
    bool lifecycleEnabled = true;

    GameObject* CreateObject(std::string_view name);

    // Holds back Awake/OnEnable of objects created between Begin and End; End runs them in
    // creation order. Nested pairs are allowed.
    void BeginBatch();
    void EndBatch();

    void Destroy(Object* obj, float delaySeconds = 0.0f);
    // Destroys at once, including children. For engine code (scene switch, tests).
    void DestroyImmediate(GameObject* obj);
    void DontDestroyOnLoad(GameObject* obj);

    // Lookups over active objects (FindWithTag and friends ignore inactive ones).
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    // In creation order. The matches of each type are remembered until an object or component
    // is added or removed, so repeated queries cost only their filtering.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t objectCount() const { return objects_.size(); }

    // Scenes. The builder turns a scene name into objects (the content loader installs it);
    // it returns false when the scene does not exist.
    using SceneBuilder = std::function<bool(World&, const std::string& name)>;
    void SetSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    void LoadScene(std::string_view name);     // deferred to the end of the frame
    bool LoadSceneNow(std::string_view name);  // immediate; for boot and tests
    bool SceneExists(std::string_view name) const;
    using SceneExistsFn = std::function<bool(const std::string&)>;
    void SetSceneExists(SceneExistsFn f) { exists_ = std::move(f); }
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    const std::string& pendingSceneName() const { return pendingScene_; }
    int sceneLoadCount() const { return sceneLoads_; }

    // Frame phases, called by the loop (loop.h) in this order.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void ProcessDestroys();   // deferred destroys whose time has come
    void ProcessSceneLoad();  // a requested scene switch
    void DispatchTriggerEnter(GameObject* obj, class Collider& other);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    template <class S>
    S& Get() {
        const std::type_index key(typeid(S));
        for (auto& [k, s] : systems_)
            if (k == key) return static_cast<S&>(*s);
        systems_.emplace_back(key, std::make_unique<S>(*this));
        return static_cast<S&>(*systems_.back().second);
    }

    // Engine internals used by GameObject and Component.
    void OnComponentAdded(Component* c);
    void OnActivationChanged(const std::vector<GameObject*>& changed, bool nowActive);
    void OnComponentEnabledChanged(Component* c);

private:
    void Awaken(GameObject* go);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void QueueStart(Component* c);
    void ReallyDestroy(GameObject* go);
    void ReallyDestroyComponent(Component* c);
    void DestroyAllForSceneSwitch();
    void Compact();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> batchQueue_;
    int batchDepth_ = 0;
    struct PendingDestroy {
        RefBase target;
        double time;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<PendingDestroy> destroyScratch_;
    bool needsCompact_ = false;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;

    // Components of one queried type (each with the pointer cast to that type), in creation
    // order. An entry catches up with the components added since its last query (addedLog_)
    // instead of walking the whole scene again; dead components leave every entry in Compact.
    // An entry that fell behind a cleared log (epoch) is rebuilt from the whole scene.
    using CastFn = void* (*)(Component*);
    struct TypeMatches {
        uint64_t epoch = ~0ull;
        size_t logPos = 0;
        std::vector<std::pair<Component*, void*>> items;
    };
    const std::vector<std::pair<Component*, void*>>& MatchesOf(std::type_index type, CastFn cast) const;
    uint64_t structureRevision_ = 0;  // objects or components added or removed
    mutable std::vector<std::pair<std::type_index, TypeMatches>> typeMatches_;
    std::vector<Component*> addedLog_;  // components added since the log was last cleared
    uint64_t logEpoch_ = 0;
    SceneBuilder builder_;
    SceneExistsFn exists_;
    std::string sceneName_;
    std::string pendingScene_;
    int sceneLoads_ = 0;
    bool tearingDown_ = false;
};

// Static shortcuts on the current world, as game code expects them.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr) {
    GameObject* go = Instantiate(originalComponent->gameObject(), parent);
    return go ? go->template GetComponent<T>() : nullptr;
}
void Destroy(Object* obj, float delaySeconds = 0.0f);
void DontDestroyOnLoad(GameObject* obj);

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    const auto& matches = MatchesOf(typeid(T), [](Component* c) -> void* { return detail::CastTo<T>(c); });
    for (const auto& [c, cast] : matches) {
        const GameObject* o = c->gameObject();
        if (c->destroyed() || o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        out.push_back(static_cast<T*>(cast));
    }
}

namespace SceneManager {
void LoadScene(std::string_view name);
const std::string& ActiveSceneName();
}  // namespace SceneManager

}  // namespace eng
