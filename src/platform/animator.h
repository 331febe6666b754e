// Animator: plays an AnimatorController (a state machine of AnimationClips, animation_clip.h) on
// an object hierarchy, driven by parameters that game code sets.
//
// Frame phase: Animators::Advance runs in the sequence phase (loop.h phase 6), after routines
// and tweens, for every enabled Animator on an active object. In one advance an animator moves
// its playheads by deltaTime x speed, fires the animation events that were passed, evaluates
// at most one transition, then writes the sampled pose to the LOCAL transforms of the objects
// its clips name. A disabled animator (or one on an inactive object) does not advance and
// leaves the pose as it is.
//
// State machine (one base layer):
// - Parameters are bool, int, float or trigger, each with a default. A trigger stays set until
//   a transition that tests it fires (that consumes it) or ResetTrigger.
// - Transitions leave a state, or "Any State" (checked first; an Any State transition into the
//   current state fires only with canTransitionToSelf). A transition fires when all its
//   conditions hold and, with hasExitTime, when the state's normalized time reaches exitTime:
//   exitTime < 1 is checked on every loop at that fraction, exitTime >= 1 once it is reached
//   and from then on. Transitions are not checked during a cross-fade.
// - A transition cross-fades over `duration` seconds: the local pose blends from the old state
//   to the new one. Properties animated by only one side blend from/to the pose the objects had
//   when the animator bound them (their rest pose); properties no state animates any more
//   return to that rest pose.
// - normalizedTime() counts loops: 2.5 is half-way through the third pass.
// - Events fire once per pass when the playhead passes their time, also when one frame jumps
//   past them or across a loop wrap. They fire for the states being cross-faded too. Playing
//   backwards (negative speed) fires no events.
// - Play switches at once; CrossFade starts a cross-fade (interrupting a running one blends from
//   the pose shown at that moment). Both take effect before the next advance.
//
// Bindings: on its first advance with a controller an animator resolves every curve path of the
// controller's clips once (transform()->Find) and caches them; objects destroyed later are
// skipped. Call Rebind() after changing the hierarchy (e.g. a model attached as a child later).
// After that, advancing allocates nothing.
//
// Controller file (assets/animations/<name>.controller.json); one base layer:
//   {
//     "parameters": [ {"name": "Run", "type": "bool", "default": false},   // bool|int|float|trigger
//                     {"name": "Shoot", "type": "trigger"} ],
//     "states": [ {"name": "Idle", "clip": "soldier_idle"},       // a clip file or registered clip
//                 {"name": "Run", "clip": "soldier_run", "speed": 1.2,
//                  "speedParameter": "RunSpeed",                  // float parameter multiplying speed
//                  "loop": true},                                 // overrides the clip's loop flag
//                 {"name": "Wave", "clip": { ...clip object as in a .clip.json... }},
//                 {"name": "Empty"} ],                            // no clip: a 1 s state that animates nothing
//     "defaultState": "Idle",                                     // default: the first state
//     "transitions": [
//       {"from": "Idle", "to": "Run", "duration": 0.15,
//        "conditions": [ {"parameter": "Run", "mode": "If"} ]},
//       {"from": "Any State", "to": "Wave", "canTransitionToSelf": false,
//        "conditions": [ {"parameter": "Shoot"} ]},               // mode defaults to If
//       {"from": "Wave", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1} ]
//   }
// Condition modes: If / IfNot (bool, trigger), Greater / Less (int, float), Equals / NotEqual
// (int). Transition defaults: hasExitTime false, exitTime 1, duration 0, canTransitionToSelf
// false. A transition needs conditions or an exit time. Unknown keys are errors; keys starting
// with "_" are comments.
//
// Content files name a controller by file name ("controller": "soldier"); the loaders for the
// asset types "AnimatorController" and "AnimationClip" are registered with Assets (assets.h).
//
// Ownership: controllers and clips are shared assets (std::shared_ptr); the Animator holds its
// controller. Build controllers in code with AddParameter/AddState/AddTransition before any
// animator plays them (or call Resolve() after editing one).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation_clip.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace eng {

// Implemented by renderers with blend shapes (the skinned mesh renderer), so clips can animate
// their weights without the animation code knowing the renderer.
class IBlendShapeTarget {
public:
    virtual ~IBlendShapeTarget() = default;
    virtual void SetBlendShapeWeight(int index, float weight) = 0;
    virtual float GetBlendShapeWeight(int index) const { return 0.0f; }
    // Index of a named blend shape, -1 when there is none.
    virtual int GetBlendShapeIndex(std::string_view name) const { return -1; }
};

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    int paramIndex = -1;  // filled by AnimatorController::Resolve
};

struct AnimatorState {
    enum class Loop : uint8_t { FromClip, Loop, Once };
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be null: an empty 1 s state
    float speed = 1;
    Loop loop = Loop::FromClip;
    std::string speedParameter;  // optional float parameter multiplying speed
    int speedParamIndex = -1;    // filled by Resolve

    bool looping() const { return loop == Loop::FromClip ? (clip && clip->loop) : loop == Loop::Loop; }
    // Length of one pass in seconds (1 for empty states and zero-length clips).
    float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorTransition {
    int from = -1;  // state index, -1 for Any State
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized
    float duration = 0;  // cross-fade seconds
    bool canTransitionToSelf = false;

    AnimatorTransition& When(std::string_view parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                             float threshold = 0) {
        conditions.push_back({std::string(parameter), mode, threshold, -1});
        return *this;
    }
};

class AnimatorController {
public:
    static constexpr std::string_view kAnyState = "Any State";

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    // Building in code. The returned references stay valid until the next Add of the same kind.
    AnimatorParameter& AddParameter(std::string_view name, AnimatorParameterType type);
    void AddBool(std::string_view n, bool def = false) { AddParameter(n, AnimatorParameterType::Bool).defaultBool = def; }
    void AddInt(std::string_view n, int def = 0) { AddParameter(n, AnimatorParameterType::Int).defaultInt = def; }
    void AddFloat(std::string_view n, float def = 0) { AddParameter(n, AnimatorParameterType::Float).defaultFloat = def; }
    void AddTrigger(std::string_view n) { AddParameter(n, AnimatorParameterType::Trigger); }
    AnimatorState& AddState(std::string_view name, std::shared_ptr<AnimationClip> clip = nullptr, float speed = 1);
    // `from` may be kAnyState. Unknown state names are logged and give a transition that never fires.
    AnimatorTransition& AddTransition(std::string_view from, std::string_view to);
    bool SetDefaultState(std::string_view name);

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    // Links condition and speed parameters to their indices and checks the machine (parameter
    // types against condition modes, transitions that could never fire). False with `error`
    // describing the first problem; the animator logs it and those conditions never hold.
    bool Resolve(std::string& error);
    bool resolved() const { return resolved_; }

    // Loads assets/animations/<name>.controller.json once and caches it (a registered controller
    // of that name wins). Null with `error` set (file and JSON path) on failure.
    static std::shared_ptr<AnimatorController> Load(std::string_view name, std::string& error);
    static std::shared_ptr<AnimatorController> Parse(std::string_view json, std::string_view source,
                                                     std::string& error);
    static void Register(std::string_view name, std::shared_ptr<AnimatorController> c);
    static void ClearCache();

private:
    bool resolved_ = false;
};

class Animator final : public Component {
    COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool applyRootMotion = false;  // accepted from content; root motion is not applied

    // Parameters. Unknown names and type mismatches are logged once and ignored (getters read
    // false / 0).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // also reads whether a trigger is set
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Switches to a state at once, at `normalizedTime` (0 = its start). Unknown names are logged.
    void Play(std::string_view stateName, float normalizedTime = 0);
    // Cross-fades from the current pose to a state over `duration` seconds.
    void CrossFade(std::string_view stateName, float duration);

    // The state being played; during a cross-fade the state being left.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    float normalizedTime() const;
    bool isInTransition() const;
    const std::string& nextStateName() const;  // target of the running cross-fade, or ""

    // Resolves the clip paths again on the next advance (and re-reads the rest pose).
    void Rebind();

    // Advances this animator by dt seconds (Animators::Advance calls it; tests may too).
    void Advance(float dt);
    // Takes up the controller and binds its clips now rather than on the first advance (the
    // rest pose is read now too), so an animator that first plays mid-level allocates nothing.
    void Prepare();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Impl;
    bool EnsureController() const;
    int ParamIndex(std::string_view name, AnimatorParameterType want, const char* op) const;
    std::unique_ptr<Impl> impl_;
};

// Per-world list of the animators to advance: animators join in OnEnable and leave in OnDisable.
class AnimatorSystem final : public WorldSystem {
public:
    explicit AnimatorSystem(World&) { list_.reserve(64); }
    void Add(Animator* a);
    void Remove(Animator* a);
    void AdvanceAll(float dt);
    size_t count() const { return list_.size() - holes_; }

private:
    void Compact();
    std::vector<Animator*> list_;
    size_t holes_ = 0;
    int iterating_ = 0;
};

namespace Animators {
// Loop phase 6: advances every enabled animator of an active object in `w`.
void Advance(World& w, float dt);
// Prepares every animator of `w`, on inactive objects too (once a level has loaded and started).
void PrepareAll(World& w);
}  // namespace Animators

}  // namespace eng

template <>
struct eng::AssetTypeName<eng::AnimatorController> {
    static constexpr const char* value = "AnimatorController";
};
