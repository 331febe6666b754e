// Internals of the tween facility (tween.h), shared by tween.cpp (timing, sequences, handles)
// and tween_values.cpp (what each kind of tween reads and writes). Not for game code.
//
// Slots live in fixed pages so their addresses never move while callbacks create more tweens.
// A slot is freed only when no callback is running and no pass over the active list is under
// way; until then a killed slot is parked in pendingFree_. A slot's generation changes when it is
// killed, which turns every handle to it dead at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

#include "platform/tween.h"

namespace eng {

namespace tween_detail {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr double kEps = 1e-5;  // seconds; absorbs float step sums at deadlines

enum class Kind : uint8_t {
    Float, Vec2, Vec3, Color, Quat,  // generic get/set
    Call,                            // no value (DelayedCall)
    Sequence,
    Move, LocalMove,                 // Vector3 positions
    MoveAxis, LocalMoveAxis,         // one component of the position
    Jump, LocalJump,
    RotateFast, LocalRotateFast,     // shortest way between two quaternions
    RotateEuler, LocalRotateEuler,   // interpolated Euler angles
    LookAt,
    Scale,
    ShakePosition, ShakeScale,
    PunchPosition, PunchScale,
};

template <class T>
struct Access {
    std::function<T()> get;
    std::function<void(T)> set;
};
using AnyAccess = std::variant<std::monostate, Access<float>, Access<Vector2>, Access<Vector3>, Access<Color>,
                               Access<Quaternion>>;

// One entry of a sequence's timeline: a nested tween or a callback.
struct Item {
    double at = 0;
    uint32_t child = kNone;  // kNone: a callback
    std::function<void()> callback;
};

enum class State : uint8_t { Free, Alive, Dead };

struct Slot {
    uint32_t gen = 1;
    State state = State::Free;
    Kind kind = Kind::Call;
    uint32_t parent = kNone;     // owning sequence, or kNone for a top-level tween
    uint32_t activePos = kNone;  // index in the active list (top-level tweens)
    uint64_t serial = 0;         // creation order; seeds shakes

    // settings
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    float delay = 0;
    float duration = 0;  // one cycle (for sequences: the timeline length)
    bool unscaled = false;
    bool relative = false;
    bool paused = false;

    // progress
    bool delayDone = false;
    bool started = false;
    bool completeFired = false;  // nested tweens: OnComplete already ran for this pass
    double elapsedDelay = 0;
    double position = 0;  // played time, delay excluded, all cycles
    int curLoop = 0;
    double seqTime = -1;  // sequences: timeline time the items were last moved to (-1: never)
    double seqPos = -1;   // nested tweens: last position given by the parent (delay included)
    double lastInsert = 0;  // sequences: start of the last added tween (for Join)

    // targets: `target` is what Kill(target) matches; `subject` is the transform a shortcut moves
    RefBase target;
    RefBase subject;

    // values: cfg is the end as given; from/to are fixed at start. aux holds per-kind data.
    float cfg[4] = {};
    float from[4] = {};
    float to[4] = {};
    float aux[4] = {};
    int axis = 0;      // MoveAxis: component index
    int count = 0;     // jumps, shake/punch vibrato
    float power = 0;   // jump height, shake randomness, punch elasticity
    bool fadeOut = false;
    RotateMode rotateMode = RotateMode::Fast;

    AnyAccess access;
    std::function<void()> onStart, onUpdate, onStep, onComplete;
    std::vector<Item> items;
};

// What a tween's own targets say about it: no target at all, every target alive, or one gone.
enum class Liveness : uint8_t { NoAnchor, Alive, Dead };

}  // namespace tween_detail

class TweenPool {
public:
    using Slot = tween_detail::Slot;

    explicit TweenPool(World& w);
    ~TweenPool();

    World& world() { return world_; }
    uint32_t serial() const { return serial_; }
    static TweenPool* Find(uint32_t serial);

    // Creation: a fresh top-level slot with default settings, already in the active list.
    uint32_t Create(tween_detail::Kind kind, float duration);
    Slot& slot(uint32_t i) { return (*pages_[i >> kPageBits])[i & kPageMask]; }
    // The slot behind a handle, or null when the handle is dead.
    Slot* Resolve(uint32_t slot, uint32_t gen);
    // A target of the tween (or of every tween in a sequence) was destroyed: it is as good as gone.
    bool TargetGone(const Slot& s) { return LivenessOf(s) == tween_detail::Liveness::Dead; }
    Tween Handle(uint32_t i) { return Tween(serial_, i, slot(i).gen); }
    Sequence SequenceHandle(uint32_t i) { return Sequence(serial_, i, slot(i).gen); }

    // Handle operations (already resolved).
    void KillSlot(uint32_t i, bool complete);
    void Advance(float dt, float unscaledDt);
    int KillMatching(const Object* target, bool complete);
    void KillAll(bool complete);
    int ActiveCount();
    bool IsTweening(const Object* target);
    void OnSceneUnload();

    // Sequence building.
    void SeqInsert(uint32_t seq, double at, uint32_t child, bool setJoinPoint);
    void SeqInsertCallback(uint32_t seq, double at, std::function<void()> fn);
    void SeqShift(uint32_t seq, double by);
    void SeqExtend(uint32_t seq, double to);
    // Whether the sequence can still be built and `child` (kNone for callbacks and intervals)
    // can be handed to it.
    bool Adoptable(uint32_t seq, uint32_t child);

    // One cycle's length (a sequence's timeline length) and the span a parent sees (delay + cycles).
    static double CycleLength(const Slot& s) { return s.duration > 0 ? s.duration : 0.0; }
    static double Span(const Slot& s);

private:
    static constexpr uint32_t kPageBits = 6;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kPageMask = kPageSize - 1;

    // Tween kinds (tween_values.cpp).
    void ReadStart(Slot& s);
    void Apply(Slot& s, float eased, int cycle);

    // Timing.
    void Step(uint32_t i, double dt);
    bool Startup(uint32_t i);
    bool MoveTo(uint32_t i, double pos, bool topLevel);
    bool SeqRender(uint32_t seq, double t);
    void SeqRewind(uint32_t seq);
    void ChildGoto(uint32_t child, double p);
    tween_detail::Liveness LivenessOf(const Slot& s);
    bool Matches(const Slot& s, const Object* exact, const GameObject* owner);
    bool Fire(uint32_t i, std::function<void()> Slot::*cb);
    bool Alive(uint32_t i, uint32_t gen) { return slot(i).gen == gen && slot(i).state == tween_detail::State::Alive; }
    void MarkDead(uint32_t i);
    void Release(uint32_t i);
    void Flush();
    void Sweep();

    struct BusyScope {
        explicit BusyScope(TweenPool& p) : p_(p) { ++p_.busy_; }
        ~BusyScope() {
            if (--p_.busy_ == 0) p_.Flush();
        }
        TweenPool& p_;
    };

    World& world_;
    uint32_t serial_;
    uint64_t created_ = 0;
    std::vector<std::unique_ptr<std::array<Slot, kPageSize>>> pages_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingFree_;
    std::vector<uint32_t> active_;  // top-level tweens in creation order; kNone for killed ones
    std::vector<std::vector<tween_detail::Item>> spareItems_;  // item lists of ended sequences
    uint32_t holes_ = 0;            // kNone entries in active_
    int busy_ = 0;                  // callbacks or passes under way: frees wait
    int quiet_ = 0;                 // rewinding: no callbacks
};

}  // namespace eng
