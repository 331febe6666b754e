// Tween timing, sequences, the slot pool and the handles. What each kind of tween reads and
// writes is in tween_values.cpp.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/tween_pool.h"

namespace eng {

using namespace tween_detail;

// The numbers repeat the order of the enumerators in tween.h, so reordering an enum there means
// changing its table here too.
REFLECT_ENUM(LoopType, {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
REFLECT_ENUM(RotateMode, {{"Fast", 0}, {"FastBeyond360", 1}});

namespace {
// Live pools, looked up by serial so a handle never touches a pool whose world is gone.
std::vector<TweenPool*>& Registry() {
    static std::vector<TweenPool*> r;
    return r;
}
// Starts at 1 because a default-constructed handle carries manager serial 0, which Find answers
// with no pool.
uint32_t g_nextSerial = 1;
}  // namespace

// ---- pool ----

TweenPool::TweenPool(World& w) : world_(w), serial_(g_nextSerial++) {
    Registry().push_back(this);
    pages_.reserve(32);
    free_.reserve(kPageSize);
    pendingFree_.reserve(kPageSize);
    active_.reserve(kPageSize);
    spareItems_.reserve(kPageSize);
}

TweenPool::~TweenPool() {
    auto& r = Registry();
    // From here on Find no longer returns this pool, so handles that outlive the world resolve to
    // nothing and their calls do nothing.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

TweenPool* TweenPool::Find(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (TweenPool* p : Registry())
        if (p->serial_ == serial) return p;
    return nullptr;
}

uint32_t TweenPool::Create(Kind kind, float duration) {
    // Squeezes the holes out of active_ once they outnumber the live entries: 20 holes among 38
    // entries trigger it, since 40 > 38. It waits while busy_ is set, because running passes walk
    // active_ by index.
    if (busy_ == 0 && holes_ > 16 && holes_ * 2 > active_.size()) Flush();
    if (free_.empty()) {
        const uint32_t base = static_cast<uint32_t>(pages_.size()) * kPageSize;
        // Pages are allocated one by one and stay where they are, so a Slot reference held during
        // a callback remains valid when that callback creates tweens and the pool grows.
        pages_.push_back(std::make_unique<std::array<Slot, kPageSize>>());
        // Lowest index on top, so slots fill in order.
        for (uint32_t k = kPageSize; k-- > 0;) free_.push_back(base + k);
    }
    const uint32_t i = free_.back();
    free_.pop_back();
    Slot& s = slot(i);
    s.state = State::Alive;
    s.kind = kind;
    // Zero, negative, NaN and infinite durations all become 0. MoveTo treats a zero-length tween
    // as finished on its first move.
    s.duration = duration > 0 && std::isfinite(duration) ? duration : 0.0f;
    s.serial = ++created_;
    s.ease = kind == Kind::Sequence ? Ease::Linear : Ease::OutQuad;
    s.parent = kNone;
    // A new sequence takes over an item list that Release emptied but kept at its old capacity, so
    // adding items need not allocate again.
    if (kind == Kind::Sequence && !spareItems_.empty()) {
        s.items = std::move(spareItems_.back());
        spareItems_.pop_back();
    }
    s.activePos = static_cast<uint32_t>(active_.size());
    active_.push_back(i);
    return i;
}

// A handle matches only while its generation equals the slot's. MarkDead raises the generation at
// once, so handles go dead even when the slot itself is released later.
TweenPool::Slot* TweenPool::Resolve(uint32_t i, uint32_t gen) {
    if (i >= pages_.size() * kPageSize) return nullptr;
    Slot& s = slot(i);
    return (s.gen == gen && s.state == State::Alive) ? &s : nullptr;
}

// Counts an endless tween as one cycle. With a delay of 0.5, a cycle of 1 and 3 loops the span is
// 3.5.
double TweenPool::Span(const Slot& s) {
    return static_cast<double>(s.delay) + CycleLength(s) * std::max(1, s.loops);
}

// Ends a tween and, for a sequence, everything nested in it, without running any callback. The
// entry in active_ becomes a hole instead of being erased, so loops that walk the list by index
// keep their place.
void TweenPool::MarkDead(uint32_t i) {
    Slot& s = slot(i);
    if (s.state != State::Alive) return;
    s.state = State::Dead;
    ++s.gen;
    if (s.activePos != kNone) {
        active_[s.activePos] = kNone;
        s.activePos = kNone;
        ++holes_;
    }
    if (s.kind == Kind::Sequence)
        for (const Item& it : s.items)
            if (it.child != kNone) MarkDead(it.child);
    // While busy, code further up the stack may still hold a reference to this slot or be running
    // a callable stored in it, so the release waits for Flush.
    if (busy_ > 0) pendingFree_.push_back(i);
    else Release(i);
}

void TweenPool::Release(uint32_t i) {
    Slot& s = slot(i);
    // The generation must survive the reset. If it fell back to its initial value, an old handle
    // could match the next tween placed in this slot.
    const uint32_t gen = s.gen;
    std::vector<Item> items = std::move(s.items);
    s = Slot{};
    s.gen = gen;
    if (items.capacity() > 0) {
        items.clear();  // the next sequence takes the list with its capacity
        spareItems_.push_back(std::move(items));
    }
    free_.push_back(i);
}

void TweenPool::Flush() {
    // Releasing runs destructors of captured callables, which may kill more tweens.
    ++busy_;
    // The size is read again on each pass because a destructor may kill further tweens. With busy_
    // raised those are appended to this same list and released by this loop, not by a nested call.
    for (size_t k = 0; k < pendingFree_.size(); ++k) Release(pendingFree_[k]);
    pendingFree_.clear();
    --busy_;
    if (holes_ == 0) return;
    // Closes the gaps in place and keeps the order of the tweens. With entries 3, hole, 7 the list
    // becomes 3, 7, and slot 7 has its activePos changed from 2 to 1, which MarkDead relies on to
    // find the entry.
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
        const uint32_t i = active_[r];
        if (i == kNone) continue;
        slot(i).activePos = static_cast<uint32_t>(w);
        active_[w++] = i;
    }
    active_.resize(w);
    holes_ = 0;
}

// Runs one callback and reports whether the tween is still alive afterwards. Callers must stop
// working on the tween when it returns false. During a silent rewind (quiet_ above 0) nothing is
// called.
bool TweenPool::Fire(uint32_t i, std::function<void()> Slot::*cb) {
    Slot& s = slot(i);
    const uint32_t gen = s.gen;
    if (quiet_ > 0 || !(s.*cb)) return Alive(i, gen);
    BusyScope busy(*this);
    // Called from a local so the callback may replace itself or kill its own tween.
    std::function<void()> fn = std::move(s.*cb);
    s.*cb = nullptr;
    fn();
    const bool alive = Alive(i, gen);
    // Puts the callback back for its next use, unless the tween died or the callback installed a
    // replacement while it ran.
    if (alive && !(s.*cb)) s.*cb = std::move(fn);
    return alive;
}

// One dangling reference, target or subject, is enough for Dead. Otherwise one existing object
// gives Alive, and a tween that refers to nothing is NoAnchor, which matters only at a scene
// unload.
Liveness TweenPool::LivenessOf(const Slot& s) {
    bool any = false;
    for (const RefBase* r : {&s.target, &s.subject}) {
        if (r->dangling()) return Liveness::Dead;
        if (r->object()) any = true;
    }
    if (any) return Liveness::Alive;
    if (s.kind != Kind::Sequence) return Liveness::NoAnchor;
    // A sequence without a target of its own lives as long as one of its tweens' targets does.
    bool dead = false;
    // One living child keeps the whole sequence going. It is Dead only when no child is alive and
    // at least one has lost its target; children without any target do not decide it.
    for (const Item& it : s.items) {
        if (it.child == kNone) continue;
        Liveness l = LivenessOf(slot(it.child));
        if (l == Liveness::Alive) return Liveness::Alive;
        if (l == Liveness::Dead) dead = true;
    }
    return dead ? Liveness::Dead : Liveness::NoAnchor;
}

// Matches the object itself or, when owner is given, any component sitting on that GameObject. A
// sequence also matches through its items at any depth.
bool TweenPool::Matches(const Slot& s, const Object* exact, const GameObject* owner) {
    for (const RefBase* r : {&s.target, &s.subject}) {
        const Object* o = r->object();
        if (!o) continue;
        if (o == exact) return true;
        if (owner)
            if (auto* c = dynamic_cast<const Component*>(o); c && c->gameObject() == owner) return true;
    }
    if (s.kind == Kind::Sequence)
        for (const Item& it : s.items)
            if (it.child != kNone && Matches(slot(it.child), exact, owner)) return true;
    return false;
}

// ---- timing ----

bool TweenPool::Startup(uint32_t i) {
    Slot& s = slot(i);
    // Set before the start value is read and before onStart runs, so from inside that callback
    // SetRelative has no effect and Adoptable refuses new items.
    s.started = true;
    if (s.kind != Kind::Sequence) ReadStart(s);
    return Fire(i, &Slot::onStart);
}

void TweenPool::Step(uint32_t i, double dt) {
    Slot& s = slot(i);
    // Checked before anything else, so a tween whose target was destroyed since the last frame
    // ends without a setter or callback being run.
    if (LivenessOf(s) == Liveness::Dead) {
        MarkDead(i);
        return;
    }
    if (!s.delayDone) {
        s.elapsedDelay += dt;
        if (s.elapsedDelay < s.delay - kEps) return;
        // Keeps the part of the frame that lies beyond the delay. With a delay of 0.5, 0.48
        // already waited and a frame of 0.04, the tween plays 0.02 now. The max covers a delay
        // that ended just short, within kEps.
        dt = std::max(0.0, s.elapsedDelay - s.delay);
        s.elapsedDelay = s.delay;
        s.delayDone = true;
    }
    if (!s.started && !Startup(i)) return;
    MoveTo(i, s.position + dt, true);
}

// Puts tween i at `pos` on its own timeline (delay excluded, all cycles): applies the value,
// steps the items of a sequence, runs the callbacks, and ends a top-level tween that reached its
// end. Returns false when the tween died on the way.
bool TweenPool::MoveTo(uint32_t i, double pos, bool topLevel) {
    Slot& s = slot(i);
    const double len = CycleLength(s);
    const bool infinite = s.loops < 0 && len > 0;  // a zero-length cycle cannot repeat forever
    const int loops = std::max(1, s.loops);
    pos = std::max(0.0, pos);
    bool done = false;
    // Snaps to the exact end, so rounding in the summed frame times cannot cost an extra frame. A
    // zero-length tween always takes this branch, which keeps the divisions by len further down
    // away from zero.
    if (!infinite && pos >= len * loops - kEps) {
        pos = len * loops;
        done = true;
    }
    int cycle;
    double local;
    if (done) {
        // The end belongs to the last cycle at full length, not to the start of a cycle that does
        // not exist. With length 1 and 3 loops, position 3 gives cycle 2 and local 1.
        cycle = loops - 1;
        local = len;
    } else {
        // The cap keeps the conversion to int in range for very long runs. Because of kEps a
        // position just under a boundary already counts as the next cycle, so local could come out
        // slightly negative and is held at 0.
        cycle = static_cast<int>(std::min(std::floor((pos + kEps) / len), 1e9));
        local = std::max(0.0, pos - cycle * len);
    }
    s.position = pos;

    int ended = 0;  // cycles that ended since the last move
    if (cycle > s.curLoop) {
        // Counts every cycle passed, including those a long frame skips below, so onStep still
        // runs for them up to the cap of 100.
        ended = cycle - s.curLoop;
        if (s.kind == Kind::Sequence) {
            // Finish each cycle passed over; restarting cycles rewind the items. Cycles a long
            // frame skips entirely are not played (same-parity skip keeps yoyo direction right).
            int c = s.curLoop;
            // At most two cycles are played out. Going from cycle 0 to 5 continues at 4, and from
            // 0 to 4 at 2, so c stays even in both cases and the direction test below remains
            // correct.
            if (cycle - c > 2) c = cycle - 2 + ((cycle - c) % 2 == 0 ? 0 : 1);
            while (c < cycle) {
                const bool backwards = s.loopType == LoopType::Yoyo && (c & 1);
                if (!SeqRender(i, backwards ? 0.0 : len)) return false;
                ++c;
                s.curLoop = c;
                // A yoyo turns around where it stands, so its items must not be rewound; the other
                // loop types begin the next cycle from time 0.
                if (s.loopType != LoopType::Yoyo) SeqRewind(i);
            }
        }
    }
    s.curLoop = cycle;

    double p = len > 0 ? local / len : 1.0;
    // Odd yoyo cycles run backwards. A yoyo with 2 loops therefore ends in cycle 1 with p going
    // from 1 to 0, which is the start value.
    if (s.loopType == LoopType::Yoyo && (cycle & 1)) p = 1.0 - p;
    const float eased = Evaluate(s.ease, static_cast<float>(p));
    if (s.kind == Kind::Sequence) {
        // An ease may leave the range 0 to 1, but a sequence has no timeline outside its ends, so
        // the eased time is clamped.
        if (!SeqRender(i, std::clamp(static_cast<double>(eased), 0.0, 1.0) * len)) return false;
    } else {
        Apply(s, eased, s.loopType == LoopType::Incremental ? cycle : 0);
    }

    if (!Fire(i, &Slot::onUpdate)) return false;
    // The last cycle raises no change of cycle, so it is added here. A nested tween can be moved
    // to its end repeatedly, and completeFired stops it from counting that cycle again.
    if (done && (topLevel || !s.completeFired)) ++ended;
    for (int k = 0; k < std::min(ended, 100); ++k)
        if (!Fire(i, &Slot::onStep)) return false;
    if (!done) {
        // Moving back from the end arms onComplete again, so a tween nested in a looping sequence
        // completes once per cycle.
        s.completeFired = false;
        return true;
    }
    if (!topLevel) {
        if (!s.completeFired) {
            s.completeFired = true;
            if (!Fire(i, &Slot::onComplete)) return false;
        }
        return true;
    }
    // The callback runs while the tween is still alive, so its handle works inside it. The result
    // is false either way, since the tween is over.
    if (Fire(i, &Slot::onComplete)) MarkDead(i);
    return false;
}

// Moves the items of sequence `seq` to timeline time t: forwards in timeline order, backwards in
// reverse order, so the last writer of a value is the item nearest to t. A callback runs when t
// passes its time in either direction, but not again when a yoyo turns around on top of it.
bool TweenPool::SeqRender(uint32_t seq, double t) {
    Slot& s = slot(seq);
    const uint32_t gen = s.gen;
    const double from = s.seqTime;
    s.seqTime = t;
    const size_t n = s.items.size();
    const bool forward = t >= from;
    for (size_t k = 0; k < n; ++k) {
        // Relies on items being sorted by time. The callback test leaves out the starting time:
        // moving from 0.9 to 1.0 fires a callback at 1.0, while going on to 1.1 or back to 0.8
        // does not fire it again.
        const Item& it = s.items[forward ? k : n - 1 - k];
        if (it.child != kNone) {
            ChildGoto(it.child, t - it.at);
        } else if (quiet_ == 0 && it.callback &&
                   (forward ? (from < it.at && it.at <= t) : (t <= it.at && it.at < from))) {
            BusyScope busy(*this);
            it.callback();
        }
        if (!Alive(seq, gen)) return false;
    }
    return true;
}

// Rewinds a sequence's items to their start values for the next restarting cycle, silently.
void TweenPool::SeqRewind(uint32_t seq) {
    ++quiet_;
    Slot& s = slot(seq);
    // Runs backwards through the items so that, when several write the same value, the earliest
    // one writes last and leaves its own start value in place.
    for (size_t k = s.items.size(); k-- > 0;) {
        const Item& it = s.items[k];
        if (it.child == kNone) continue;
        ChildGoto(it.child, 0.0);
        Slot& c = slot(it.child);
        if (c.kind == Kind::Sequence && c.started) c.seqTime = -1;
    }
    // A time before 0 makes a callback placed at exactly 0 count as passed again in the next
    // cycle. Nested sequences get the same treatment above.
    s.seqTime = -1;
    --quiet_;
}

// Puts a nested tween at position p of its span (delay included). A tween the sequence has not
// reached yet is left alone: its start value is read when it is first reached.
void TweenPool::ChildGoto(uint32_t child, double ct) {
    Slot& c = slot(child);
    const double p = std::clamp(ct, 0.0, Span(c));
    if (ct < 0 && c.seqPos <= 0) return;
    // A finished item stays clamped at its end and is not applied again. With one move over 0 to 1
    // and another over 1 to 2 on the same value, the first writes nothing at 1.5 and cannot
    // disturb the second.
    if (p == c.seqPos) return;
    c.seqPos = p;
    if (LivenessOf(c) == Liveness::Dead) return;  // its target is gone: never touch it
    double inner = p - c.delay;
    // Inside the child's delay, an unstarted child keeps waiting, while one that had started and
    // is being played backwards is held at its start value.
    if (inner < 0) {
        if (!c.started) return;
        inner = 0;
    }
    if (!c.started && !Startup(child)) return;
    MoveTo(child, inner, false);
}

void TweenPool::Advance(float dt, float unscaledDt) {
    BusyScope busy(*this);
    // Tweens created by callbacks during this pass land beyond n and start next frame.
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        if (i == kNone) continue;
        Slot& s = slot(i);
        if (s.state != State::Alive || s.paused) continue;
        Step(i, s.unscaled ? unscaledDt : dt);
    }
}

void TweenPool::KillSlot(uint32_t i, bool complete) {
    BusyScope busy(*this);
    Slot& s = slot(i);
    if (!complete || LivenessOf(s) == Liveness::Dead) {
        MarkDead(i);
        return;
    }
    const uint32_t gen = s.gen;
    // Completing a tween that never played skips its delay but still reads the start value and
    // runs onStart, so the end value is worked out as in a normal run.
    if (!s.started) {
        s.delayDone = true;
        s.elapsedDelay = s.delay;
        if (!Startup(i)) return;
    }
    // In its fifth cycle curLoop is 4, so loops becomes 5 and the move below ends with that cycle.
    if (s.loops < 0) s.loops = s.curLoop + 1;  // an endless tween completes its current cycle
    MoveTo(i, CycleLength(s) * std::max(1, s.loops), true);
    if (Alive(i, gen)) MarkDead(i);
}

int TweenPool::KillMatching(const Object* target, bool complete) {
    if (!target) return 0;
    BusyScope busy(*this);
    const GameObject* owner = dynamic_cast<const GameObject*>(target);
    int count = 0;
    // The size is fixed first, so tweens created by completion callbacks are left alone. Nested
    // tweens have no entry in active_, so a sequence counts once.
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        if (i == kNone || slot(i).state != State::Alive || !Matches(slot(i), target, owner)) continue;
        ++count;
        KillSlot(i, complete);
    }
    return count;
}

void TweenPool::KillAll(bool complete) {
    BusyScope busy(*this);
    const size_t n = active_.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = active_[k];
        if (i != kNone && slot(i).state == State::Alive) KillSlot(i, complete);
    }
}

// Paused tweens are counted. Tweens whose targets are gone are not, even though they keep their
// slot until the next advance.
int TweenPool::ActiveCount() {
    int count = 0;
    for (uint32_t i : active_)
        if (i != kNone && slot(i).state == State::Alive && LivenessOf(slot(i)) != Liveness::Dead) ++count;
    return count;
}

bool TweenPool::IsTweening(const Object* target) {
    if (!target) return false;
    const GameObject* owner = dynamic_cast<const GameObject*>(target);
    for (uint32_t i : active_)
        if (i != kNone && slot(i).state == State::Alive && LivenessOf(slot(i)) != Liveness::Dead &&
            Matches(slot(i), target, owner))
            return true;
    return false;
}

void TweenPool::OnSceneUnload() {
    // Runs before the old scene's objects go: tweens without any target belong to that scene and
    // die now; tweens whose targets are destroyed by the unload read as dead from then on and are
    // dropped at the next advance.
    BusyScope busy(*this);
    for (size_t k = 0; k < active_.size(); ++k) {
        const uint32_t i = active_[k];
        if (i != kNone && slot(i).state == State::Alive && LivenessOf(slot(i)) == Liveness::NoAnchor) MarkDead(i);
    }
}

// ---- sequence building ----

bool TweenPool::Adoptable(uint32_t seq, uint32_t child) {
    const Slot& s = slot(seq);
    if (s.parent != kNone || s.started) {
        Log::Once("Sequence: items can only be added before the sequence starts (and not once it is nested)");
        return false;
    }
    if (child == kNone) return true;  // callbacks and intervals
    if (child == seq) return false;
    const Slot& c = slot(child);
    if (c.parent != kNone || c.started || c.elapsedDelay > 0) {
        Log::Once("Sequence: a tween that already plays or sits in another sequence cannot be added");
        return false;
    }
    return true;
}

void TweenPool::SeqInsert(uint32_t seq, double at, uint32_t child, bool setJoinPoint) {
    Slot& s = slot(seq);
    Slot& c = slot(child);
    if (c.loops < 0) {
        Log::Once("Sequence: a nested tween cannot loop forever; it plays its loops once");
        c.loops = 1;
    }
    // Takes the child off the list that Advance walks. From now on only its sequence moves it,
    // through ChildGoto.
    if (c.activePos != kNone) {
        active_[c.activePos] = kNone;
        c.activePos = kNone;
        ++holes_;
    }
    c.parent = seq;
    at = std::max(0.0, at);
    // Inserts after items with the same time, so items sharing a time keep the order in which they
    // were added.
    auto pos = std::upper_bound(s.items.begin(), s.items.end(), at,
                                [](double a, const Item& it) { return a < it.at; });
    Item& it = *s.items.insert(pos, Item{});
    it.at = at;
    it.child = child;
    if (setJoinPoint) s.lastInsert = at;
    // The span includes delay and loops: a tween at 1 with delay 0.5, cycle 1 and 2 loops extends
    // the sequence to 3.5. It stays correct because SetDelay and SetLoops are refused once the
    // tween is nested.
    SeqExtend(seq, at + Span(c));
}

// Leaves lastInsert alone, so a Join after a callback still lines up with the last added tween.
void TweenPool::SeqInsertCallback(uint32_t seq, double at, std::function<void()> fn) {
    Slot& s = slot(seq);
    at = std::max(0.0, at);
    auto pos = std::upper_bound(s.items.begin(), s.items.end(), at,
                                [](double a, const Item& it) { return a < it.at; });
    Item& it = *s.items.insert(pos, Item{});
    it.at = at;
    it.callback = std::move(fn);
    SeqExtend(seq, at);
}

void TweenPool::SeqShift(uint32_t seq, double by) {
    Slot& s = slot(seq);
    // All items move by the same amount, which preserves their order. Prepending 0.5 to items at 0
    // and 1 puts them at 0.5 and 1.5.
    for (Item& it : s.items) it.at += by;
    s.lastInsert += by;
    s.duration = static_cast<float>(s.duration + by);
}

void TweenPool::SeqExtend(uint32_t seq, double to) {
    Slot& s = slot(seq);
    // Only ever lengthens: an item that ends within the current timeline leaves the duration
    // unchanged.
    if (to > s.duration) s.duration = static_cast<float>(to);
}

// ---- manager ----

TweenManager::TweenManager(World& w) : pool_(std::make_unique<TweenPool>(w)) {}
TweenManager::~TweenManager() = default;
void TweenManager::Advance(float dt, float unscaledDt) { pool_->Advance(dt, unscaledDt); }
int TweenManager::Kill(const Object* target, bool complete) { return pool_->KillMatching(target, complete); }
void TweenManager::KillAll(bool complete) { pool_->KillAll(complete); }
int TweenManager::ActiveCount() { return pool_->ActiveCount(); }
bool TweenManager::IsTweening(const Object* target) { return pool_->IsTweening(target); }
void TweenManager::OnSceneUnload() { pool_->OnSceneUnload(); }

// ---- handles ----

namespace {
// The pool may be set while slot is null, when the world still exists but the tween has ended, so
// the test looks at slot alone.
struct Resolved {
    TweenPool* pool = nullptr;
    TweenPool::Slot* slot = nullptr;
    explicit operator bool() const { return slot != nullptr; }
};
}  // namespace

// Looks the pool and slot up afresh on every call and stores no pointer in the handle. It reads
// mgr_, slot_ and gen_, so it works only inside members of Tween and Sequence.
#define TWEEN_RESOLVE(var)                                        \
    Resolved var;                                                 \
    if (TweenPool* p_ = TweenPool::Find(mgr_)) {                  \
        var.pool = p_;                                            \
        var.slot = p_->Resolve(slot_, gen_);                      \
    }

static bool Nested(const TweenPool::Slot& s, const char* what) {
    if (s.parent == kNone) return false;
    Log::Once(std::string("Tween: ") + what + " on a tween inside a sequence is ignored; use the sequence");
    return true;
}

Tween& Tween::SetEase(Ease e) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->ease = e;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    TWEEN_RESOLVE(r);
    // A delay can still be changed while the tween is waiting, but not once it has run out.
    // Negative, NaN and infinite values become 0.
    if (r && !Nested(*r.slot, "SetDelay") && !r.slot->delayDone)
        r.slot->delay = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0f;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    TWEEN_RESOLVE(r);
    if (r && !Nested(*r.slot, "SetLoops")) {
        // Any negative count becomes -1, meaning endless, and 0 becomes 1, so a tween plays at
        // least one cycle.
        r.slot->loops = loops < 0 ? -1 : std::max(1, loops);
        r.slot->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    TWEEN_RESOLVE(r);
    if (r && !r.slot->started) r.slot->relative = relative;
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    TWEEN_RESOLVE(r);
    // The subject is not replaced. LivenessOf looks at both references, so losing either one ends
    // the tween.
    if (r) r.slot->target.Reset(target);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->onStep = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r) r.slot->onComplete = std::move(fn);
    return *this;
}
void Tween::Kill(bool complete) {
    TWEEN_RESOLVE(r);
    if (r && !Nested(*r.slot, "Kill")) r.pool->KillSlot(slot_, complete);
}
Tween& Tween::Pause() {
    TWEEN_RESOLVE(r);
    if (r && !Nested(*r.slot, "Pause")) r.slot->paused = true;
    return *this;
}
Tween& Tween::Play() {
    TWEEN_RESOLVE(r);
    if (r && !Nested(*r.slot, "Play")) r.slot->paused = false;
    return *this;
}
bool Tween::IsActive() const {
    TWEEN_RESOLVE(r);
    return r && !r.pool->TargetGone(*r.slot);
}
bool Tween::IsPlaying() const {
    TWEEN_RESOLVE(r);
    return r && !r.slot->paused && !r.pool->TargetGone(*r.slot);
}
float Tween::Elapsed(bool includeLoops) const {
    TWEEN_RESOLVE(r);
    if (!r) return 0.0f;
    const double all = r.slot->position;
    if (includeLoops) return static_cast<float>(all);
    // At position 2.3 with cycle length 1 and curLoop 2 this gives 0.3. The max is needed because
    // MoveTo may enter a cycle slightly before its exact boundary.
    return static_cast<float>(std::max(0.0, all - r.slot->curLoop * TweenPool::CycleLength(*r.slot)));
}
float Tween::Duration(bool includeLoops) const {
    TWEEN_RESOLVE(r);
    if (!r) return 0.0f;
    const double len = TweenPool::CycleLength(*r.slot);
    if (!includeLoops) return static_cast<float>(len);
    // Uses the same rule as MoveTo: an endless tween with a zero-length cycle ends after one
    // cycle, so its duration is 0 and not infinity.
    if (r.slot->loops < 0 && len > 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(len * std::max(1, r.slot->loops));
}
Object* Tween::target() const {
    TWEEN_RESOLVE(r);
    if (!r) return nullptr;
    if (Object* o = r.slot->target.object()) return o;
    return r.slot->subject.object();
}

// ---- sequence handles ----

#define SEQ_ADOPT(child, r)                                                                     \
    TWEEN_RESOLVE(r);                                                                           \
    TweenPool::Slot* child##Slot = nullptr;                                                     \
    if (r && child.mgr_ == mgr_) child##Slot = r.pool->Resolve(child.slot_, child.gen_);        \
    if (r && !child##Slot) Log::Once("Sequence: an ended tween (or one of another world) is skipped"); \
    const bool child##Ok = child##Slot && r.pool->Adoptable(slot_, child.slot_);

Sequence& Sequence::Append(Tween t) {
    SEQ_ADOPT(t, r);
    if (tOk) r.pool->SeqInsert(slot_, r.slot->duration, t.slot_, true);
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    SEQ_ADOPT(t, r);
    // Each join stores the same start time again, so several joins in a row all begin together.
    if (tOk) r.pool->SeqInsert(slot_, r.slot->lastInsert, t.slot_, true);
    return *this;
}
Sequence& Sequence::Insert(float atTime, Tween t) {
    SEQ_ADOPT(t, r);
    if (tOk) r.pool->SeqInsert(slot_, atTime, t.slot_, true);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    TWEEN_RESOLVE(r);
    // An interval is not stored as an item. It only moves the end, which is where the next Append
    // goes.
    if (r && r.pool->Adoptable(slot_, kNone) && seconds > 0)
        r.pool->SeqExtend(slot_, r.slot->duration + static_cast<double>(seconds));
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    TWEEN_RESOLVE(r);
    if (r && r.pool->Adoptable(slot_, kNone) && seconds > 0) r.pool->SeqShift(slot_, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r && r.pool->Adoptable(slot_, kNone)) r.pool->SeqInsertCallback(slot_, r.slot->duration, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    TWEEN_RESOLVE(r);
    if (r && r.pool->Adoptable(slot_, kNone)) r.pool->SeqInsertCallback(slot_, atTime, std::move(fn));
    return *this;
}

#undef SEQ_ADOPT
#undef TWEEN_RESOLVE

// ---- world-level functions ----

namespace Tweens {

void Advance(World& w, float dt, float unscaledDt) { w.Get<TweenManager>().Advance(dt, unscaledDt); }

static TweenManager* ManagerFor(const Object* target) {
    World* w = nullptr;
    if (auto* c = dynamic_cast<const Component*>(target)) w = c->world();
    else if (auto* g = dynamic_cast<const GameObject*>(target)) w = g->world();
    // Targets that are neither a Component nor a GameObject, and those without a world, fall back
    // to the current world.
    if (!w) w = World::current();
    return w ? &w->Get<TweenManager>() : nullptr;
}

int Kill(Object* target, bool complete) {
    TweenManager* m = target ? ManagerFor(target) : nullptr;
    return m ? m->Kill(target, complete) : 0;
}
// The cast selects the Object overload; without it this function would call itself.
int Kill(GameObject* obj, bool complete) { return Kill(static_cast<Object*>(obj), complete); }
void KillAll(bool complete) {
    if (World* w = World::current()) w->Get<TweenManager>().KillAll(complete);
}
int ActiveCount() {
    World* w = World::current();
    return w ? w->Get<TweenManager>().ActiveCount() : 0;
}
bool IsTweening(const Object* target) {
    TweenManager* m = target ? ManagerFor(target) : nullptr;
    return m && m->IsTweening(target);
}

}  // namespace Tweens

}  // namespace eng
