// AnimationClip: a keyframed animation of an object hierarchy, played by an Animator
// (animator.h). A clip holds
// - transform curves: keys on the LOCAL position, rotation and scale of a descendant named by
//   its path below the animated object ("Body/ArmL"; "" is the animated object itself);
// - blend-shape curves: keys on one blend-shape weight of a renderer on a path (the renderer
//   implements IBlendShapeTarget, animator.h);
// - events: at a clip time, the method of that name (reflect.h) is called on every component of
//   the animated object that registered it.
//
// Sampling: keys are sorted by time; between two keys the value is interpolated linearly
// (rotations are slerped along the shorter arc). Each key may smooth its segments: easeOut
// (0..1) flattens the start of the segment leaving the key, easeIn (0..1) flattens the end of
// the segment arriving at it (1 and 1 give a smoothstep). Before the first key the first value
// holds, after the last key the last value holds. Rotation keys more than 180 degrees apart take
// the short way: add intermediate keys for spins.
//
// File format (assets/animations/<name>.clip.json), every field optional except the key times:
//   {
//     "length": 1.0,                // seconds; default: the latest key or event time
//     "loop": true,                 // default false
//     "curves": [
//       { "path": "Body/ArmL",
//         "position": [ {"time": 0, "value": [0, 1, 0]},
//                       {"time": 0.5, "value": [0, 1.2, 0], "easeIn": 1, "easeOut": 1} ],
//         "rotation": [ {"time": 0, "value": [0, 90, 0]},          // Euler degrees (x, y, z)
//                       {"time": 0.5, "value": [0, 0, 0, 1]} ],    // or a quaternion x, y, z, w
//         "scale":    [ {"time": 0, "value": [1, 1, 1]} ] } ],
//     "blendShapes": [ { "path": "Body", "index": 0,              // or "shape": "Blink"
//                        "keys": [ {"time": 0, "value": 0}, {"time": 0.1, "value": 100} ] } ],
//     "events": [ {"time": 0.25, "function": "FootStep"} ]
//   }
// Unknown keys are errors (typos would otherwise silently do nothing); keys starting with "_"
// are comments and ignored. Load errors name the file and the JSON path of the bad value.
//
// Clips can also be built in code (procedural animations, tests) with the Add... helpers, and
// registered under a name so that controller files can refer to them.
//
// Ownership: clips are shared assets (std::shared_ptr). Once an Animator plays a clip, treat it
// as read-only: animators cache which of their transforms each curve drives.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

template <class T>
struct AnimationKey {
    float time = 0;
    T value{};
    float easeIn = 0;   // smooths the end of the segment arriving at this key (0..1)
    float easeOut = 0;  // smooths the start of the segment leaving this key (0..1)
};
using Vector3Key = AnimationKey<Vector3>;
using RotationKey = AnimationKey<Quaternion>;
using FloatKey = AnimationKey<float>;

struct TransformCurve {
    std::string path;
    std::vector<Vector3Key> position;
    std::vector<RotationKey> rotation;
    std::vector<Vector3Key> scale;
};

struct BlendShapeCurve {
    std::string path;
    int index = -1;         // blend-shape index on the target, or -1 to look it up by `shape`
    std::string shape;      // blend-shape name (used when index < 0)
    std::vector<FloatKey> keys;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;  // seconds; the Add... helpers extend it to cover every key and event
    bool loop = false;
    std::vector<TransformCurve> curves;
    std::vector<BlendShapeCurve> blendShapes;
    std::vector<AnimationEvent> events;  // sorted by time

    // ---- building in code; keys are kept sorted, a key at an existing time replaces it ----
    TransformCurve& Curve(std::string_view path);  // finds or adds the curve of `path`
    void AddPositionKey(std::string_view path, float time, const Vector3& v, float easeIn = 0, float easeOut = 0);
    void AddRotationKey(std::string_view path, float time, const Quaternion& q, float easeIn = 0, float easeOut = 0);
    void AddEulerKey(std::string_view path, float time, const Vector3& eulerDeg, float easeIn = 0, float easeOut = 0) {
        AddRotationKey(path, time, Quaternion::Euler(eulerDeg), easeIn, easeOut);
    }
    void AddScaleKey(std::string_view path, float time, const Vector3& s, float easeIn = 0, float easeOut = 0);
    void AddBlendShapeKey(std::string_view path, int index, float time, float weight, float easeIn = 0,
                          float easeOut = 0);
    void AddBlendShapeKey(std::string_view path, std::string_view shape, float time, float weight,
                          float easeIn = 0, float easeOut = 0);
    void AddEvent(float time, std::string_view function);

    // ---- sampling ----
    // Clip-local time of a playing time: wrapped into [0, length) when looping, else clamped.
    float LocalTime(double t, bool looping) const;
    static Vector3 Sample(const std::vector<Vector3Key>& keys, float t);
    static Quaternion Sample(const std::vector<RotationKey>& keys, float t);
    static float Sample(const std::vector<FloatKey>& keys, float t);

    // ---- assets ----
    // Loads assets/animations/<name>.clip.json once and caches it (a registered clip of that
    // name wins). Null with `error` set on failure; failures are not cached.
    static std::shared_ptr<AnimationClip> Load(std::string_view name, std::string& error);
    // Parses clip JSON text; `source` starts every error message (normally the file path).
    static std::shared_ptr<AnimationClip> Parse(std::string_view json, std::string_view source, std::string& error);
    // Makes a code-built clip loadable by name (controller files can then refer to it).
    static void Register(std::string_view name, std::shared_ptr<AnimationClip> clip);
    // Drops every cached and registered clip (tests, hot reload). Playing animators keep theirs.
    static void ClearCache();
};

// Where the animation files live; defaults to the game's assets/animations directory.
void SetAnimationAssetDir(std::string dir);

namespace detail {
// Hermite remap of a segment fraction u (0..1) by the ease amounts of the segment's two keys.
float EaseSegment(float u, float easeOut0, float easeIn1);
}  // namespace detail

}  // namespace eng

template <>
struct eng::AssetTypeName<eng::AnimationClip> {
    static constexpr const char* value = "AnimationClip";
};
