/*
 * Keeps the objects of a World alive and drives their components through Awake, OnEnable, Start,
 * the updates, OnDisable and OnDestroy. Creation registers a component in raw-pointer lists
 * (updaters, start queue, type cache log) beside the owning vectors. Destruction works in two
 * steps: ReallyDestroy runs the callbacks and sets dead_, then Compact purges the raw lists and
 * frees the memory. Batches hold Awake back while Instantiate copies a tree, so callbacks see
 * finished fields and references. Scene switches are requested by name and carried out later by
 * ProcessSceneLoad.
 */
#include "platform/scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/time.h"

namespace eng {

namespace {
// The first World constructed claims this slot, and its destructor empties it if it still holds
// that World. The free functions at the end of the file work on whatever World is set here.
World* g_current = nullptr;
// Also the reserved capacity of addedLog_: OnComponentAdded empties the log on reaching this size,
// so its push_back does not reallocate.
constexpr size_t kAddedLogLimit = 4096;
}

World* World::current() { return g_current; }
void World::SetCurrent(World* w) { g_current = w; }

World::World() {
    objects_.reserve(1024);
    addedLog_.reserve(kAddedLogLimit);
    updaters_.reserve(512);
    lateUpdaters_.reserve(64);
    startQueue_.reserve(256);
    destroyQueue_.reserve(256);
    destroyScratch_.reserve(256);
    if (!g_current) g_current = this;
}

World::~World() {
    // Makes ReallyDestroy leave the RoutineScheduler alone during teardown.
    tearingDown_ = true;
    // Objects go first (their OnDestroy may still use engine systems), then the systems.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        // Only roots are destroyed here, since ReallyDestroy recurses into children. The loop
        // rereads size() because an OnDestroy callback may create objects.
        if (!o->transform()->parent() && !o->transform()->dead_) ReallyDestroy(o);
    }
    Compact();
    objects_.clear();
    ++structureRevision_;
    systems_.clear();
    if (g_current == this) g_current = nullptr;
}

// Registers the object first and then attaches its Transform. transform_ is set before Attach
// because code here reads transform_->dead_ without a null check, so no object may stay without
// one.
GameObject* World::CreateObject(std::string_view name) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    go->name = std::string(name);
    go->world_ = this;
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    ++structureRevision_;
    auto t = std::make_unique<Transform>();
    raw->transform_ = t.get();
    raw->Attach(std::move(t), 0);
    return raw;
}

// Batches nest: only the EndBatch that brings the depth back to 0 wakes the held-back components.
void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    if (--batchDepth_ > 0) return;
    // Awake every held-back component of an active object, then OnEnable, in creation order.
    // Components added by these callbacks are not part of this batch (they run immediately).
    std::vector<GameObject*> queue;
    // Takes the queue away before any callback runs. An Awake that calls Instantiate then fills
    // and flushes a fresh batchQueue_ without disturbing this loop.
    queue.swap(batchQueue_);
    for (GameObject* go : queue) {
        if (go->transform_->dead_) continue;
        // Indexed, with size() reread, because Awake or OnEnable may add components to this same
        // object and reallocate the vector.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            // An object can be queued twice, as OnComponentAdded compares only with the last
            // entry. The cleared flag makes the second visit do nothing.
            if (!c->batchPending_) continue;
            c->batchPending_ = false;
            // On an inactive object the pending flag is already cleared, so OnActivationChanged
            // can wake the component later.
            if (!lifecycleEnabled || c->destroyed_ || !go->activeInHierarchy_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Tested again after Awake, which may have disabled the component, deactivated the
            // object or already caused OnEnable.
            if (c->enabled_ && !c->enableNotified_ && go->activeInHierarchy_) EnableComponent(c);
        }
    }
    if (batchQueue_.empty()) {
        queue.clear();
        batchQueue_.swap(queue);  // keep the capacity
    }
}

// Returns the cached list of live components that cast accepts, in creation order. If the list's
// epoch is current, only log entries from logPos onward are examined; otherwise all objects are
// scanned. The result refers to the cache itself, so later queries or a Compact can change it.
const std::vector<std::pair<Component*, void*>>& World::MatchesOf(std::type_index type, CastFn cast) const {
    TypeMatches* m = nullptr;
    for (auto& [t, entry] : typeMatches_)
        if (t == type) m = &entry;
    if (!m) m = &typeMatches_.emplace_back(type, TypeMatches{}).second;
    if (m->epoch != logEpoch_) {
        m->items.clear();
        for (const auto& o : objects_)
            for (const auto& c : o->components_)
                if (!c->dead_)
                    if (void* p = cast(c.get())) m->items.emplace_back(c.get(), p);
    } else {
        // Creation order is the order of the objects' ids, then of the components' ids.
        auto before = [](Component* a, Component* b) {
            const uint64_t ga = a->go_->instanceId(), gb = b->go_->instanceId();
            return ga != gb ? ga < gb : a->instanceId() < b->instanceId();
        };
        for (size_t i = m->logPos; i < addedLog_.size(); ++i) {
            Component* c = addedLog_[i];
            // Null marks a component that Compact removed after it was logged.
            if (!c || c->dead_) continue;
            void* p = cast(c);
            if (!p) continue;
            auto& items = m->items;
            // Usually the new component belongs at the end. One added late to an older object does
            // not: with matches on objects 5 and 9, a component new on object 7 must go between
            // them.
            if (items.empty() || before(items.back().first, c)) {
                items.emplace_back(c, p);
            } else {
                auto at = std::upper_bound(items.begin(), items.end(), c,
                                           [&](Component* x, const std::pair<Component*, void*>& e) { return before(x, e.first); });
                items.insert(at, {c, p});
            }
        }
    }
    m->epoch = logEpoch_;
    // Applies to both branches: a full scan has already seen everything in the log, so starting
    // the next query earlier would add duplicates.
    m->logPos = addedLog_.size();
    return m->items;
}

// Adds the component to the update lists and the log even when lifecycle callbacks are off. With
// them on, it either defers Awake to the batch, leaves it for the first activation, or runs Awake
// and OnEnable right away.
void World::OnComponentAdded(Component* c) {
    ++structureRevision_;
    // A long log (a scene being built) is dropped: the entries rebuild once on their next query.
    if (addedLog_.size() >= kAddedLogLimit) {
        addedLog_.clear();
        // Invalidates every cached logPos along with the log. With 4096 entries logged, the next
        // component lands at index 0, and a list that had read up to 4096 would otherwise miss it.
        ++logEpoch_;
    }
    addedLog_.push_back(c);
    if (c->callbacks_ & Component::kUpdate) updaters_.push_back(c);
    if (c->callbacks_ & Component::kLateUpdate) lateUpdaters_.push_back(c);
    if (!lifecycleEnabled) return;
    GameObject* go = c->go_;
    if (batchDepth_ > 0) {
        c->batchPending_ = true;
        if (batchQueue_.empty() || batchQueue_.back() != go) batchQueue_.push_back(go);
        return;
    }
    if (!go->activeInHierarchy_) return;  // Awake waits for the first activation
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed or disabled the component or deactivated its object, so all three
    // are checked again.
    if (c->enabled_ && !c->destroyed_ && go->activeInHierarchy_) EnableComponent(c);
}

void World::EnableComponent(Component* c) {
    // Set before OnEnable so that a component disabling itself inside that callback still gets its
    // matching OnDisable.
    c->enableNotified_ = true;
    c->OnEnable();
    QueueStart(c);
}

void World::DisableComponent(Component* c) {
    c->enableNotified_ = false;
    c->OnDisable();
}

void World::QueueStart(Component* c) {
    // started_ limits Start to one call per component, however often it is enabled; startQueued_
    // prevents a second queue entry while one is waiting.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

// Turns a change of enabled_ into callbacks. Nothing happens while the component is batch-pending
// or its object inactive; EndBatch or OnActivationChanged then reads enabled_ itself.
// enableNotified_ keeps OnEnable and OnDisable strictly alternating.
void World::OnComponentEnabledChanged(Component* c) {
    if (!lifecycleEnabled || c->batchPending_ || !c->go_->activeInHierarchy_ || c->dead_) return;
    if (c->enabled_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (!c->enableNotified_) EnableComponent(c);
    } else if (c->enableNotified_) {
        DisableComponent(c);
    }
}

void World::OnActivationChanged(const std::vector<GameObject*>& changed, bool nowActive) {
    if (!lifecycleEnabled) return;
    for (GameObject* go : changed) {
        if (go->transform_->dead_) continue;
        // Reads the object's present state rather than nowActive, since a callback on an earlier
        // object in the list may have switched this one again.
        if (!go->activeInHierarchy_) {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c->enableNotified_) DisableComponent(c);
            }
            // Runs after the OnDisable calls, so routines started from those callbacks are stopped
            // as well.
            Get<RoutineScheduler>().StopAllOn(go);
        } else {
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c->batchPending_ || c->destroyed_) continue;
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                if (c->enabled_ && !c->enableNotified_ && go->activeInHierarchy_) EnableComponent(c);
            }
        }
    }
    (void)nowActive;
}

// ---- frame phases ----

void World::RunStarts() {
    // Starts queued by these Start calls run in the same phase, so a component created in
    // Start still starts before the next Update.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared before the checks below: a component skipped for being disabled must be able to
        // enter the queue again when it is enabled.
        c->startQueued_ = false;
        if (c->dead_ || c->started_) continue;
        if (!c->enabled_ || !c->go_->activeInHierarchy_) continue;  // re-queued on enable
        // Set before the call, so disabling and re-enabling inside Start does not queue a second
        // Start.
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void World::RunUpdates() {
    // The count is fixed up front: components added by an Update call lie beyond n and are not
    // visited until the next frame.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (!c->dead_ && c->started_ && c->enabled_ && c->go_->activeInHierarchy_) c->Update();
    }
}

void World::RunLateUpdates() {
    const size_t n = lateUpdaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (!c->dead_ && c->started_ && c->enabled_ && c->go_->activeInHierarchy_) c->LateUpdate();
    }
}

void World::DispatchTriggerEnter(GameObject* obj, Collider& other) {
    if (!obj || obj->transform_->dead_ || !obj->activeInHierarchy_) return;
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        // Needs only a live, awoken component; enabled_ is not consulted, so disabled components
        // receive trigger events too.
        if (!c->dead_ && c->awoken_) c->OnTriggerEnter(other);
    }
}

void World::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (!go->activeInHierarchy_ || go->transform_->dead_) continue;
        for (size_t k = 0; k < go->components_.size(); ++k)
            if (go->components_[k]->awoken_) go->components_[k]->OnApplicationPause(paused);
    }
}

void World::SendApplicationQuit() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // Unlike the pause message, quit also reaches inactive objects, provided the component has
        // been awoken.
        if (go->transform_->dead_) continue;
        for (size_t k = 0; k < go->components_.size(); ++k)
            if (go->components_[k]->awoken_) go->components_[k]->OnApplicationQuit();
    }
}

// ---- destruction ----

void World::Destroy(Object* obj, float delay) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // With no delay the flag is set at once, so Find and the tag lookups skip the object
        // although it lives until ProcessDestroys. With a delay it stays visible until it falls
        // due.
        if (delay <= 0.0f) go->destroyed_ = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Once("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject");
            return;
        }
        if (delay <= 0.0f) c->destroyed_ = true;
    }
    // Stores an absolute due time: a delay of 2 requested at time 10 falls due at 12. The target
    // is held as a reference that ProcessDestroys resolves again, because it may be gone by then.
    destroyQueue_.push_back({RefBase(obj), Time::time + delay});
}

// Repeats passes over the queue until one destroys nothing. Memory is freed by a single Compact
// after the last pass.
void World::ProcessDestroys() {
    if (destroyQueue_.empty()) return;
    // Destroys requested by OnDestroy callbacks join the same pass.
    bool any = false;
    while (!destroyQueue_.empty()) {
        destroyScratch_.clear();
        destroyScratch_.swap(destroyQueue_);
        bool progressed = false;
        for (auto& d : destroyScratch_) {
            Object* o = d.target.object();
            if (!o) continue;
            if (d.time > Time::time + 1e-9) {
                // Entries not yet due go back into the queue, so it may never become empty. At
                // time 5 with entries for 5 and 9, pass one destroys the first and requeues the
                // second; pass two makes no progress and ends the loop.
                destroyQueue_.push_back(std::move(d));
                continue;
            }
            progressed = true;
            any = true;
            if (auto* go = dynamic_cast<GameObject*>(o)) ReallyDestroy(go);
            else if (auto* c = dynamic_cast<Component*>(o)) ReallyDestroyComponent(c);
        }
        if (!progressed) break;
    }
    destroyScratch_.clear();
    if (any) Compact();
}

// Runs the callbacks and frees the object before returning, so obj and pointers to its components
// or children are invalid afterwards.
void World::DestroyImmediate(GameObject* obj) {
    if (!obj) return;
    ReallyDestroy(obj);
    Compact();
}

// Runs OnDisable, then OnDestroy, then stops the routines, so both callbacks still see a live
// component. Its memory stays until Compact.
void World::ReallyDestroyComponent(Component* c) {
    if (c->dead_) return;
    if (c->enableNotified_ && lifecycleEnabled) DisableComponent(c);
    if (c->awoken_ && lifecycleEnabled) c->OnDestroy();
    if (lifecycleEnabled) Get<RoutineScheduler>().StopAll(c);
    c->dead_ = true;
    c->Orphan();
    needsCompact_ = true;
}

// Tears down a whole subtree but frees nothing; a second call on a dead object returns at once.
void World::ReallyDestroy(GameObject* go) {
    if (go->transform_->dead_) return;
    go->destroyed_ = true;
    // Children first, so each OnDestroy still sees its parents alive.
    for (size_t i = go->transform_->children_.size(); i-- > 0;) ReallyDestroy(go->transform_->children_[i]->gameObject());
    if (lifecycleEnabled) {
        // A separate loop, so every enabled component gets OnDisable before any component of this
        // object gets OnDestroy.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->enableNotified_) DisableComponent(c);
        }
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->awoken_ && !c->dead_) c->OnDestroy();
        }
        if (!tearingDown_) Get<RoutineScheduler>().StopAllOn(go);
    }
    if (Transform* p = go->transform_->parent_) {
        auto& sib = p->children_;
        // This shrinks the parent's children_, which is why the recursion above counts down. With
        // children A, B, C it removes C at index 2, and indices 1 and 0 still name B and A.
        sib.erase(std::remove(sib.begin(), sib.end(), go->transform_), sib.end());
        go->transform_->parent_ = nullptr;
    }
    for (auto& c : go->components_) {
        // The Transform is one of these components, so this also sets transform_->dead_, the mark
        // by which the rest of the file recognises a dead object.
        c->dead_ = true;
        c->Orphan();
    }
    go->Orphan();
    needsCompact_ = true;
}

// Frees whatever is marked dead. Each raw-pointer list is purged before the owning vectors are
// touched, because the predicates read dead_ through those pointers.
void World::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    ++structureRevision_;
    auto dead = [](Component* c) { return c->dead_; };
    std::erase_if(updaters_, dead);
    std::erase_if(lateUpdaters_, dead);
    for (auto& c : startQueue_)
        if (c && c->dead_) c = nullptr;
    std::erase_if(startQueue_, [](Component* c) { return c == nullptr; });
    // The type lists and the log let go of dead components before their memory is freed below.
    for (auto& [t, m] : typeMatches_)
        std::erase_if(m.items, [](const std::pair<Component*, void*>& e) { return e.first->dead_; });
    for (Component*& c : addedLog_)
        if (c && c->dead_) c = nullptr;
    for (auto& o : objects_) {
        // Dead objects keep their components for now: erasing them would free the Transform that
        // the final erase_if still reads.
        if (o->transform_->dead_) continue;
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->dead_; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->transform_->dead_; });
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Marks the root, because a scene switch tests persistent_ on roots only. Passing a child
    // therefore keeps its whole tree.
    obj->transform()->root()->gameObject()->persistent_ = true;
}

// ---- lookups ----

GameObject* World::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    // Replaces the previous contents but keeps the capacity, so a caller can reuse one vector.
    out.clear();
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
}

// ---- scenes ----

bool World::SceneExists(std::string_view name) const { return exists_ && exists_(std::string(name)); }

// Only records the name; a later request before ProcessSceneLoad replaces it, and an empty name
// counts as no request.
void World::LoadScene(std::string_view name) { pendingScene_ = std::string(name); }

void World::ProcessSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name;
    // Emptied before loading, so a LoadScene call made by a callback during the switch survives as
    // the next request.
    name.swap(pendingScene_);
    LoadSceneNow(name);
}

void World::DestroyAllForSceneSwitch() {
    // Systems are told first, while the old scene's objects still exist.
    for (auto& [k, s] : systems_) s->OnSceneUnload();
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->transform_->dead_ || o->transform_->parent_) continue;
        if (!o->persistent_) ReallyDestroy(o);
    }
    Compact();
    // Drops queued destroys whose target no longer resolves; delayed ones for persistent objects
    // stay.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [](const PendingDestroy& d) { return d.target.object() == nullptr; }),
                        destroyQueue_.end());
}

bool World::LoadSceneNow(std::string_view nameIn) {
    // Copied because the view may point into sceneName_ or into text owned by an object that the
    // switch destroys.
    std::string name(nameIn);
    if (!builder_) {
        Log::Write("LoadScene: no scene builder installed; cannot load '" + name + "'");
        return false;
    }
    if (exists_ && !exists_(name)) {
        Log::Write("LoadScene: scene '" + name + "' does not exist; staying in '" + sceneName_ + "'");
        return false;
    }
    // Both refusals come before this point and leave the current scene untouched. From here on the
    // old scene is gone, whatever the builder returns.
    DestroyAllForSceneSwitch();
    sceneName_ = name;
    ++sceneLoads_;
    return builder_(*this, name);
}

// ---- instantiate ----

namespace {

// Originals to their copies, for one Instantiate: a flat list sorted once the tree is copied.
// The lists are kept between calls (one per nesting depth), so copying allocates no map nodes.
struct CloneMap {
    using Entry = std::pair<const Object*, Object*>;
    std::vector<Entry>& map;
    void Add(const Object* from, Object* to) { map.emplace_back(from, to); }
    // Must run after the last Add and before the first Find, which is a binary search by address.
    void Seal() { std::sort(map.begin(), map.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; }); }
    Object* Find(const Object* from) const {
        auto it = std::lower_bound(map.begin(), map.end(), from, [](const Entry& e, const Object* k) { return e.first < k; });
        return it != map.end() && it->first == from ? it->second : nullptr;
    }
};

// Lends one list per nesting level, as an Awake run by EndBatch may call Instantiate again. A
// deeper level can grow lists_ and move the lists, so a caller must be done with its list before
// EndBatch. The lists are static and unsynchronised, so calls must not overlap across threads.
class CloneScratch {
public:
    CloneScratch() {
        if (depth_ == lists_.size()) lists_.emplace_back();
        list_ = &lists_[depth_++];
        list_->clear();
    }
    ~CloneScratch() { --depth_; }
    std::vector<CloneMap::Entry>& list() { return *list_; }

private:
    static inline std::vector<std::vector<CloneMap::Entry>> lists_;
    static inline size_t depth_ = 0;
    std::vector<CloneMap::Entry>* list_;
};

// Copies one node, then its children depth first, recording each original with its copy. Must run
// inside a batch: AddComponent comes before the field copy, and without the batch Awake would see
// default fields.
GameObject* CloneNode(World& w, const GameObject* src, Transform* parent, CloneMap& cm, bool isRoot) {
    GameObject* dst = w.CreateObject(isRoot ? src->name + "(Clone)" : src->name);
    dst->tag = src->tag;
    dst->layer = src->layer;
    cm.Add(src, dst);
    cm.Add(src->transform(), dst->transform());
    Transform* t = dst->transform();
    if (parent) t->SetParent(parent, false);
    // Local values are written after SetParent, so the copy ends with the source's own values
    // relative to its new parent.
    t->SetLocalPosition(src->transform()->localPosition());
    t->SetLocalRotation(src->transform()->localRotation());
    t->SetLocalScale(src->transform()->localScale());
    if (!src->activeSelf()) dst->SetActive(false);
    for (const auto& c : src->components()) {
        if (dynamic_cast<const Transform*>(c.get()) || c->destroyed()) continue;
        const TypeInfo* ti = c->type();
        if (!ti || !ti->factory) {
            // A skipped component gets no map entry, so copied references to it keep pointing at
            // the original.
            Log::Once("Instantiate: skipping a component that is not registered for copying");
            continue;
        }
        Component* nc = dst->AddComponent(*ti);
        // References are copied as they are and still name the originals until RemapRefs runs.
        ti->ForEachField([&](const FieldInfo& f) { f.copy(f.addr(nc), f.addr(const_cast<Component*>(c.get()))); });
        if (!c->enabled()) nc->SetEnabled(false);
        cm.Add(c.get(), nc);
    }
    for (Transform* ch : src->transform()->children()) CloneNode(w, ch->gameObject(), t, cm, false);
    return dst;
}

void RemapRef(RefBase* r, const CloneMap& cm) {
    if (Object* o = r->object())
        if (Object* copy = cm.Find(o)) r->Reset(copy);
}

// Visits the copied components and redirects single reference fields as well as the elements of
// reference lists.
void RemapRefs(const CloneMap& cm) {
    for (const auto& [src, dst] : cm.map) {
        auto* c = dynamic_cast<Component*>(dst);
        if (!c || !c->type()) continue;
        c->type()->ForEachField([&](const FieldInfo& f) {
            bool isRef = f.kind == FieldKind::ObjectRef || f.kind == FieldKind::ComponentRef;
            bool isRefList = f.kind == FieldKind::List &&
                             (f.elemKind == FieldKind::ObjectRef || f.elemKind == FieldKind::ComponentRef);
            if (isRef) RemapRef(static_cast<RefBase*>(f.addr(c)), cm);
            if (isRefList) {
                void* vec = f.addr(c);
                size_t n = f.list.size(vec);
                for (size_t i = 0; i < n; ++i) RemapRef(static_cast<RefBase*>(f.list.at(vec, i)), cm);
            }
        });
    }
}

}  // namespace

// The order matters: copy the tree, sort the map, redirect references, and only then let EndBatch
// run Awake and OnEnable on the result.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Write("Instantiate: the object to copy is null");
        return nullptr;
    }
    World& w = *World::current();
    CloneScratch scratch;
    CloneMap cm{scratch.list()};
    w.BeginBatch();
    GameObject* root = CloneNode(w, original, parent, cm, true);
    cm.Seal();
    RemapRefs(cm);
    w.EndBatch();
    return root;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!original) {
        Log::Write("Instantiate: the object to copy is null");
        return nullptr;
    }
    World& w = *World::current();
    CloneScratch scratch;
    CloneMap cm{scratch.list()};
    w.BeginBatch();
    GameObject* root = CloneNode(w, original, parent, cm, true);
    cm.Seal();
    // Overrides the pose copied from the original, and does so before EndBatch so that Awake
    // already sees the requested one.
    root->transform()->SetPositionAndRotation(position, rotation);
    RemapRefs(cm);
    w.EndBatch();
    return root;
}

void Destroy(Object* obj, float delay) {
    // Without a current World the request is ignored.
    if (World* w = World::current()) w->Destroy(obj, delay);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (World* w = World::current()) w->DontDestroyOnLoad(obj);
}

namespace SceneManager {
// Needs a current World, as the pointer is used unchecked.
void LoadScene(std::string_view name) { World::current()->LoadScene(name); }
const std::string& ActiveSceneName() { return World::current()->sceneName(); }
}  // namespace SceneManager

}  // namespace eng
