/*
 * Runs coroutines in steps on behalf of components, along with delayed method calls. Each routine
 * occupies a slot that keeps its root frame, which owns the chain, and its leaf, the innermost
 * nested routine, which is the one to resume. An awaiter records in the promise what it waits for
 * and leaves its handle in g_suspended; Step reads that after each resume to learn the new leaf or
 * that the root has finished. ResumeFrame and ResumeEndOfFrame visit the slots and step those
 * whose wait is over. Handles pair a slot with a generation, so they go stale once the slot is
 * released.
 */
#include "platform/routine.h"

#include <cstdlib>
#include <exception>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace eng {

namespace detail {

// ---- recycling allocator for coroutine frames ----
namespace {
constexpr size_t kClass = 64;
constexpr size_t kClasses = 64;  // frames up to 4 KiB are recycled
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_free[kClasses] = {};

// Rounds up to whole 64-byte units: 200 bytes gives class 4, a 256-byte block.
size_t ClassOf(size_t n) { return (n + kClass - 1) / kClass; }
}  // namespace

// Blocks of classes 1 to 63 (up to 4032 bytes) are allocated at the full class size, so that a
// freed block fits any later frame of its class.
void* RoutineAlloc(size_t n) {
    size_t c = ClassOf(n);
    if (c < kClasses && g_free[c]) {
        FreeNode* f = g_free[c];
        g_free[c] = f->next;
        return f;
    }
    if (c < kClasses) return std::malloc(c * kClass);
    return std::malloc(n);
}

// The size must be the one given to RoutineAlloc, since it alone selects the list. Recycled blocks
// stay on their list and are not returned to malloc.
void RoutineFree(void* p, size_t n) {
    size_t c = ClassOf(n);
    if (c < kClasses) {
        auto* f = static_cast<FreeNode*>(p);
        f->next = g_free[c];
        g_free[c] = f;
        return;
    }
    std::free(p);
}

// The coroutine that suspended most recently; read by the scheduler after each resume.
namespace {
std::coroutine_handle<> g_suspended;
}

// The frame number stored here lets Due hold the routine back until a later frame.
void OnSuspend(std::coroutine_handle<> h, RoutinePromiseBase& p) {
    p.frame = Time::frameCount;
    g_suspended = h;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) const noexcept {
    auto& p = PromiseOf<Routine::promise_type>(h);
    p.wait = kind;
    if (kind == WaitKind::Seconds) p.deadline = Time::time + amount;
    if (kind == WaitKind::SecondsRealtime) p.deadline = Time::unscaledTime + amount;
    OnSuspend(h, p);
}

}  // namespace detail

// Only a root routine gets as far as Done; a nested one resumes its parent within the same step.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;  // a nested routine hands control back to its parent
    p.wait = detail::WaitKind::Done;
    detail::g_suspended = h;
    return std::noop_coroutine();
}

// Returning normally lets the coroutine go on to its final suspend, so a failed root ends as Done
// and the parent of a failed child carries on as if it had finished.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Write(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Write("routine stopped by an exception");
    }
}

// Returning the child's handle starts it at once, inside the parent's step. The parent's Child
// wait is never due by itself; only the child's end resumes it.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    auto& child = h_.promise();
    child.continuation = parent;
    detail::PromiseOf<promise_type>(parent).wait = detail::WaitKind::Child;
    return h_;
}

bool RoutineHandle::running() const {
    World* w = World::current();
    return w && w->Get<RoutineScheduler>().Running(*this);
}

// ---- scheduler ----

RoutineScheduler::RoutineScheduler(World&) {
    slots_.reserve(256);
    slots_.emplace_back();  // slot 0 means "no routine"
    free_.reserve(256);
    invokes_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_)
        if (s.active && s.root) s.root.destroy();
}

// Takes over the frame and runs it at once up to its first suspension. The generation is read
// before Step because a routine that finishes right there releases its slot, and the returned
// handle must then read as not running.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
    auto h = r.release();
    if (!h) return {};
    if (!owner || !owner->gameObject()->activeInHierarchy()) {
        Log::Write("StartRoutine: the owner is inactive; the routine does not start");
        h.destroy();
        return {};
    }
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[i];
    s.root = s.leaf = h;
    s.owner.Reset(owner);
    s.ownerGo = owner->gameObject();
    s.active = true;
    s.stopRequested = false;
    const uint32_t gen = s.gen;
    Step(i);
    return RoutineHandle(i, gen);
}

// Steps nest when a routine starts another, so the outer index is saved and restored.
void RoutineScheduler::Step(uint32_t i) {
    const uint32_t outer = running_;
    running_ = i;
    detail::g_suspended = {};
    std::coroutine_handle<> leaf = slots_[i].leaf;
    leaf.resume();
    running_ = outer;
    // Looked up only after the resume, because a Start inside it may have grown slots_.
    Slot& s = slots_[i];
    std::coroutine_handle<> h = detail::g_suspended;
    detail::g_suspended = {};
    if (!h) h = leaf;
    auto& p = detail::PromiseOf<Routine::promise_type>(h);
    // running_ no longer names this step, so Kill can release the slot instead of deferring again.
    if (p.wait == detail::WaitKind::Done && h == s.root) {
        s.stopRequested = false;
        Kill(i);
        return;
    }
    s.leaf = h;
    if (s.stopRequested) Kill(i);
}

// Clears and frees the slot before destroying the frame, so that destructors calling back into the
// scheduler find it consistent. The new generation invalidates old handles.
void RoutineScheduler::Kill(uint32_t i) {
    Slot& s = slots_[i];
    if (!s.active) return;
    if (running_ == i) {
        s.stopRequested = true;  // finish the current step first
        return;
    }
    std::coroutine_handle<> root = s.root;
    s.root = s.leaf = {};
    s.owner.Reset();
    s.ownerGo = nullptr;
    s.active = false;
    s.stopRequested = false;
    ++s.gen;
    free_.push_back(i);
    if (root) root.destroy();  // may run destructors that start or stop other routines
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
    if (Running(h)) Kill(h.slot_);
}

// A routine with a pending stop already reads as not running, although runningCount still counts
// its slot.
bool RoutineScheduler::Running(const RoutineHandle& h) const {
    return h.slot_ != 0 && h.slot_ < slots_.size() && slots_[h.slot_].active && slots_[h.slot_].gen == h.gen_ &&
           !slots_[h.slot_].stopRequested;
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].active && slots_[i].owner.object() == owner) Kill(i);
}

void RoutineScheduler::StopAllOn(const GameObject* go) {
    for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].active && slots_[i].ownerGo == go) Kill(i);
}

size_t RoutineScheduler::runningCount() const {
    size_t n = 0;
    for (uint32_t i = 1; i < slots_.size(); ++i) n += slots_[i].active ? 1 : 0;
    return n;
}

// An end-of-frame wait may finish in the frame it began; other waits need a later frame, so a wait
// of 0 seconds resumes on the next one. The 1e-6 absorbs rounding in the deadline sum.
bool RoutineScheduler::Due(const detail::RoutinePromiseBase& p, bool endOfFrame) const {
    using detail::WaitKind;
    const int frame = Time::frameCount;
    if (endOfFrame) return p.wait == WaitKind::EndOfFrame && frame >= p.frame;
    if (frame <= p.frame) return false;
    switch (p.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return Time::time + 1e-6 >= p.deadline;
        case WaitKind::SecondsRealtime: return Time::unscaledTime + 1e-6 >= p.deadline;
        // With predNegate false this waits for the predicate to turn true, with predNegate true
        // for it to turn false.
        case WaitKind::Until: return p.pred(p.predSelf) != p.predNegate;
        default: return false;
    }
}

void RoutineScheduler::ResumeFrame() {
    // Slots appended during the pass are not visited, and a reused slot is held back by the frame
    // check in Due.
    const size_t n = slots_.size();
    for (uint32_t i = 1; i < n; ++i) {
        Slot& s = slots_[i];
        if (!s.active || s.stopRequested) continue;
        if (!s.owner.object()) {
            Kill(i);
            continue;
        }
        auto& p = detail::PromiseOf<Routine::promise_type>(s.leaf);
        if (Due(p, false)) Step(i);
    }
    // Delayed calls by method name.
    const size_t m = invokes_.size();
    bool finished = false;
    for (size_t i = 0; i < m; ++i) {
        if (!invokes_[i].active) {
            finished = true;
            continue;
        }
        auto* owner = static_cast<Component*>(invokes_[i].owner.object());
        if (!owner) {
            invokes_[i].active = false;
            finished = true;
            continue;
        }
        if (Time::time + 1e-6 < invokes_[i].time) continue;
        const MethodInfo* method = invokes_[i].method;
        // Rescheduling from the planned time avoids drift. An entry due at 1.0 with repeat 0.5
        // that fires at 2.2 is next due at 1.5, so it catches up by one call per frame.
        if (invokes_[i].repeat > 0) invokes_[i].time += invokes_[i].repeat;
        else {
            invokes_[i].active = false;
            finished = true;
        }
        method->call(owner);  // may add invokes: index access only from here on
    }
    // Removal waits until the loop is over, so that indices stay valid while methods run.
    if (finished) std::erase_if(invokes_, [](const InvokeEntry& e) { return !e.active; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    const size_t n = slots_.size();
    for (uint32_t i = 1; i < n; ++i) {
        Slot& s = slots_[i];
        if (!s.active || s.stopRequested) continue;
        auto& p = detail::PromiseOf<Routine::promise_type>(s.leaf);
        if (Due(p, true)) Step(i);
    }
}

// The entry is only queued: even with zero delay the method runs in a ResumeFrame pass, not here.
// A repeatRate of zero or less means a single call.
void RoutineScheduler::Invoke(Component* owner, const MethodInfo* m, float delay, float repeatRate) {
    InvokeEntry e;
    e.owner.Reset(owner);
    e.method = m;
    e.time = Time::time + delay;
    e.repeat = repeatRate;
    e.active = true;
    invokes_.push_back(std::move(e));
}

// A null method cancels all of the owner's calls. Entries are only flagged, because this may be
// called from a method that ResumeFrame is running.
void RoutineScheduler::CancelInvoke(const Component* owner, const MethodInfo* m) {
    for (auto& e : invokes_)
        if (e.active && e.owner.object() == owner && (!m || e.method == m)) e.active = false;
}

bool RoutineScheduler::IsInvoking(const Component* owner, const MethodInfo* m) const {
    for (const auto& e : invokes_)
        if (e.active && e.owner.object() == owner && e.method == m) return true;
    return false;
}

}  // namespace eng
