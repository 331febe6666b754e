/*
 * Implements the object model: object identity, components, the transform hierarchy and
 * activation. Local poses are the stored truth; world matrices are cached, marked dirty down the
 * subtree on a change and rebuilt when next read. Activation is also derived, from an object's own
 * flag and its parent's state. SetActive and SetParent first update the flags of the whole
 * subtree, collecting what flipped, and only then tell the World. Routines and delayed invokes are
 * passed on to the world's RoutineScheduler, so the component needs a world by then.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace eng {

namespace {
// Starts at 1, so 0 is not handed out as an id.
uint64_t g_nextId = 1;

// Activation changes can nest (an OnDisable may deactivate another object), so each nesting
// level gets its own reusable list: toggling objects never allocates once warm.
class ChangedList {
public:
    ChangedList() {
        if (depth_ >= lists_.size()) lists_.emplace_back();
        list_ = &lists_[depth_++];
        list_->clear();
    }
    // Lists must be released in the reverse order they were taken, which scoped locals guarantee.
    // The vector keeps its capacity for the next use at this depth.
    ~ChangedList() { --depth_; }
    std::vector<GameObject*>& get() { return *list_; }

private:
    static inline std::vector<std::vector<GameObject*>> lists_ = [] {
        std::vector<std::vector<GameObject*>> v(8);
        for (auto& l : v) l.reserve(64);
        return v;
    }();
    static inline size_t depth_ = 0;
    std::vector<GameObject*>* list_;
};
}  // namespace

// ---- Object ----

Object::Object() : anchor_(new detail::Anchor{this, 1}), id_(g_nextId++) {}

// The anchor can outlive the object while others still count on it; the null pointer tells them
// the object is gone. Release gives up the count of 1 taken in the constructor.
Object::~Object() {
    anchor_->obj = nullptr;
    detail::Release(anchor_);
}

// Makes the object look gone to anchor holders while its memory still exists. The count is kept,
// since the destructor releases it.
void Object::Orphan() { anchor_->obj = nullptr; }

// ---- Component ----

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }
World* Component::world() const { return go_ ? go_->world() : nullptr; }
const std::string& Component::tag() const { return go_->tag; }
bool Component::CompareTag(std::string_view t) const { return go_->tag == t; }
std::string_view Component::name() const { return go_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

// The flag is written before the world is told, so callbacks see the new state. Setting the same
// value again notifies nobody.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (go_ && go_->world()) go_->world()->OnComponentEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
    return world()->Get<RoutineScheduler>().Start(this, std::move(r));
}
void Component::StopRoutine(const RoutineHandle& h) { world()->Get<RoutineScheduler>().Stop(h); }
void Component::StopAllRoutines() { world()->Get<RoutineScheduler>().StopAll(this); }

static const MethodInfo* FindMethodOrLog(const Component* c, std::string_view method) {
    const TypeInfo* t = c->type();
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m)
        Log::Once(std::string("Invoke: no method '") + std::string(method) + "' on " + (t ? t->name : "an unregistered component"));
    return m;
}

void Component::Invoke(std::string_view method, float delay) {
    if (const MethodInfo* m = FindMethodOrLog(this, method)) world()->Get<RoutineScheduler>().Invoke(this, m, delay, 0.0f);
}
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    // Invoke passes a rate of 0 for a single call, so a repeat with a rate of 0 or less is raised
    // to 0.0001 to remain a repeat.
    if (const MethodInfo* m = FindMethodOrLog(this, method))
        world()->Get<RoutineScheduler>().Invoke(this, m, delay, rate > 0 ? rate : 0.0001f);
}
void Component::CancelInvoke() { world()->Get<RoutineScheduler>().CancelInvoke(this, nullptr); }
void Component::CancelInvoke(std::string_view method) {
    const TypeInfo* t = type();
    // An unknown method must stop here: passing null on would make the same call as the overload
    // without a name.
    if (const MethodInfo* m = t ? t->FindMethod(method) : nullptr) world()->Get<RoutineScheduler>().CancelInvoke(this, m);
}
bool Component::IsInvoking(std::string_view method) const {
    const TypeInfo* t = type();
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    return m && world()->Get<RoutineScheduler>().IsInvoking(this, m);
}

// ---- Transform ----

REFLECT(Transform, "Transform") {}

// The global counter rises on every change, even when the subtree is already dirty and the walk
// below ends at once.
void Transform::MarkDirty() {
    ++globalChanges_;
    MarkSubtreeDirty();
}

// A transform that is already dirty has dirty descendants too (nobody read a pose of the subtree
// since), and its stamp already differs from what any reader saw: the walk stops there. Moving
// a soldier who carries hundreds of hidden parts then costs one step per frame, not hundreds.
void Transform::MarkSubtreeDirty() {
    if (worldDirty_) return;
    worldDirty_ = true;
    ++stamp_;
    for (Transform* c : children_) c->MarkSubtreeDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPos_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRot_ = q.normalized();
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

// Rebuilding goes through the parent first, so a clean transform has only clean ancestors. The
// early stop in MarkSubtreeDirty depends on that.
const Matrix4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4 local = Matrix4::TRS(localPos_, localRot_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    const Matrix4& m = localToWorldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Multiplies local rotations up the chain instead of taking them out of the matrix, where scale is
// mixed in.
Quaternion Transform::rotation() const {
    Quaternion q = localRot_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRot_ * q;
    return q;
}

// Multiplies scales axis by axis and ignores rotation: under a parent scaled (2, 1, 1), a child
// turned 90 degrees about z still reports 2 on x.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for the local rotation.
    SetLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

// Writes both fields before a single MarkDirty, so the change is counted once.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        localPos_ = parent_->InverseTransformPoint(p);
        localRot_ = (parent_->rotation().inverse() * q).normalized();
    } else {
        localPos_ = p;
        localRot_ = q.normalized();
    }
    MarkDirty();
}

void Transform::Rotate(const Vector3& e) { SetLocalRotation(localRot_ * Quaternion::Euler(e)); }

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->IsChildOf(this)) return;  // would make a cycle
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // The world pose must be read before parent_ changes, as all three getters go through it.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        if (p) {
            localPos_ = p->InverseTransformPoint(wp);
            localRot_ = (p->rotation().inverse() * wr).normalized();
            Vector3 ps = p->lossyScale();
            // Divides out the parent's scale: a world scale of 2 under a parent of 4 becomes 0.5.
            // On an axis where the parent's scale is 0 the world value is kept, avoiding a
            // division by zero.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        } else {
            localPos_ = wp;
            localRot_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    GameObject* go = gameObject();
    bool parentActive = !p || p->gameObject()->activeInHierarchy();
    ChangedList list;
    auto& changed = list.get();
    // Read before the update. If anything flipped, this object did too, so !before is the new
    // state of every object in the list.
    bool before = go->activeInHierarchy_;
    go->UpdateActiveInHierarchy(parentActive, changed);
    if (!changed.empty() && go->world()) go->world()->OnActivationChanged(changed, !before);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after removal: in [a, b, c], moving a to 1 gives [b, a, c], and 99 is
// clamped to 2. Poses do not depend on sibling order, so nothing is marked dirty.
void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    i = std::clamp(i, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + i, this);
}

// Each path part is matched against direct children only, and the first match is final, with no
// return to a later sibling of the same name. An empty path gives this transform, and a trailing
// slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// ---- GameObject ----

GameObject* GameObject::Create(std::string_view name, World* world) {
    // A caller that passes no world needs a current one, as the result is used at once.
    if (!world) world = World::current();
    return world->CreateObject(name);
}

GameObject::~GameObject() = default;

// Owner and callbacks are set before the world hears of the component, so it is complete by then.
// The raw pointer stays valid because the object itself does not move with the unique_ptr.
Component* GameObject::Attach(std::unique_ptr<Component> c, uint8_t callbacks) {
    c->go_ = this;
    c->callbacks_ = callbacks;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (world_) world_->OnComponentAdded(raw);
    return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.factory) return nullptr;
    return Attach(type.factory(), type.callbacks);
}

// Passes over components marked destroyed but still in the list, and those without a registered
// type. The first match in order of attachment wins.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->type() && c->type()->IsA(type)) return c.get();
    return nullptr;
}

// Only sets flags and collects, parents before children; no callback runs here, so the hierarchy
// cannot change during the walk. A child whose own flag is off stays inactive when its parent is
// switched on.
void GameObject::UpdateActiveInHierarchy(bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (Transform* c : transform_->children()) c->gameObject()->UpdateActiveInHierarchy(now, changed);
}

// Under an inactive parent only the object's own flag changes; the list stays empty and the world
// is not told.
void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Transform* p = transform_->parent();
    bool parentActive = !p || p->gameObject()->activeInHierarchy();
    ChangedList list;
    auto& changed = list.get();
    UpdateActiveInHierarchy(parentActive, changed);
    if (!changed.empty() && world_) world_->OnActivationChanged(changed, activeInHierarchy_);
}

}  // namespace eng
