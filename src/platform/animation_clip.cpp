// Animation assets: clip building and sampling, controller building and checking, and the
// loaders of .clip.json and .controller.json files (formats documented in animation_clip.h and
// animator.h). The runtime that plays them is animator.cpp.
#include "platform/animation_clip.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/animator.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace eng {

// ---- sampling ----

float detail::EaseSegment(float u, float easeOut0, float easeIn1) {
    // With no ease both slopes are 1 and the cubic below reduces to u, so this is a shortcut with
    // the same result.
    if (easeOut0 <= 0 && easeIn1 <= 0) return u;
    // Cubic Hermite from 0 to 1 whose end slopes drop from 1 (linear) to 0 (flat) with the ease.
    float s0 = 1.0f - Mathf::Clamp01(easeOut0), s1 = 1.0f - Mathf::Clamp01(easeIn1);
    float u2 = u * u, u3 = u2 * u;
    // The three terms are the start slope, the rise from 0 to 1 and the end slope. With full ease
    // on both sides only the rise is left: u = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, a
    // slow start. Clamping the eases keeps both slopes between 0 and 1.
    return (u3 - 2 * u2 + u) * s0 + (-2 * u3 + 3 * u2) + (u3 - u2) * s1;
}

namespace {

template <class T, class Lerp>
T SampleKeys(const std::vector<AnimationKey<T>>& k, float t, Lerp lerp) {
    if (k.empty()) return T{};
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    // upper_bound finds the first key later than t. The two returns above guarantee that it exists
    // and has a key before it, so `it - 1` is valid.
    auto it = std::upper_bound(k.begin(), k.end(), t, [](float v, const AnimationKey<T>& key) { return v < key.time; });
    const AnimationKey<T>& b = *it;
    const AnimationKey<T>& a = *(it - 1);
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // A segment is shaped by the ease out of its earlier key and the ease in of its later one; the
    // other two eases belong to the neighbouring segments.
    return lerp(a.value, b.value, detail::EaseSegment(u, a.easeOut, b.easeIn));
}

// Keeps the list sorted with one key per time. A key at exactly the same time replaces the old
// one, so keys may be added in any order and the last one added wins.
template <class K>
void InsertKey(std::vector<K>& keys, const K& k) {
    auto it = std::lower_bound(keys.begin(), keys.end(), k.time, [](const K& a, float t) { return a.time < t; });
    if (it != keys.end() && it->time == k.time) *it = k;
    else keys.insert(it, k);
}

}  // namespace

Vector3 AnimationClip::Sample(const std::vector<Vector3Key>& keys, float t) {
    return SampleKeys(keys, t, [](const Vector3& a, const Vector3& b, float u) { return Vector3::LerpUnclamped(a, b, u); });
}
Quaternion AnimationClip::Sample(const std::vector<RotationKey>& keys, float t) {
    // Handled here so that a curve without rotation keys gives no rotation, rather than whatever
    // T{} means for a quaternion.
    if (keys.empty()) return Quaternion::identity();
    return SampleKeys(keys, t, [](const Quaternion& a, const Quaternion& b, float u) {
        // Neighbouring keys of a character clip are seldom more than twenty degrees apart; there a
        // normalised lerp strays from the slerp by under a tenth of a degree for a fraction of the
        // cost (dozens of bones per character per frame). Keys further apart get the slerp.
        return std::fabs(Quaternion::Dot(a, b)) > 0.985f ? Quaternion::Lerp(a, b, u) : Quaternion::Slerp(a, b, u);
    });
}
float AnimationClip::Sample(const std::vector<FloatKey>& keys, float t) {
    return SampleKeys(keys, t, [](float a, float b, float u) { return a + (b - a) * u; });
}

// Maps running playback time to a time within the clip. The work is done in double so that a
// long-running clock keeps its fraction. A clip without length gives 0, which also avoids fmod by
// zero.
float AnimationClip::LocalTime(double t, bool looping) const {
    if (length <= 0) return 0.0f;
    const double len = length;
    if (looping) {
        double r = std::fmod(t, len);
        // fmod keeps the sign of t, so backward play needs the shift: for a length of 2, t = -0.5
        // becomes 1.5.
        if (r < 0) r += len;
        return static_cast<float>(r);
    }
    return static_cast<float>(std::clamp(t, 0.0, len));
}

// ---- building ----

TransformCurve& AnimationClip::Curve(std::string_view path) {
    // Finds the curve for a path or appends an empty one. Appending can move the vector's storage,
    // so a reference returned earlier is not to be kept across a call with a new path.
    for (auto& c : curves)
        if (c.path == path) return c;
    curves.push_back(TransformCurve{std::string(path), {}, {}, {}});
    return curves.back();
}

// Like the other Add methods, it stretches length to cover the key but never shortens it. A length
// that is meant to be smaller has to be set after the last key.
void AnimationClip::AddPositionKey(std::string_view path, float time, const Vector3& v, float easeIn, float easeOut) {
    InsertKey(Curve(path).position, Vector3Key{time, v, easeIn, easeOut});
    length = std::max(length, time);
}
void AnimationClip::AddRotationKey(std::string_view path, float time, const Quaternion& q, float easeIn, float easeOut) {
    // Normalised on entry, so callers may pass a quaternion of other than unit length and sampling
    // works with unit ones.
    InsertKey(Curve(path).rotation, RotationKey{time, q.normalized(), easeIn, easeOut});
    length = std::max(length, time);
}
void AnimationClip::AddScaleKey(std::string_view path, float time, const Vector3& s, float easeIn, float easeOut) {
    InsertKey(Curve(path).scale, Vector3Key{time, s, easeIn, easeOut});
    length = std::max(length, time);
}

namespace {
// A curve is identified by path, index and shape name together. Callers use either an index with
// an empty name or index -1 with a name, so the two ways of naming a shape on one path make
// separate curves.
BlendShapeCurve& ShapeCurve(std::vector<BlendShapeCurve>& v, std::string_view path, int index, std::string_view shape) {
    for (auto& c : v)
        if (c.path == path && c.index == index && c.shape == shape) return c;
    v.push_back(BlendShapeCurve{std::string(path), index, std::string(shape), {}});
    return v.back();
}
}  // namespace

void AnimationClip::AddBlendShapeKey(std::string_view path, int index, float time, float weight, float easeIn,
                                     float easeOut) {
    InsertKey(ShapeCurve(blendShapes, path, index, "").keys, FloatKey{time, weight, easeIn, easeOut});
    length = std::max(length, time);
}
void AnimationClip::AddBlendShapeKey(std::string_view path, std::string_view shape, float time, float weight,
                                     float easeIn, float easeOut) {
    InsertKey(ShapeCurve(blendShapes, path, -1, shape).keys, FloatKey{time, weight, easeIn, easeOut});
    length = std::max(length, time);
}

void AnimationClip::AddEvent(float time, std::string_view function) {
    // After any events at the same time, so events fire in the order they were added.
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(it, AnimationEvent{time, std::string(function)});
    length = std::max(length, time);
}

// ---- controller building ----

AnimatorParameter& AnimatorController::AddParameter(std::string_view n, AnimatorParameterType type) {
    // Any structural edit clears this flag, because the indexes stored by Resolve may no longer
    // fit the lists. Adding a name twice changes the type in place and keeps the parameter's
    // position and its defaults.
    resolved_ = false;
    if (int i = FindParameter(n); i >= 0) {
        Log::Write("AnimatorController '" + name + "': parameter '" + std::string(n) + "' added twice");
        parameters[static_cast<size_t>(i)].type = type;
        return parameters[static_cast<size_t>(i)];
    }
    parameters.push_back(AnimatorParameter{std::string(n), type, 0, 0, false});
    return parameters.back();
}

AnimatorState& AnimatorController::AddState(std::string_view n, std::shared_ptr<AnimationClip> clip, float speed) {
    // A repeated name replaces only the clip and speed. The state keeps its index, so transitions
    // that already point to it stay valid. The returned reference can be invalidated by the next
    // new state.
    resolved_ = false;
    if (int i = FindState(n); i >= 0) {
        Log::Write("AnimatorController '" + name + "': state '" + std::string(n) + "' added twice");
        auto& s = states[static_cast<size_t>(i)];
        s.clip = std::move(clip);
        s.speed = speed;
        return s;
    }
    AnimatorState s;
    s.name = std::string(n);
    s.clip = std::move(clip);
    s.speed = speed;
    states.push_back(std::move(s));
    return states.back();
}

// Names are turned into state indexes right here, so both states must have been added before. A
// from of -1 stands for any state. A transition with an unknown name is still stored, so the
// caller always gets something to configure, and Resolve then reports it.
AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string_view to) {
    resolved_ = false;
    AnimatorTransition t;
    t.from = from == kAnyState ? -1 : FindState(from);
    t.to = FindState(to);
    if ((from != kAnyState && t.from < 0) || t.to < 0) {
        Log::Write("AnimatorController '" + name + "': transition " + std::string(from) + " -> " + std::string(to) +
                   " names an unknown state; it will never fire");
        t.from = -2;  // matches no state
        t.to = -1;
    }
    transitions.push_back(std::move(t));
    return transitions.back();
}

// An unknown name returns false and leaves the current default in place.
bool AnimatorController::SetDefaultState(std::string_view n) {
    int i = FindState(n);
    if (i < 0) return false;
    defaultState = i;
    return true;
}

// Returns the index of an exact, case-sensitive match, or -1. The index stays right only while
// states are not removed or reordered.
int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
// These are also the spellings accepted in controller files, since ParseMode compares against
// them. Changing one changes the file format.
const char* ModeName(AnimatorConditionMode m) {
    switch (m) {
        case AnimatorConditionMode::If: return "If";
        case AnimatorConditionMode::IfNot: return "IfNot";
        case AnimatorConditionMode::Greater: return "Greater";
        case AnimatorConditionMode::Less: return "Less";
        case AnimatorConditionMode::Equals: return "Equals";
        case AnimatorConditionMode::NotEqual: return "NotEqual";
    }
    return "?";
}
// If and IfNot test flags, though a trigger takes only If; the ordered modes need a number;
// equality is limited to ints, so a float parameter cannot use Equals or NotEqual.
bool ModeFits(AnimatorParameterType t, AnimatorConditionMode m) {
    using T = AnimatorParameterType;
    using M = AnimatorConditionMode;
    switch (m) {
        case M::If: return t == T::Bool || t == T::Trigger;
        case M::IfNot: return t == T::Bool;
        case M::Greater:
        case M::Less: return t == T::Int || t == T::Float;
        case M::Equals:
        case M::NotEqual: return t == T::Int;
    }
    return false;
}
// Empty when the condition fits its parameter.
std::string ConditionProblem(const AnimatorController& c, const AnimatorCondition& cond) {
    // Shared by Resolve and the file reader, which keeps one set of rules for controllers built in
    // code and those loaded from JSON.
    int p = c.FindParameter(cond.parameter);
    if (p < 0) return "unknown parameter '" + cond.parameter + "'";
    AnimatorParameterType t = c.parameters[static_cast<size_t>(p)].type;
    if (!ModeFits(t, cond.mode))
        return std::string("mode ") + ModeName(cond.mode) + " does not apply to " + TypeName(t) + " parameter '" +
               cond.parameter + "'";
    return {};
}
std::string StateName(const AnimatorController& c, int i) {
    if (i == -1) return std::string(AnimatorController::kAnyState);
    if (i < 0 || i >= static_cast<int>(c.states.size())) return "?";
    return c.states[static_cast<size_t>(i)].name;
}
}  // namespace

// Checks the whole controller and stores the parameter indexes that conditions and speed
// parameters refer to. It carries on after a problem so that the remaining indexes still get
// filled in, and returns false with the first problem as the error. The flag is set even on
// failure, as the pass has been made either way.
bool AnimatorController::Resolve(std::string& error) {
    resolved_ = true;
    error.clear();
    // Keeps the first message only; later ones are discarded.
    auto fail = [&](std::string msg) {
        if (error.empty()) error = std::move(msg);
    };
    if (!states.empty() && (defaultState < 0 || defaultState >= static_cast<int>(states.size()))) {
        fail("default state index " + std::to_string(defaultState) + " is out of range");
        // Falls back to the first state, so the index is usable even though the error is reported.
        defaultState = 0;
    }
    for (auto& s : states) {
        // Reset first, so an index from an earlier pass cannot survive a removed or retyped
        // parameter. -1 means the state has no usable speed parameter.
        s.speedParamIndex = -1;
        if (s.speedParameter.empty()) continue;
        int p = FindParameter(s.speedParameter);
        if (p < 0 || parameters[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
            fail("state '" + s.name + "': speed parameter '" + s.speedParameter + "' is not a float parameter");
        else s.speedParamIndex = p;
    }
    for (auto& t : transitions) {
        std::string what = "transition " + StateName(*this, t.from) + " -> " + StateName(*this, t.to);
        if (t.to < 0) fail(what + ": unknown state");
        // With neither conditions nor an exit time, nothing could ever trigger the transition, so
        // it is reported as a mistake.
        if (t.conditions.empty() && !t.hasExitTime) fail(what + ": never fires (needs conditions or an exit time)");
        for (auto& cond : t.conditions) {
            std::string problem = ConditionProblem(*this, cond);
            if (problem.empty()) cond.paramIndex = FindParameter(cond.parameter);
            else {
                cond.paramIndex = -1;  // never holds
                fail(what + ": " + problem);
            }
        }
    }
    return error.empty();
}

// ---- loading ----

namespace {

using json = nlohmann::json;

// An explicit folder set by SetAnimationAssetDir, else the content folder's animations.
std::string& OverrideDir() {
    static std::string dir;
    return dir;
}
// Worked out again on each call, so a folder set later applies to the next file read. The
// reference points to one shared string that the next call rewrites.
const std::string& AssetDir() {
    static std::string dir;
    dir = OverrideDir().empty() ? Resources::assetDir() + "/animations" : OverrideDir();
    return dir;
}

// Thrown by the readers below and caught in ParseJson. The path says where in the document the
// problem is, for example "/states/0/speed".
struct LoadError {
    std::string path;
    std::string message;
};
// Being noreturn lets readers such as ParseType end in a Fail call without a return value.
[[noreturn]] void Fail(const std::string& path, std::string msg) { throw LoadError{path, std::move(msg)}; }
std::string At(const std::string& path, std::string_view key) { return path + "/" + std::string(key); }
std::string At(const std::string& path, size_t i) { return path + "/" + std::to_string(i); }

// Rejects keys outside the list, so a misspelt optional key is an error instead of being silently
// ignored. Since each reader passes its own list, a new field has to be added there as well as
// being read.
void CheckObject(const json& j, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Keys starting with an underscore are skipped, which leaves room for notes in the files.
        if (!k.empty() && k[0] == '_') continue;
        if (std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
        std::string list;
        for (auto s : keys) list += (list.empty() ? "" : ", ") + std::string(s);
        Fail(At(path, k), "unknown key (expected one of: " + list + ")");
    }
}
// An explicit null counts as absent. obj has to be an object already, which the readers ensure by
// calling CheckObject first.
const json* Opt(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}
const json& Need(const json& obj, const std::string& path, const char* key) {
    const json* v = Opt(obj, key);
    if (!v) Fail(At(path, key), "missing");
    return *v;
}
float Number(const json& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number");
    float v = j.get<float>();
    // Tested after the conversion to float, so a value such as 1e39, which fits a double but not a
    // float, is refused.
    if (!std::isfinite(v)) Fail(path, "expected a finite number");
    return v;
}
float Time(const json& j, const std::string& path) {
    float t = Number(j, path);
    if (t < 0) Fail(path, "time must not be negative");
    return t;
}
bool Boolean(const json& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
}
std::string String(const json& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
}
// Returns its argument, so a type check can sit inside an expression such as a loop condition.
const json& Array(const json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected an array");
    return j;
}
// A list of n numbers.
void Numbers(const json& j, const std::string& path, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) Fail(path, "expected an array of " + std::to_string(n) + " numbers");
    for (size_t i = 0; i < n; ++i) out[i] = Number(j[i], At(path, i));
}
Vector3 Vec3(const json& j, const std::string& path) {
    float v[3];
    Numbers(j, path, v, 3);
    return {v[0], v[1], v[2]};
}
// Accepts a flag or an amount: true is 1, false or a missing key is 0, and a number must lie
// between 0 and 1.
float Ease(const json* j, const std::string& path) {
    if (!j) return 0;
    if (j->is_boolean()) return j->get<bool>() ? 1.0f : 0.0f;
    float e = Number(*j, path);
    if (e < 0 || e > 1) Fail(path, "ease must be between 0 and 1");
    return e;
}

struct KeyFields {
    float time, easeIn, easeOut;
};
KeyFields ReadKeyFields(const json& k, const std::string& path) {
    CheckObject(k, path, {"time", "value", "easeIn", "easeOut"});
    return {Time(Need(k, path, "time"), At(path, "time")), Ease(Opt(k, "easeIn"), At(path, "easeIn")),
            Ease(Opt(k, "easeOut"), At(path, "easeOut"))};
}

// Fills a clip through its own Add methods, which sort the keys and track the length. Any problem
// throws from Fail and can leave the clip half filled, so callers must discard it then.
void ReadClip(const json& j, const std::string& path, AnimationClip& clip) {
    CheckObject(j, path, {"name", "length", "loop", "curves", "blendShapes", "events"});
    if (const json* v = Opt(j, "name")) clip.name = String(*v, At(path, "name"));
    if (const json* v = Opt(j, "loop")) clip.loop = Boolean(*v, At(path, "loop"));
    if (const json* cv = Opt(j, "curves")) {
        const std::string cp = At(path, "curves");
        // The condition runs Array before the first element is touched, so a value that is not an
        // array fails with its path instead of being indexed.
        for (size_t i = 0; i < Array(*cv, cp).size(); ++i) {
            const json& c = (*cv)[i];
            const std::string p = At(cp, i);
            CheckObject(c, p, {"path", "position", "rotation", "scale"});
            // The Opt test is needed before c["path"], because indexing a const object with a
            // missing key is undefined. A missing path becomes an empty string.
            std::string target = Opt(c, "path") ? String(c["path"], At(p, "path")) : std::string();
            clip.Curve(target);  // a curve without keys still binds (and logs a missing path)
            // Position and scale have the same vector format and share this loop; the first letter
            // of the name picks the Add method below. Rotation is separate because its values come
            // in two forms.
            for (const char* prop : {"position", "scale"}) {
                const json* keys = Opt(c, prop);
                if (!keys) continue;
                const std::string kp = At(p, prop);
                for (size_t k = 0; k < Array(*keys, kp).size(); ++k) {
                    const std::string ep = At(kp, k);
                    KeyFields f = ReadKeyFields((*keys)[k], ep);
                    Vector3 v = Vec3(Need((*keys)[k], ep, "value"), At(ep, "value"));
                    if (prop[0] == 'p') clip.AddPositionKey(target, f.time, v, f.easeIn, f.easeOut);
                    else clip.AddScaleKey(target, f.time, v, f.easeIn, f.easeOut);
                }
            }
            if (const json* keys = Opt(c, "rotation")) {
                const std::string kp = At(p, "rotation");
                for (size_t k = 0; k < Array(*keys, kp).size(); ++k) {
                    const std::string ep = At(kp, k);
                    KeyFields f = ReadKeyFields((*keys)[k], ep);
                    const json& v = Need((*keys)[k], ep, "value");
                    const std::string vp = At(ep, "value");
                    Quaternion q;
                    // The number of elements decides the form: four are a quaternion in x, y, z, w
                    // order, three are Euler angles in degrees.
                    if (v.is_array() && v.size() == 4) {
                        float a[4];
                        Numbers(v, vp, a, 4);
                        q = Quaternion{a[0], a[1], a[2], a[3]};
                        // A quaternion this short has no usable direction, and AddRotationKey is
                        // about to normalise it.
                        if (q.Norm() < 1e-6f) Fail(vp, "quaternion of zero length");
                    } else if (v.is_array() && v.size() == 3) {
                        q = Quaternion::Euler(Vec3(v, vp));
                    } else {
                        Fail(vp, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
                    }
                    clip.AddRotationKey(target, f.time, q, f.easeIn, f.easeOut);
                }
            }
        }
    }
    if (const json* bv = Opt(j, "blendShapes")) {
        const std::string bp = At(path, "blendShapes");
        for (size_t i = 0; i < Array(*bv, bp).size(); ++i) {
            const json& b = (*bv)[i];
            const std::string p = At(bp, i);
            CheckObject(b, p, {"path", "index", "shape", "keys"});
            std::string target = Opt(b, "path") ? String(b["path"], At(p, "path")) : std::string();
            const json* idx = Opt(b, "index");
            const json* shape = Opt(b, "shape");
            // True when both are given or both are missing, so exactly one of them gets past this
            // line.
            if (!idx == !shape) Fail(p, "give either \"index\" or \"shape\"");
            int index = -1;
            std::string shapeName;
            if (idx) {
                if (!idx->is_number_integer() || idx->get<int>() < 0) Fail(At(p, "index"), "expected an index >= 0");
                index = idx->get<int>();
            } else {
                shapeName = String(*shape, At(p, "shape"));
            }
            const std::string kp = At(p, "keys");
            const json& keys = Array(Need(b, p, "keys"), kp);
            for (size_t k = 0; k < keys.size(); ++k) {
                const std::string ep = At(kp, k);
                KeyFields f = ReadKeyFields(keys[k], ep);
                float v = Number(Need(keys[k], ep, "value"), At(ep, "value"));
                if (idx) clip.AddBlendShapeKey(target, index, f.time, v, f.easeIn, f.easeOut);
                else clip.AddBlendShapeKey(target, shapeName, f.time, v, f.easeIn, f.easeOut);
            }
        }
    }
    if (const json* ev = Opt(j, "events")) {
        const std::string ep = At(path, "events");
        for (size_t i = 0; i < Array(*ev, ep).size(); ++i) {
            const json& e = (*ev)[i];
            const std::string p = At(ep, i);
            CheckObject(e, p, {"time", "function"});
            float t = Time(Need(e, p, "time"), At(p, "time"));
            std::string fn = String(Need(e, p, "function"), At(p, "function"));
            if (fn.empty()) Fail(At(p, "function"), "empty function name");
            clip.AddEvent(t, fn);
        }
    }
    // Read last on purpose, because every key or event added above may raise length. An explicit
    // value then wins: keys up to 0.8 with a "length" of 1 give a clip of 1 second that holds its
    // last values for the final 0.2.
    if (const json* v = Opt(j, "length")) {
        float len = Number(*v, At(path, "length"));
        if (len < 0) Fail(At(path, "length"), "length must not be negative");
        clip.length = len;
    }
}

AnimatorParameterType ParseType(const json& j, const std::string& path) {
    std::string s = String(j, path);
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "int") return AnimatorParameterType::Int;
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    Fail(path, "unknown parameter type '" + s + "' (float, int, bool, trigger)");
}

AnimatorConditionMode ParseMode(const json& j, const std::string& path) {
    std::string s = String(j, path);
    // Goes through ModeName so the spelling is defined once; the match is case-sensitive.
    for (auto m : {AnimatorConditionMode::If, AnimatorConditionMode::IfNot, AnimatorConditionMode::Greater,
                   AnimatorConditionMode::Less, AnimatorConditionMode::Equals, AnimatorConditionMode::NotEqual})
        if (s == ModeName(m)) return m;
    Fail(path, "unknown condition mode '" + s + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
}

// Reads the sections in order of dependence, whatever their order in the file: parameters first,
// as states name them for speed, then states, as the default state and the transitions name those.
// Moving a section up would make valid names look unknown.
void ReadController(const json& j, AnimatorController& c) {
    CheckObject(j, "", {"name", "parameters", "states", "defaultState", "transitions"});
    if (const json* v = Opt(j, "name")) c.name = String(*v, "/name");
    if (const json* pv = Opt(j, "parameters")) {
        for (size_t i = 0; i < Array(*pv, "/parameters").size(); ++i) {
            const json& p = (*pv)[i];
            const std::string path = At("/parameters", i);
            CheckObject(p, path, {"name", "type", "default"});
            std::string name = String(Need(p, path, "name"), At(path, "name"));
            if (name.empty()) Fail(At(path, "name"), "empty name");
            // Checked here because AddParameter only logs a repeated name and overwrites its type,
            // whereas a file with one should fail to load.
            if (c.FindParameter(name) >= 0) Fail(At(path, "name"), "duplicate parameter '" + name + "'");
            AnimatorParameter& ap = c.AddParameter(name, ParseType(Need(p, path, "type"), At(path, "type")));
            const json* d = Opt(p, "default");
            if (!d) continue;
            const std::string dp = At(path, "default");
            // Uses the type just parsed to decide what the default may be. An int parameter
            // refuses 1.5, while a float one also accepts whole numbers.
            switch (ap.type) {
                case AnimatorParameterType::Float: ap.defaultFloat = Number(*d, dp); break;
                case AnimatorParameterType::Int:
                    if (!d->is_number_integer()) Fail(dp, "expected an integer");
                    ap.defaultInt = d->get<int>();
                    break;
                case AnimatorParameterType::Bool: ap.defaultBool = Boolean(*d, dp); break;
                case AnimatorParameterType::Trigger: ap.defaultBool = Boolean(*d, dp); break;
            }
        }
    }
    const json& sv = Array(Need(j, "", "states"), "/states");
    if (sv.empty()) Fail("/states", "a controller needs at least one state");
    for (size_t i = 0; i < sv.size(); ++i) {
        const json& s = sv[i];
        const std::string path = At("/states", i);
        CheckObject(s, path, {"name", "clip", "speed", "loop", "speedParameter"});
        std::string name = String(Need(s, path, "name"), At(path, "name"));
        // The any-state name is reserved, since a transition's "from" uses it as a wildcard and a
        // state of that name could not be told apart.
        if (name.empty() || name == AnimatorController::kAnyState) Fail(At(path, "name"), "reserved or empty state name");
        if (c.FindState(name) >= 0) Fail(At(path, "name"), "duplicate state '" + name + "'");
        std::shared_ptr<AnimationClip> clip;
        if (const json* cv = Opt(s, "clip")) {
            const std::string cp = At(path, "clip");
            // A string names a clip file, loaded through the cache and so shared with other users
            // of that name. An object defines a clip that belongs to this controller alone.
            if (cv->is_string()) {
                std::string err;
                clip = AnimationClip::Load(cv->get<std::string>(), err);
                // The inner error already holds the clip file's own path and message, so the final
                // text names both the controller's position and the cause in the clip.
                if (!clip) Fail(cp, "cannot load clip '" + cv->get<std::string>() + "': " + err);
            } else if (cv->is_object()) {
                clip = std::make_shared<AnimationClip>();
                // Given before ReadClip, so a "name" inside the object replaces it. State Run in
                // controller Hero gets "Hero/Run".
                clip->name = c.name + "/" + name;
                ReadClip(*cv, cp, *clip);
            } else {
                Fail(cp, "expected a clip name or a clip object");
            }
        }
        // The reference stays valid for the rest of this pass, as no other state is added until
        // the next one.
        AnimatorState& st = c.AddState(name, std::move(clip));
        if (const json* v = Opt(s, "speed")) st.speed = Number(*v, At(path, "speed"));
        if (const json* v = Opt(s, "loop"))
            st.loop = Boolean(*v, At(path, "loop")) ? AnimatorState::Loop::Loop : AnimatorState::Loop::Once;
        if (const json* v = Opt(s, "speedParameter")) {
            st.speedParameter = String(*v, At(path, "speedParameter"));
            int p = c.FindParameter(st.speedParameter);
            if (p < 0 || c.parameters[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
                Fail(At(path, "speedParameter"), "'" + st.speedParameter + "' is not a float parameter");
        }
    }
    if (const json* v = Opt(j, "defaultState")) {
        std::string name = String(*v, "/defaultState");
        if (!c.SetDefaultState(name)) Fail("/defaultState", "unknown state '" + name + "'");
    }
    if (const json* tv = Opt(j, "transitions")) {
        for (size_t i = 0; i < Array(*tv, "/transitions").size(); ++i) {
            const json& t = (*tv)[i];
            const std::string path = At("/transitions", i);
            CheckObject(t, path,
                        {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
            std::string from = String(Need(t, path, "from"), At(path, "from"));
            std::string to = String(Need(t, path, "to"), At(path, "to"));
            if (from != AnimatorController::kAnyState && c.FindState(from) < 0)
                Fail(At(path, "from"), "unknown state '" + from + "'");
            // No wildcard test is needed here: no state can have the reserved name, so using it as
            // a target fails as unknown.
            if (c.FindState(to) < 0) Fail(At(path, "to"), "unknown state '" + to + "'");
            AnimatorTransition& tr = c.AddTransition(from, to);
            if (const json* v = Opt(t, "hasExitTime")) tr.hasExitTime = Boolean(*v, At(path, "hasExitTime"));
            if (const json* v = Opt(t, "exitTime")) {
                tr.exitTime = Number(*v, At(path, "exitTime"));
                if (tr.exitTime < 0) Fail(At(path, "exitTime"), "must not be negative");
            }
            if (const json* v = Opt(t, "duration")) {
                tr.duration = Number(*v, At(path, "duration"));
                if (tr.duration < 0) Fail(At(path, "duration"), "must not be negative");
            }
            if (const json* v = Opt(t, "canTransitionToSelf"))
                tr.canTransitionToSelf = Boolean(*v, At(path, "canTransitionToSelf"));
            if (const json* cv = Opt(t, "conditions")) {
                const std::string cp = At(path, "conditions");
                for (size_t k = 0; k < Array(*cv, cp).size(); ++k) {
                    const json& cj = (*cv)[k];
                    const std::string p = At(cp, k);
                    CheckObject(cj, p, {"parameter", "mode", "threshold"});
                    AnimatorCondition cond;
                    cond.parameter = String(Need(cj, p, "parameter"), At(p, "parameter"));
                    if (const json* m = Opt(cj, "mode")) cond.mode = ParseMode(*m, At(p, "mode"));
                    if (const json* th = Opt(cj, "threshold")) cond.threshold = Number(*th, At(p, "threshold"));
                    // Run after the mode is read, because whether a condition is valid depends on
                    // the mode and the parameter's type together; without a "mode" key the
                    // condition's default mode is checked.
                    std::string problem = ConditionProblem(c, cond);
                    if (!problem.empty()) Fail(p, problem);
                    tr.conditions.push_back(std::move(cond));
                }
            }
            if (tr.conditions.empty() && !tr.hasExitTime) Fail(path, "never fires: needs conditions or an exit time");
        }
    }
}

// Returns false only when the file cannot be opened. An empty file gives empty text, which is then
// reported as invalid JSON.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// Parses `text` with `fill(json)`; on failure `error` reads "<source>: <json path>: <message>".
template <class Fill>
bool ParseJson(std::string_view text, std::string_view source, std::string& error, Fill fill) {
    json j;
    try {
        // Parsing has its own try block so that bad syntax is reported differently from
        // well-formed JSON with wrong content.
        j = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = std::string(source) + ": invalid JSON: " + e.what();
        return false;
    }
    try {
        fill(j);
    } catch (const LoadError& e) {
        // An empty path means the document root and is shown as "/". A full message reads like
        // "<source>: /events/2/time: missing".
        error = std::string(source) + ": " + (e.path.empty() ? "/" : e.path) + ": " + e.message;
        return false;
    } catch (const json::exception& e) {
        // Catches type errors raised by the JSON library itself, so they come back as an error
        // string too.
        error = std::string(source) + ": " + e.what();
        return false;
    }
    return true;
}

// One separate map per asset type, so a clip and a controller may share a name. std::less<> allows
// lookup by string_view without building a string.
template <class A>
std::map<std::string, std::shared_ptr<A>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<A>, std::less<>> cache;
    return cache;
}

// Returns the cached asset or reads, parses and stores it. Callers of one name share a single
// object, so an edit through one pointer is seen by all. Failures are not stored, so a later call
// tries the file again.
template <class A>
std::shared_ptr<A> LoadCached(std::string_view name, const char* ext, std::string& error) {
    auto& cache = Cache<A>();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string path = AssetDir() + "/" + std::string(name) + ext;
    std::string text;
    if (!ReadFile(path, text)) {
        error = path + ": cannot open file";
        return nullptr;
    }
    std::shared_ptr<A> a = A::Parse(text, path, error);
    if (!a) return nullptr;
    // Uses the file name only when the document gave no name of its own.
    if (a->name.empty()) a->name = std::string(name);
    cache.emplace(std::string(name), a);
    return a;
}

}  // namespace

// Assets already cached stay as they are; call ClearCache on both types to have them read from the
// new folder. An empty string goes back to the content folder.
void SetAnimationAssetDir(std::string dir) { OverrideDir() = std::move(dir); }

// The clip is created here and released if reading fails, so a half-filled one never reaches the
// caller. Nothing is put in the cache.
std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, std::string_view source, std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    if (!ParseJson(text, source, error, [&](const json& j) { ReadClip(j, "", *clip); })) return nullptr;
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(std::string_view name, std::string& error) {
    return LoadCached<AnimationClip>(name, ".clip.json", error);
}

// Puts a clip built in code under a name, so Load returns it without looking for a file. It
// replaces an earlier entry of that name, while holders of the old clip keep theirs.
void AnimationClip::Register(std::string_view name, std::shared_ptr<AnimationClip> clip) {
    if (clip && clip->name.empty()) clip->name = std::string(name);
    Cache<AnimationClip>()[std::string(name)] = std::move(clip);
}

// Drops only the cache's own references; clips still in use elsewhere live on, and the next Load
// makes a new object.
void AnimationClip::ClearCache() { Cache<AnimationClip>().clear(); }

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, std::string_view source,
                                                              std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    if (!ParseJson(text, source, error, [&](const json& j) { ReadController(j, *c); })) return nullptr;
    std::string err;
    // This call cannot be dropped as a mere repeat of the checks: it also fills in paramIndex and
    // speedParamIndex, which the reader leaves alone.
    if (!c->Resolve(err)) {  // the reader checks the same things with JSON paths; this is a safety net
        error = std::string(source) + ": " + err;
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(std::string_view name, std::string& error) {
    return LoadCached<AnimatorController>(name, ".controller.json", error);
}

void AnimatorController::Register(std::string_view name, std::shared_ptr<AnimatorController> c) {
    if (c && c->name.empty()) c->name = std::string(name);
    Cache<AnimatorController>()[std::string(name)] = std::move(c);
}

void AnimatorController::ClearCache() { Cache<AnimatorController>().clear(); }

// Content files name controllers and clips by file name; these loaders resolve them.
static const bool kAnimationLoaders = [] {
    // Runs during static initialisation; the constant exists only to give the lambda a place to
    // run. The loaders return shared_ptr<void>, so each must be registered under the type name of
    // what it really loads.
    Assets::RegisterLoader(AssetTypeName<AnimatorController>::value,
                           [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
                               return AnimatorController::Load(name, error);
                           });
    Assets::RegisterLoader(AssetTypeName<AnimationClip>::value,
                           [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
                               return AnimationClip::Load(name, error);
                           });
    return true;
}();

}  // namespace eng
