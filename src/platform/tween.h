// Tweens: values that move from where they are to a target over time with an ease curve, in the
// style phone game programmers know. Game code writes the behaviour directly:
//
//     Tweens::LocalMoveY(coin->transform(), 2.0f, 0.4f).SetEase(Ease::OutBack)
//         .OnComplete([this] { Collect(); });
//     Sequence s = Tweens::NewSequence();
//     s.Append(Tweens::Scale(t, 1.2f, 0.1f)).Append(Tweens::Scale(t, 1.0f, 0.1f)).SetLoops(-1);
//
// Timing (frame phase 6, after routines; Tweens::Advance is called by the loop):
// - Every tween alive when a frame's tween phase begins advances by that frame's delta (scaled
//   Time::deltaTime, or unscaled with SetUpdate(true)). So a tween created before frame N's tween
//   phase (in Update, Start, a routine, or outside the loop) has Elapsed() == dt after frame N,
//   and a 1 s tween reaches its end value, and fires OnComplete once, in the first frame whose
//   accumulated elapsed time is >= 1 s (a 1e-5 s tolerance absorbs float step sums).
// - A tween created during the tween phase (e.g. inside an OnComplete) starts next frame.
// - SetDelay holds the tween back; the part of the frame beyond the delay is played at once.
// - The start value is read when the tween starts playing (its first advance after the delay),
//   not when it is created. In a sequence a nested tween reads it when the sequence reaches it.
// - Callback order in one advance: value applied, OnUpdate, OnStepComplete (per loop ended),
//   OnComplete. A completed or killed tween is gone; its handle goes dead.
// - Loops: SetLoops(n) plays n cycles (-1 forever). Restart jumps back to the start value, Yoyo
//   plays every other cycle backwards, Incremental adds the change again each cycle.
//
// Targets: a tween may have a target Object (shortcuts use the Transform they move; generic
// tweens take it as an argument or from SetTarget). The tween keeps a weak handle: once the target
// is destroyed the tween dies quietly at its next advance - no setter, no callback. Tweens::Kill
// finds tweens by target; a GameObject also matches tweens of its Transform and components, and
// a sequence matches when any tween inside it matches (the whole sequence is killed).
//
// Scene switch: tweens whose targets do not survive the unload are killed, as are tweens without
// any target (they belong to the scene that made them).
//
// Ownership: each World has one TweenManager (world.Get<TweenManager>()) holding a pool of tween
// slots. Tween and Sequence are small handles (manager, slot, generation): copying them is free
// and every call on a handle whose tween has ended does nothing. Tweens inside a sequence are
// controlled through the sequence: Kill/Pause/Complete on them is ignored.
//
// Allocation: slots and sequence item lists are reused, so starting and running tweens does not
// allocate once the pool is warm, apart from std::function captures too big for its small buffer
// (capture at most two pointers, e.g. [this] or [this, other]).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ease.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace eng {

enum class LoopType { Restart, Yoyo, Incremental };

// How rotation shortcuts get to their target.
// Fast: the shortest way (a 360 degree target is no rotation at all).
// FastBeyond360: interpolates Euler angles, so (0, 720, 0) spins twice.
// SetRelative(true) rotations always add Euler angles the FastBeyond360 way.
enum class RotateMode { Fast, FastBeyond360 };

class Tween {
public:
    Tween() = default;

    // Settings; take effect when set before the tween starts (delay, relative, loops) or at any
    // time (ease, callbacks). Tweens default to Ease::OutQuad, sequences to Ease::Linear.
    Tween& SetEase(Ease e);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(bool unscaledTime);  // true: keeps running while Time::timeScale is 0
    Tween& SetRelative(bool relative = true);  // the end value is an offset from the start value
    Tween& SetTarget(Object* target);  // for Kill(target) and quiet death with the target

    Tween& OnStart(std::function<void()> fn);         // once, when it starts playing
    Tween& OnUpdate(std::function<void()> fn);        // after every applied value
    Tween& OnStepComplete(std::function<void()> fn);  // at the end of every loop cycle
    Tween& OnComplete(std::function<void()> fn);      // once, when the last cycle ends

    // Stops the tween. complete: jumps to the end value first and runs OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    Tween& Pause();
    Tween& Play();

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active and not paused
    // Seconds played, delay excluded; includeLoops false gives the time inside the current cycle.
    float Elapsed(bool includeLoops = true) const;
    // Length of one cycle, or of all cycles (infinity for infinite loops).
    float Duration(bool includeLoops = true) const;
    Object* target() const;

    bool operator==(const Tween& o) const { return mgr_ == o.mgr_ && slot_ == o.slot_ && gen_ == o.gen_; }

protected:
    friend class TweenPool;
    friend class Sequence;
    Tween(uint32_t mgr, uint32_t slot, uint32_t gen) : mgr_(mgr), slot_(slot), gen_(gen) {}
    uint32_t mgr_ = 0;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// A tween made of other tweens and callbacks laid out on a timeline. Build it before it starts
// (the frame it was created in); items added later are ignored. Adding a tween to a sequence
// hands it over: it no longer plays on its own.
class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(Tween t);                  // after everything so far
    Sequence& Join(Tween t);                    // at the start of the last added tween
    Sequence& Insert(float atTime, Tween t);    // at a fixed time
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    // The settings of Tween, returning the sequence so building can continue after them.
    Sequence& SetEase(Ease e) { Tween::SetEase(e); return *this; }
    Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return *this; }
    Sequence& SetTarget(Object* t) { Tween::SetTarget(t); return *this; }
    Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }

private:
    friend class TweenPool;
    Sequence(uint32_t mgr, uint32_t slot, uint32_t gen) : Tween(mgr, slot, gen) {}
};

class TweenPool;

// Per-world tween state. Game code normally uses the Tweens:: functions, which act on the
// world of the transform they are given, or on World::current().
class TweenManager final : public WorldSystem {
public:
    explicit TweenManager(World& w);
    ~TweenManager() override;

    // Loop phase 6.
    void Advance(float dt, float unscaledDt);

    int Kill(const Object* target, bool complete);
    void KillAll(bool complete);
    int ActiveCount();  // running top-level tweens (a sequence counts once)
    bool IsTweening(const Object* target);
    void OnSceneUnload() override;

    TweenPool& pool() { return *pool_; }

private:
    std::unique_ptr<TweenPool> pool_;
};

namespace Tweens {

// Generic tweens: get reads the start value when the tween starts, set receives every value.
Tween To(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(Object* target, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration);
Tween To(Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set, const Vector3& end,
         float duration);
Tween To(Object* target, std::function<Color()> get, std::function<void(Color)> set, const Color& end, float duration);
// Quaternions go the shortest way (slerp).
Tween To(Object* target, std::function<Quaternion()> get, std::function<void(Quaternion)> set, const Quaternion& end,
         float duration);

// Transform shortcuts; the transform is the target.
Tween Move(Transform* t, const Vector3& to, float duration);
Tween MoveX(Transform* t, float to, float duration);  // only the one axis: others stay free to move
Tween MoveY(Transform* t, float to, float duration);
Tween MoveZ(Transform* t, float to, float duration);
Tween LocalMove(Transform* t, const Vector3& to, float duration);
Tween LocalMoveX(Transform* t, float to, float duration);
Tween LocalMoveY(Transform* t, float to, float duration);
Tween LocalMoveZ(Transform* t, float to, float duration);
// A straight move to endPos plus numJumps arcs of height jumpPower in y. Runs linearly unless
// given an ease, which then warps the whole jump.
Tween Jump(Transform* t, const Vector3& endPos, float jumpPower, int numJumps, float duration);
Tween LocalJump(Transform* t, const Vector3& endLocalPos, float jumpPower, int numJumps, float duration);
Tween Rotate(Transform* t, const Vector3& eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform* t, const Vector3& eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotateQuaternion(Transform* t, const Quaternion& to, float duration);
// Turns so +z faces worldPoint (the direction is taken when the tween starts).
Tween LookAt(Transform* t, const Vector3& worldPoint, float duration);
Tween Scale(Transform* t, const Vector3& to, float duration);
Tween Scale(Transform* t, float uniformTo, float duration);

// Shakes and punches move around the start value and end exactly on it. They run linearly
// unless given an ease. The pattern is pseudo-random but fixed per tween (seeded by the tween's
// creation order), so headless runs repeat exactly. vibrato: oscillations per second;
// randomness (0..180): how irregular the pattern is; elasticity (0..1): how far a punch swings
// back past the start.
Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true);
Tween ShakeScale(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true);
Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1);

// Calls fn once after `delay` seconds (a tween without a value, so Kill and SetTarget work).
Tween DelayedCall(float delay, std::function<void()> fn, bool unscaledTime = false);

Sequence NewSequence();

// Kills (or completes) every tween of the target; returns how many top-level tweens it stopped.
int Kill(Object* target, bool complete = false);
int Kill(GameObject* obj, bool complete = false);  // also its transform's and components' tweens
void KillAll(bool complete = false);
int ActiveCount();
bool IsTweening(const Object* target);

// Called by the loop in phase 6.
void Advance(World& w, float dt, float unscaledDt);

}  // namespace Tweens

}  // namespace eng
