// Timed sequences on C++20 coroutines.
//
//     Routine Clamper::ClampSequence() {
//         Log::Write("kilit");
//         co_await WaitForSeconds(0);
//         ...
//     }
//     StartRoutine(ClampSequence());
//
// - StartRoutine runs the first step at once (up to the first co_await) and returns a handle.
// - Waiting routines resume in the routine phase of a later frame (loop.h phase 6), never in the
//   frame they suspended in; EndOfFrame() waiters resume after rendering (phase 8).
//   WaitForSeconds(s) counts scaled time and resumes on the first frame at or after the
//   deadline; WaitForSeconds(0) and NextFrame() wait one frame.
// - `co_await OtherRoutine()` runs the other routine to completion inside this one.
// - A routine belongs to the component that started it. It stops when that component's object
//   becomes inactive or is destroyed, or on StopRoutine / StopAllRoutines; disabling the
//   component does not stop it. Stopping destroys the coroutine frame (its locals' destructors
//   run); a routine that stops itself finishes its current step first.
// - Coroutine frames come from a recycling allocator: restarting routines do not allocate
//   in steady state.
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

#include "platform/object.h"
#include "platform/scene.h"

namespace eng {

class World;

namespace detail {
void* RoutineAlloc(size_t n);
void RoutineFree(void* p, size_t n);

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Child, Done };

struct RoutinePromiseBase {
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;
    int frame = 0;  // frame in which the routine suspended
    bool (*pred)(void*) = nullptr;
    void* predSelf = nullptr;
    bool predNegate = false;
    std::coroutine_handle<> child;        // a nested routine being awaited
    std::coroutine_handle<> continuation;  // parent waiting for this nested routine
    static void* operator new(size_t n) { return RoutineAlloc(n); }
    static void operator delete(void* p, size_t n) { RoutineFree(p, n); }
};
}  // namespace detail

class Routine {
public:
    struct promise_type : detail::RoutinePromiseBase {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a nested step of the awaiting routine.
    bool await_ready() const noexcept { return !h_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() noexcept {}

private:
    Handle h_;
};

// Handle to a started routine; stays safe to use after the routine ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool valid() const { return slot_ != 0; }
    bool running() const;  // the routine has not finished or been stopped

private:
    friend class RoutineScheduler;
    RoutineHandle(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// ---- awaitables ----
namespace detail {
template <class P>
P& PromiseOf(std::coroutine_handle<> h) {
    return std::coroutine_handle<P>::from_address(h.address()).promise();
}
// Records that `h` suspended now (the scheduler resumes it later).
void OnSuspend(std::coroutine_handle<> h, RoutinePromiseBase& p);

struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};
template <class Pred>
struct UntilAwaiter {
    Pred pred;
    bool negate;
    bool await_ready() { return negate ? !pred() : static_cast<bool>(pred()); }
    void await_suspend(std::coroutine_handle<> h) noexcept {
        auto& p = PromiseOf<Routine::promise_type>(h);
        p.wait = WaitKind::Until;
        p.pred = [](void* self) -> bool { return static_cast<bool>(static_cast<UntilAwaiter*>(self)->pred()); };
        p.predSelf = this;
        p.predNegate = negate;
        OnSuspend(h, p);
    }
    void await_resume() noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {detail::WaitKind::NextFrame, 0.0}; }
inline detail::WaitAwaiter WaitForSeconds(float s) { return {detail::WaitKind::Seconds, static_cast<double>(s)}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(float s) {
    return {detail::WaitKind::SecondsRealtime, static_cast<double>(s)};
}
inline detail::WaitAwaiter EndOfFrame() { return {detail::WaitKind::EndOfFrame, 0.0}; }
// Resumes on the first routine phase in which pred() is true (checked once per frame).
template <class Pred>
detail::UntilAwaiter<Pred> WaitUntil(Pred p) {
    return {std::move(p), false};
}
template <class Pred>
detail::UntilAwaiter<Pred> WaitWhile(Pred p) {
    return {std::move(p), true};
}

struct MethodInfo;

// Per-world scheduler of routines and delayed method calls (Component::StartRoutine and
// Component::Invoke are the usual entry points).
class RoutineScheduler final : public WorldSystem {
public:
    explicit RoutineScheduler(World& w);
    ~RoutineScheduler() override;

    RoutineHandle Start(Component* owner, Routine r);
    void Stop(const RoutineHandle& h);
    void StopAll(const Component* owner);
    void StopAllOn(const GameObject* go);  // every routine owned by a component of go
    bool Running(const RoutineHandle& h) const;

    // Loop phase 6 (routines and delayed calls) and phase 8 (end-of-frame waiters).
    void ResumeFrame();
    void ResumeEndOfFrame();

    void Invoke(Component* owner, const MethodInfo* m, float delay, float repeatRate);
    void CancelInvoke(const Component* owner, const MethodInfo* m);  // m null: all of owner's
    bool IsInvoking(const Component* owner, const MethodInfo* m) const;

    size_t runningCount() const;
    void OnSceneUnload() override {}

private:
    struct Slot {
        std::coroutine_handle<> root;
        std::coroutine_handle<> leaf;
        RefBase owner;
        const GameObject* ownerGo = nullptr;
        uint32_t gen = 0;
        bool active = false;
        bool stopRequested = false;
    };
    struct InvokeEntry {
        RefBase owner;
        const MethodInfo* method = nullptr;
        double time = 0;
        float repeat = 0;
        bool active = false;
    };
    // Resumes slot i; returns after the routine suspended again or ended.
    void Step(uint32_t i);
    void Kill(uint32_t i);
    bool Due(const detail::RoutinePromiseBase& p, bool endOfFrame) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<InvokeEntry> invokes_;
    uint32_t running_ = 0;  // slot being stepped, 0 for none
};

}  // namespace eng
