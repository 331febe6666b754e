// What each kind of tween reads when it starts and writes as it plays, and the functions that
// create them (generic To, the Transform shortcuts, delayed calls, sequences).
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/tween.h"
#include "platform/tween_pool.h"

namespace eng {

using namespace tween_detail;

namespace {

// These helpers move values between the math types and the slots' plain float arrays, always in x,
// y, z, w (or r, g, b, a) order. The narrower ones leave the remaining floats of the array
// untouched.
Vector3 V3(const float* f) { return {f[0], f[1], f[2]}; }
void Put(float* f, const Vector3& v) { f[0] = v.x, f[1] = v.y, f[2] = v.z; }
Quaternion Q(const float* f) { return {f[0], f[1], f[2], f[3]}; }
void Put(float* f, const Quaternion& q) { f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w; }
void Put(float* f, const Vector2& v) { f[0] = v.x, f[1] = v.y; }
void Put(float* f, const Color& c) { f[0] = c.r, f[1] = c.g, f[2] = c.b, f[3] = c.a; }

// The factor k is not clamped, so an ease that overshoots or a later cycle carries the value past
// b: a = 2, b = 6, k = 1.5 gives 2 + 4 * 1.5 = 8.
float Mix(const float* a, const float* b, int i, float k) { return a[i] + (b[i] - a[i]) * k; }
Vector3 Mix3(const Slot& s, float k) { return V3(s.from) + (V3(s.to) - V3(s.from)) * k; }

// Rotation tweens store the turn from start to end as axis (aux[0..2]) and degrees (aux[3]):
// value = from * AngleAxis(degrees * k, axis). This is the shortest-way slerp, and it also
// carries overshooting eases and incremental loops past the end.
void SetupTurn(Slot& s) {
    // The turn is expressed in the start rotation's own frame (from * d = to), which is why Turned
    // multiplies it on the right.
    Quaternion d = (Q(s.from).inverse() * Q(s.to)).normalized();
    // q and -q are the same rotation. Choosing the one with w >= 0 keeps the half angle at 90
    // degrees or less, so the turn never exceeds 180 degrees.
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    // In a unit quaternion w is the cosine of the half angle and the length of x, y, z is its
    // sine. The max stops rounding from putting a negative number under the root.
    const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - d.w * d.w));
    // With almost no turn the axis cannot be divided out. Any unit axis with 0 degrees will do,
    // and Turned then returns the start for every k.
    if (sinHalf < 1e-6f) {
        s.aux[0] = 0, s.aux[1] = 1, s.aux[2] = 0, s.aux[3] = 0;
        return;
    }
    s.aux[0] = d.x / sinHalf, s.aux[1] = d.y / sinHalf, s.aux[2] = d.z / sinHalf;
    // For a 90 degree turn w is about 0.7071, acos gives 45 degrees, and doubling gives 90. The
    // clamp keeps acos from returning NaN when w rounds to just above 1.
    s.aux[3] = 2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f)) * kRad2Deg;
}
Quaternion Turned(const Slot& s, float k) {
    // Scaling the angle rather than blending quaternions lets k leave 0..1: a 90 degree turn at k
    // = 1.5 gives 135 degrees.
    return Q(s.from) * Quaternion::AngleAxis(s.aux[3] * k, Vector3{s.aux[0], s.aux[1], s.aux[2]});
}

// Deterministic noise for shakes: a hash of (tween serial, key index, channel) in [0, 1).
float Noise(uint64_t seed, int key, int channel) {
    // Unsigned overflow wraps by definition, so the hash gives the same result on every run. A
    // different multiplier for each input keeps seed, key and channel from simply standing in for
    // one another.
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(key) * 0xBF58476D1CE4E5B9ull +
                 static_cast<uint64_t>(channel) * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
    // can never produce 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// The slope is zero at f = 0 and f = 1, so the motion passes through each key without a kink. For
// example, 0.25 maps to 0.0625 * 2.5 = 0.15625.
float Smooth(float f) { return f * f * (3.0f - 2.0f * f); }

// Vibrato counts keys per second of one cycle: count 10 over 0.5 s gives 5 keys for a shake and,
// with extra = 1, 6 for a punch. The minimum of 2 leaves at least one key between the two resting
// ends, even for a zero duration.
int KeyCount(const Slot& s, int extra) {
    return std::max(2, static_cast<int>(std::lround(s.count * s.duration)) + extra);
}

// Shake: key offsets that flip side every key, with irregular size (and now and then an unflipped
// side) growing with randomness, fading out towards the end. Keys 0 and n are the start value.
Vector3 ShakeKey(const Slot& s, int k, int n) {
    if (k <= 0 || k >= n) return {};
    // For shakes, power holds the randomness as 0..180, mapped here to 0..1.
    const float rnd = std::clamp(s.power, 0.0f, 180.0f) / 180.0f;
    // The fade is linear over the keys: with n = 5, key 1 keeps 0.8 of the strength and key 4
    // keeps 0.2.
    const float fade = s.fadeOut ? 1.0f - static_cast<float>(k) / n : 1.0f;
    Vector3 out;
    for (int c = 0; c < 3; ++c) {
        // The noise of key 0 picks a starting side per axis, and adding k flips that side on every
        // following key. Without it all three axes would swing in step.
        bool positive = ((k + (Noise(s.serial, 0, c) < 0.5f ? 1 : 0)) & 1) != 0;
        // Channels 3 to 5 keep this draw separate from the size draw on channels 0 to 2. At full
        // randomness about 30% of the keys change side, at half about 15%.
        if (Noise(s.serial, k, c + 3) < rnd * 0.3f) positive = !positive;
        // Randomness only ever shrinks a key: with rnd = 0.5 the size lies between 0.5 and 1, so
        // the offset never exceeds the strength in cfg.
        const float size = 1.0f - rnd * Noise(s.serial, k, c);
        out[c] = s.cfg[c] * (positive ? size : -size) * fade;
    }
    return out;
}

// Punch: out to the full punch, back past the start by `elasticity`, and so on, shrinking.
Vector3 PunchKey(const Slot& s, int k, int n) {
    if (k <= 0 || k >= n) return {};
    const float elasticity = std::clamp(s.power, 0.0f, 1.0f);
    // Odd keys go out along the punch and even keys swing back. With elasticity 0 the even keys
    // rest on the start value, so the motion never passes behind it.
    const float side = (k & 1) ? 1.0f : -elasticity;
    // The first key gets the full punch and later ones shrink evenly. With n = 5 and elasticity
    // 0.5, keys 1 to 4 are scaled by 1, -0.375, 0.5 and -0.125.
    const float decay = n > 2 ? 1.0f - static_cast<float>(k - 1) / static_cast<float>(n - 1) : 1.0f;
    return V3(s.cfg) * (side * decay);
}

// Finds the two keys around progress e and blends them with Smooth. With n = 5 and e = 0.5, x is
// 2.5, so the result lies halfway between keys 2 and 3. Because e is clamped, an overshooting ease
// holds at an end key instead of running past the keys.
template <class KeyFn>
Vector3 KeyedOffset(const Slot& s, float e, int n, KeyFn key) {
    const float x = std::clamp(e, 0.0f, 1.0f) * n;
    const int k = std::min(static_cast<int>(x), n);
    if (k >= n) return {};
    const float f = Smooth(x - k);
    return Vector3::LerpUnclamped(key(s, k, n), key(s, k + 1, n), f);
}

// Arcs of a jump: numJumps parabolas of height 1 over the tween's progress.
float JumpArc(float e, int jumps) {
    // Progress at or outside the ends gets no height, so an overshooting ease slides along the
    // base line there instead of starting another arc.
    if (e <= 0.0f || e >= 1.0f) return 0.0f;
    // With 2 jumps, e = 0.25 gives q = 0.5, the top of the first arc, and e = 0.5 gives q = 1,
    // where f falls back to 0 and the jump touches the base line.
    const float q = e * std::max(1, jumps);
    const float f = q - std::floor(q);
    return 4.0f * f * (1.0f - f);
}

// The cast is unchecked and relies on Shortcut having stored a Transform as the subject. Generic
// tweens, delayed calls and sequences are given no subject here, so their cases must not use the
// result.
Transform* Subject(const Slot& s) { return static_cast<Transform*>(s.subject.object()); }

}  // namespace

// Fixes the range of the tween: the current value becomes from, and cfg becomes to. It must run
// before the first Apply, which only reads from, to and aux. Unlike Apply it does not check for
// destroyed targets, so the caller has to make sure they are alive before the getter or transform
// is used.
void TweenPool::ReadStart(Slot& s) {
    Transform* t = Subject(s);
    // With a start of 2 and a cfg of 3, a relative tween ends at 5 and an absolute one at 3,
    // component by component.
    auto startEnd3 = [&s](const Vector3& start) {
        Put(s.from, start);
        Put(s.to, s.relative ? start + V3(s.cfg) : V3(s.cfg));
    };
    switch (s.kind) {
        case Kind::Float: {
            s.from[0] = std::get<Access<float>>(s.access).get();
            s.to[0] = s.relative ? s.from[0] + s.cfg[0] : s.cfg[0];
            break;
        }
        case Kind::Vec2: {
            Vector2 v = std::get<Access<Vector2>>(s.access).get();
            Put(s.from, v);
            for (int i = 0; i < 2; ++i) s.to[i] = s.relative ? s.from[i] + s.cfg[i] : s.cfg[i];
            break;
        }
        case Kind::Vec3: startEnd3(std::get<Access<Vector3>>(s.access).get()); break;
        case Kind::Color: {
            Put(s.from, std::get<Access<Color>>(s.access).get());
            for (int i = 0; i < 4; ++i) s.to[i] = s.relative ? s.from[i] + s.cfg[i] : s.cfg[i];
            break;
        }
        case Kind::Quat: {
            // SetupTurn takes sine and cosine from the components, which holds only for unit
            // quaternions, so whatever the getter returns is normalized first.
            Quaternion q = std::get<Access<Quaternion>>(s.access).get().normalized();
            Put(s.from, q);
            // Multiplying on the right applies a relative turn in the value's own frame, not in
            // the parent's.
            Put(s.to, s.relative ? q * Q(s.cfg) : Q(s.cfg));
            SetupTurn(s);
            break;
        }
        case Kind::Call:
        case Kind::Sequence: break;
        case Kind::Move:
        case Kind::Jump: startEnd3(t->position()); break;
        case Kind::LocalMove:
        case Kind::LocalJump: startEnd3(t->localPosition()); break;
        case Kind::MoveAxis:
        case Kind::LocalMoveAxis: {
            // Only the animated component is stored, in element 0 whatever the axis is. Apply
            // reads the other two afresh.
            s.from[0] = (s.kind == Kind::MoveAxis ? t->position() : t->localPosition())[s.axis];
            s.to[0] = s.relative ? s.from[0] + s.cfg[0] : s.cfg[0];
            break;
        }
        case Kind::RotateFast:
        case Kind::LocalRotateFast: {
            const bool world = s.kind == Kind::RotateFast;
            // A quaternion pair cannot express whole turns: 360 degrees would come out as no turn
            // at all. Such tweens change kind in the slot itself, so later Apply calls use the
            // Euler case too. The recursion ends after one step because the Euler kinds never lead
            // back here.
            if (s.relative || s.rotateMode == RotateMode::FastBeyond360) {
                s.kind = world ? Kind::RotateEuler : Kind::LocalRotateEuler;
                ReadStart(s);
                return;
            }
            Put(s.from, world ? t->rotation() : t->localRotation());
            Put(s.to, Quaternion::Euler(V3(s.cfg)));
            // The turn takes the short way: going from 0 to 270 degrees about one axis turns 90
            // degrees backwards.
            SetupTurn(s);
            break;
        }
        case Kind::RotateEuler:
        case Kind::LocalRotateEuler:
            // Each angle is interpolated as a plain number with no wrapping, so an absolute tween
            // from 350 to 10 runs back through 340 degrees rather than forward through 20.
            startEnd3(s.kind == Kind::RotateEuler ? t->eulerAngles() : t->localEulerAngles());
            break;
        case Kind::LookAt: {
            const Quaternion now = t->rotation();
            // The direction is taken once, at the start. If the transform moves while the tween
            // plays, the end rotation does not follow.
            const Vector3 dir = V3(s.cfg) - t->position();
            Put(s.from, now);
            // Closer than about 1e-6 units to the point there is no usable direction, so the
            // current rotation serves as the end and the turn is zero.
            Put(s.to, dir.sqrMagnitude() > 1e-12f ? Quaternion::LookRotation(dir) : now);
            SetupTurn(s);
            break;
        }
        case Kind::Scale: startEnd3(t->localScale()); break;
        case Kind::ShakePosition:
        // Shakes and punches need only a start, since cfg is a strength and not an end value.
        // Their offsets return to zero at the last key, which brings the transform back to from.
        case Kind::PunchPosition: Put(s.from, t->localPosition()); break;
        case Kind::ShakeScale:
        case Kind::PunchScale: Put(s.from, t->localScale()); break;
    }
}

// Writes the value for one moment of the tween. eased is the progress within a cycle after easing,
// and cycle is the number of whole from-to spans to add on top. Nothing is accumulated between
// calls, so progress may jump or run backwards freely.
void TweenPool::Apply(Slot& s, float eased, int cycle) {
    // The target may have been destroyed immediately by a callback earlier in this advance.
    if (s.target.dangling() || s.subject.dangling()) return;
    // From 0 to 10 with eased = 0.5 and cycle = 2, k is 2.5 and the value is 25. With cycle 0 the
    // value stays within the first span, apart from any overshoot of the ease.
    const float k = eased + static_cast<float>(cycle);
    Transform* t = Subject(s);
    switch (s.kind) {
        case Kind::Float: std::get<Access<float>>(s.access).set(Mix(s.from, s.to, 0, k)); break;
        case Kind::Vec2:
            std::get<Access<Vector2>>(s.access).set({Mix(s.from, s.to, 0, k), Mix(s.from, s.to, 1, k)});
            break;
        case Kind::Vec3: std::get<Access<Vector3>>(s.access).set(Mix3(s, k)); break;
        case Kind::Color:
            std::get<Access<Color>>(s.access).set(
                {Mix(s.from, s.to, 0, k), Mix(s.from, s.to, 1, k), Mix(s.from, s.to, 2, k), Mix(s.from, s.to, 3, k)});
            break;
        case Kind::Quat: std::get<Access<Quaternion>>(s.access).set(Turned(s, k)); break;
        case Kind::Call:
        case Kind::Sequence: break;
        case Kind::Move: t->SetPosition(Mix3(s, k)); break;
        case Kind::LocalMove: t->SetLocalPosition(Mix3(s, k)); break;
        case Kind::MoveAxis: {
            // The position is read back on every call so that only one component changes. Tweens
            // on different axes of the same transform can therefore run together.
            Vector3 p = t->position();
            p[s.axis] = Mix(s.from, s.to, 0, k);
            t->SetPosition(p);
            break;
        }
        case Kind::LocalMoveAxis: {
            Vector3 p = t->localPosition();
            p[s.axis] = Mix(s.from, s.to, 0, k);
            t->SetLocalPosition(p);
            break;
        }
        case Kind::Jump:
        case Kind::LocalJump: {
            Vector3 p = Mix3(s, k);
            // The base line follows k and moves on with each cycle, but the arc uses eased alone,
            // so every cycle repeats the same hops.
            p.y += s.power * JumpArc(eased, s.count);
            if (s.kind == Kind::Jump) t->SetPosition(p);
            else t->SetLocalPosition(p);
            break;
        }
        case Kind::RotateFast:
        case Kind::LookAt: t->SetRotation(Turned(s, k)); break;
        case Kind::LocalRotateFast: t->SetLocalRotation(Turned(s, k)); break;
        case Kind::RotateEuler: t->SetEulerAngles(Mix3(s, k)); break;
        case Kind::LocalRotateEuler: t->SetLocalEulerAngles(Mix3(s, k)); break;
        case Kind::Scale: t->SetLocalScale(Mix3(s, k)); break;
        case Kind::ShakePosition:
            // Shakes and punches take eased rather than k, so cycle has no effect on them. The
            // keys are recomputed on each call from the slot's serial, which gives the same shake
            // every time without storing it.
            t->SetLocalPosition(V3(s.from) + KeyedOffset(s, eased, KeyCount(s, 0), ShakeKey));
            break;
        case Kind::ShakeScale: t->SetLocalScale(V3(s.from) + KeyedOffset(s, eased, KeyCount(s, 0), ShakeKey)); break;
        case Kind::PunchPosition:
            t->SetLocalPosition(V3(s.from) + KeyedOffset(s, eased, KeyCount(s, 1), PunchKey));
            break;
        case Kind::PunchScale: t->SetLocalScale(V3(s.from) + KeyedOffset(s, eased, KeyCount(s, 1), PunchKey)); break;
    }
}

// ---- creation ----

namespace Tweens {

namespace {

TweenPool* CurrentPool() {
    World* w = World::current();
    if (!w) {
        Log::Once("Tweens: no current world; the tween is not created");
        return nullptr;
    }
    return &w->Get<TweenManager>().pool();
}

// T must be the type that belongs to kind, because ReadStart and Apply fetch the accessor with
// std::get, which throws on a mismatch. end points to n floats, at most the 4 that cfg can hold.
// Missing functions are refused before a slot is taken, and the getter is not called until
// ReadStart.
template <class T>
Tween Generic(Kind kind, Object* target, std::function<T()> get, std::function<void(T)> set, const float* end,
              int n, float duration) {
    if (!get || !set) {
        Log::Once("Tweens::To: a getter and a setter are needed");
        return {};
    }
    TweenPool* pool = CurrentPool();
    if (!pool) return {};
    const uint32_t i = pool->Create(kind, duration);
    Slot& s = pool->slot(i);
    s.access = Access<T>{std::move(get), std::move(set)};
    std::copy(end, end + n, s.cfg);
    s.target.Reset(target);
    return pool->Handle(i);
}

// A shortcut on transform t; `out` receives its slot (null when t is null).
Tween Shortcut(Transform* t, Kind kind, float duration, const Vector3& cfg, Slot** out) {
    *out = nullptr;
    if (!t) {
        Log::Once("Tweens: a transform shortcut was given a null transform");
        return {};
    }
    // The transform's own world comes first, so the tween goes into the pool of the world its
    // subject lives in, even if another world is current.
    World* w = t->world() ? t->world() : World::current();
    // The handle is empty and the slot pointer stays null here, which is why callers test the
    // pointer before changing settings.
    if (!w) return {};
    TweenPool& pool = w->Get<TweenManager>().pool();
    const uint32_t i = pool.Create(kind, duration);
    Slot& s = pool.slot(i);
    s.subject.Reset(t);
    s.target.Reset(t);
    Put(s.cfg, cfg);
    *out = &s;
    return pool.Handle(i);
}

// The end value goes into cfg[0] whatever the axis is: MoveZ to 5 stores {5, 0, 0} with axis 2.
Tween Axis(Transform* t, Kind kind, int axis, float to, float duration) {
    Slot* s;
    Tween h = Shortcut(t, kind, duration, {to, 0, 0}, &s);
    if (s) s->axis = axis;
    return h;
}

// Shared setup for shakes and punches. strength is the offset per axis, and power means randomness
// to ShakeKey but elasticity to PunchKey, each of which clamps it to its own range.
Tween Keyed(Transform* t, Kind kind, float duration, const Vector3& strength, int vibrato, float power,
            bool fadeOut) {
    Slot* s;
    Tween h = Shortcut(t, kind, duration, strength, &s);
    if (s) {
        s->ease = Ease::Linear;  // the shape of a shake is the motion itself
        s->count = std::max(1, vibrato);
        s->power = power;
        s->fadeOut = fadeOut;
    }
    return h;
}

}  // namespace

// Passing the address of the parameter is fine because Generic copies the float into cfg before it
// returns.
Tween To(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Generic<float>(Kind::Float, target, std::move(get), std::move(set), &end, 1, duration);
}
Tween To(Object* target, std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration) {
    float e[2] = {end.x, end.y};
    return Generic<Vector2>(Kind::Vec2, target, std::move(get), std::move(set), e, 2, duration);
}
Tween To(Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set, const Vector3& end,
         float duration) {
    float e[3] = {end.x, end.y, end.z};
    return Generic<Vector3>(Kind::Vec3, target, std::move(get), std::move(set), e, 3, duration);
}
Tween To(Object* target, std::function<Color()> get, std::function<void(Color)> set, const Color& end, float duration) {
    // The order of the floats has to match the one Put uses in ReadStart, as from and to are mixed
    // index by index.
    float e[4] = {end.r, end.g, end.b, end.a};
    return Generic<Color>(Kind::Color, target, std::move(get), std::move(set), e, 4, duration);
}
Tween To(Object* target, std::function<Quaternion()> get, std::function<void(Quaternion)> set, const Quaternion& end,
         float duration) {
    Quaternion q = end.normalized();
    float e[4] = {q.x, q.y, q.z, q.w};
    return Generic<Quaternion>(Kind::Quat, target, std::move(get), std::move(set), e, 4, duration);
}

Tween Move(Transform* t, const Vector3& to, float duration) {
    Slot* s;
    return Shortcut(t, Kind::Move, duration, to, &s);
}
Tween MoveX(Transform* t, float to, float duration) { return Axis(t, Kind::MoveAxis, 0, to, duration); }
Tween MoveY(Transform* t, float to, float duration) { return Axis(t, Kind::MoveAxis, 1, to, duration); }
Tween MoveZ(Transform* t, float to, float duration) { return Axis(t, Kind::MoveAxis, 2, to, duration); }
Tween LocalMove(Transform* t, const Vector3& to, float duration) {
    Slot* s;
    return Shortcut(t, Kind::LocalMove, duration, to, &s);
}
Tween LocalMoveX(Transform* t, float to, float duration) { return Axis(t, Kind::LocalMoveAxis, 0, to, duration); }
Tween LocalMoveY(Transform* t, float to, float duration) { return Axis(t, Kind::LocalMoveAxis, 1, to, duration); }
Tween LocalMoveZ(Transform* t, float to, float duration) { return Axis(t, Kind::LocalMoveAxis, 2, to, duration); }

// endPos and the jump height stay separate: cfg holds the end of the straight base line and power
// the height added to y. At least one jump is kept, so a count of 0 or less still makes one arc.
static Tween JumpOf(Transform* t, Kind kind, const Vector3& end, float jumpPower, int numJumps, float duration) {
    Slot* s;
    Tween h = Shortcut(t, kind, duration, end, &s);
    if (s) {
        s->ease = Ease::Linear;  // the arcs are the shape; an ease warps the whole jump
        s->power = jumpPower;
        s->count = std::max(1, numJumps);
    }
    return h;
}
Tween Jump(Transform* t, const Vector3& endPos, float jumpPower, int numJumps, float duration) {
    return JumpOf(t, Kind::Jump, endPos, jumpPower, numJumps, duration);
}
Tween LocalJump(Transform* t, const Vector3& endLocalPos, float jumpPower, int numJumps, float duration) {
    return JumpOf(t, Kind::LocalJump, endLocalPos, jumpPower, numJumps, duration);
}

// The tween is always created as a fast kind. The choice of Euler interpolation waits for
// ReadStart, because it also depends on the slot's relative setting, which is not known yet.
static Tween RotateOf(Transform* t, Kind kind, const Vector3& euler, float duration, RotateMode mode) {
    Slot* s;
    Tween h = Shortcut(t, kind, duration, euler, &s);
    if (s) s->rotateMode = mode;
    return h;
}
Tween Rotate(Transform* t, const Vector3& eulerTo, float duration, RotateMode mode) {
    return RotateOf(t, Kind::RotateFast, eulerTo, duration, mode);
}
Tween LocalRotate(Transform* t, const Vector3& eulerTo, float duration, RotateMode mode) {
    return RotateOf(t, Kind::LocalRotateFast, eulerTo, duration, mode);
}
Tween LocalRotateQuaternion(Transform* t, const Quaternion& to, float duration) {
    // A quaternion target is a generic quaternion tween on the local rotation, with the
    // transform as its subject so it dies with it.
    Slot* s;
    // The empty vector only fills the parameter; the real end needs four floats and is written to
    // cfg below.
    Tween h = Shortcut(t, Kind::Quat, duration, {}, &s);
    if (s) {
        Put(s->cfg, to.normalized());
        // The lambdas hold a plain pointer to t. Apply returns before calling the setter once the
        // subject is gone, so the subject that Shortcut stored must stay set for as long as these
        // accessors are in use.
        s->access = Access<Quaternion>{[t] { return t->localRotation(); },
                                       [t](Quaternion q) { t->SetLocalRotation(q); }};
    }
    return h;
}
Tween LookAt(Transform* t, const Vector3& worldPoint, float duration) {
    Slot* s;
    return Shortcut(t, Kind::LookAt, duration, worldPoint, &s);
}
Tween Scale(Transform* t, const Vector3& to, float duration) {
    Slot* s;
    return Shortcut(t, Kind::Scale, duration, to, &s);
}
Tween Scale(Transform* t, float uniformTo, float duration) {
    return Scale(t, Vector3{uniformTo, uniformTo, uniformTo}, duration);
}

Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness,
                    bool fadeOut) {
    return Keyed(t, Kind::ShakePosition, duration, strength, vibrato, randomness, fadeOut);
}
// All axes get the same strength but do not share one motion, since ShakeKey draws side and size
// for each axis separately.
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakePosition(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness, bool fadeOut) {
    return Keyed(t, Kind::ShakeScale, duration, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return Keyed(t, Kind::PunchPosition, duration, punch, vibrato, elasticity, true);
}
Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return Keyed(t, Kind::PunchScale, duration, punch, vibrato, elasticity, true);
}

// A call is a tween of zero length with no value to write: the delay does the waiting and fn runs
// as its completion callback.
Tween DelayedCall(float delay, std::function<void()> fn, bool unscaledTime) {
    TweenPool* pool = CurrentPool();
    if (!pool) return {};
    const uint32_t i = pool->Create(Kind::Call, 0.0f);
    Slot& s = pool->slot(i);
    // A negative, NaN or infinite delay becomes 0. The comparison is false for NaN, and isfinite
    // rules out infinity, which would never run out.
    s.delay = delay > 0 && std::isfinite(delay) ? delay : 0.0f;
    s.unscaled = unscaledTime;
    s.onComplete = std::move(fn);
    return pool->Handle(i);
}

// The zero duration is the length of a timeline that has no items yet. Without a current world the
// handle is empty.
Sequence NewSequence() {
    TweenPool* pool = CurrentPool();
    if (!pool) return {};
    return pool->SequenceHandle(pool->Create(Kind::Sequence, 0.0f));
}

}  // namespace Tweens

}  // namespace eng
