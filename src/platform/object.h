// Scene objects: Object (the base of everything that lives in a scene), weak handles (Ref),
// GameObject and Transform.
//
// Ownership: a World (scene.h) owns its GameObjects; a GameObject owns its components.
// Nobody else owns them. Every other pointer kept across frames must be a Ref<T>: a weak
// handle that reads as null once its target has been destroyed (Destroy is deferred to the end
// of the frame, see scene.h). Raw pointers are fine inside one call.
//
// Activation: `activeSelf` is the object's own flag; `activeInHierarchy` is true when it and
// all its parents are active. Components of inactive objects get no callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace eng {

class Object;
class GameObject;
class Component;
class Transform;
class World;
struct TypeInfo;

namespace detail {
// Shared, intrusively counted record that outlives its Object while handles point at it.
struct Anchor {
    Object* obj = nullptr;
    uint32_t refs = 0;
};
inline void Retain(Anchor* a) {
    if (a) ++a->refs;
}
inline void Release(Anchor* a) {
    if (a && --a->refs == 0) delete a;
}
}  // namespace detail

// Base of GameObject and Component. Not copyable: copies are made with Instantiate.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique per process, never reused.
    uint64_t instanceId() const { return id_; }
    detail::Anchor* anchor() const { return anchor_; }

protected:
    // Called by the world when the object is really destroyed: every handle reads null from now on.
    void Orphan();
    friend class World;

private:
    detail::Anchor* anchor_;
    uint64_t id_;
};

// Untyped weak handle; Ref<T> adds the type. All handles share this layout so the engine can
// rewrite references generically (prefab copies remap their internal references).
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) : a_(o ? o->anchor() : nullptr) { detail::Retain(a_); }
    RefBase(const RefBase& o) : a_(o.a_) { detail::Retain(a_); }
    RefBase(RefBase&& o) noexcept : a_(o.a_) { o.a_ = nullptr; }
    RefBase& operator=(const RefBase& o) {
        if (a_ != o.a_) {
            detail::Retain(o.a_);
            detail::Release(a_);
            a_ = o.a_;
        }
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        if (this != &o) {
            detail::Release(a_);
            a_ = o.a_;
            o.a_ = nullptr;
        }
        return *this;
    }
    ~RefBase() { detail::Release(a_); }

    Object* object() const { return a_ ? a_->obj : nullptr; }
    void Reset(const Object* o = nullptr) { *this = RefBase(o); }
    // True when the handle was set once and its target is gone.
    bool dangling() const { return a_ && !a_->obj; }

protected:
    detail::Anchor* a_ = nullptr;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : RefBase(static_cast<const RefBase&>(o)) {}

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
};

// Components: see component.h. Declared here so GameObject can hold and search them.
class Component : public Object {
public:
    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    World* world() const;

    // A disabled component gets no Update/LateUpdate; OnDisable runs when it is switched off.
    // Its routines keep running (they stop only when the object is deactivated or destroyed).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // enabled and its object active in the hierarchy
    bool isActiveAndEnabled() const;
    // Destroy was requested for this component (or it is already gone).
    bool destroyed() const { return destroyed_ || dead_; }

    // Lifecycle, called by the engine (scene.h lists when).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(class Collider& other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Reflection data of the concrete class, or null for classes that never registered.
    virtual const TypeInfo* type() const { return nullptr; }

    // Shortcuts to the object's lookups.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;
    std::string_view name() const;

    // Timed sequences (routine.h) and delayed calls by method name.
    class RoutineHandle StartRoutine(class Routine r);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();
    // Calls the registered method `method` (reflect.h) after `delay` seconds of scaled time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Engine bookkeeping (not for game code).
    enum Callbacks : uint8_t { kUpdate = 1, kLateUpdate = 2 };
    uint8_t callbacks_ = 0;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;       // Destroy was requested
    bool startQueued_ = false;
    bool batchPending_ = false;  // created inside a World batch; Awake waits for EndBatch
    bool dead_ = false;          // really destroyed; memory is freed at the end of ProcessDestroys
};

class Transform final : public Component {
public:
    Transform() = default;
    static TypeInfo& StaticTypeInfo();
    const TypeInfo* type() const override { return &StaticTypeInfo(); }

    // Local space (relative to the parent).
    const Vector3& localPosition() const { return localPos_; }
    const Quaternion& localRotation() const { return localRot_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);  // normalised on assignment
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // World space.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    void Rotate(const Vector3& eulerDeg);  // in local space
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target) { LookAt(target.position()); }

    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return rotation().inverse() * d; }
    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root() const;
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* p, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Room for `extra` more children, for objects that take children during play (bullet holes).
    void ReserveChildren(int extra) {
        if (extra > 0) children_.reserve(children_.size() + static_cast<size_t>(extra));
    }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Finds a descendant by a path of names ("Hand/Gun"); null when there is none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* p) const;

    // Bumped whenever this transform's world pose may have changed (its own or an ancestor's
    // change). Systems that mirror poses (physics, rendering caches) compare stamps. Reading the
    // stamp brings the world pose up to date, so the next change bumps it again.
    uint32_t changeStamp() const {
        if (worldDirty_) localToWorldMatrix();
        return stamp_;
    }
    // Bumped whenever any transform of the process changes; a system that mirrors poses can
    // skip its scan when this number has not moved since its last sync.
    static uint32_t globalChangeCount() { return globalChanges_; }

private:
    void MarkDirty();
    void MarkSubtreeDirty();
    Vector3 localPos_{};
    Quaternion localRot_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4 world_;
    mutable bool worldDirty_ = true;
    uint32_t stamp_ = 1;
    static inline uint32_t globalChanges_ = 0;
    friend class GameObject;
    friend class World;
};

class GameObject final : public Object {
public:
    // Creates an object in `world` (the current world when null) at the origin, as a root.
    static GameObject* Create(std::string_view name = "GameObject", World* world = nullptr);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }
    World* world() const { return world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool destroyed() const { return destroyed_; }  // Destroy was requested (the object lives until frame end)

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(const TypeInfo& type) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    ~GameObject() override;

private:
    GameObject() = default;
    Component* Attach(std::unique_ptr<Component> c, uint8_t callbacks);
    void UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed);
    friend class World;
    friend class Transform;

    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;  // DontDestroyOnLoad
    bool awakePending_ = false;
};

// ---- templates ----

namespace detail {
template <class T>
constexpr uint8_t CallbacksOf() {
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) f |= Component::kLateUpdate;
    return f;
}
}  // namespace detail

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::make_unique<T>(), detail::CallbacksOf<T>()));
}

namespace detail {
// dynamic_cast<T*>(c), remembered per concrete class: lookups by type run every frame over
// objects of a few dozen classes, and the answer (null, or the same pointer offset) is the same
// for every object of one class. A small direct-mapped table per T, keyed by the concrete
// class's type_info; a miss asks dynamic_cast and fills the slot.
template <class T>
T* CastTo(Component* c) {
    if (!c) return nullptr;
    struct Slot {
        const std::type_info* key = nullptr;
        std::ptrdiff_t delta = 0;
        bool match = false;
    };
    static thread_local Slot slots[16];
    const std::type_info* key = &typeid(*c);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(key) >> 4) & 15];
    if (slot.key != key) {
        T* t = dynamic_cast<T*>(c);
        slot.key = key;
        slot.match = t != nullptr;
        slot.delta = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
        return t;
    }
    return slot.match ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.delta) : nullptr;
}
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = detail::CastTo<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = detail::CastTo<T>(c.get()); t && !c->destroyed_) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
        if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* ch : transform_->children()) ch->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return go_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return go_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return go_->GetComponentInParent<T>();
}

}  // namespace eng
