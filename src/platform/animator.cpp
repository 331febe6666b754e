// The Animator runtime: parameter storage, playheads, transition checks, event dispatch and pose
// writing, plus the per-world list the frame loop advances. Everything the advance touches is
// sized when the animator binds its controller, so a running animator allocates nothing.
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace eng {

namespace {

// Bits for the channel masks: `mask` tells which channels a source supplies in this advance,
// `written` which ones the last ApplyPose drove.
enum : uint8_t { kPos = 1, kRot = 2, kScale = 4 };

// Sits at the same index as its AnimatorParameter, whose declared type decides which member
// counts. Triggers share `b` with bools.
struct ParamValue {
    float f = 0;
    int i = 0;
    bool b = false;
};

// Where a state is in its time line.
struct Playhead {
    // -1 means no state; Run does not step such a playhead and ApplyPose returns early on it.
    int state = -1;
    double time = 0;    // seconds since the state started, state and animator speed applied
    bool fresh = true;  // not advanced yet: events and exit times at the start time still count
};

// One animated transform and the values the sources want for it this advance.
struct BoneBinding {
    std::string path;
    Ref<Transform> target;
    // The rest pose is whatever the transform held when Bind ran. It stands in for a channel that
    // only one side of a fade drives, and is put back once a channel is no longer driven.
    Vector3 restPos, restScale{1, 1, 1};
    Quaternion restRot;
    // Slot 0 belongs to the current state or the snapshot, slot 1 to the state being faded in. A
    // value counts only if its bit in `mask` is set; otherwise it is left over from an earlier
    // advance.
    Vector3 pos[2], scale[2];
    Quaternion rot[2];
    uint8_t mask[2] = {0, 0};
    Vector3 outPos, outScale{1, 1, 1};  // last values written
    Quaternion outRot;
    uint8_t written = 0;
    Vector3 snapPos, snapScale{1, 1, 1};  // pose frozen when a cross-fade was interrupted
    Quaternion snapRot;
    uint8_t snapMask = 0;
};

struct ShapeBinding {
    std::string path;
    // As given by the curve, and part of the key BindShape searches by; `index` below is the
    // resolved one.
    int curveIndex = -1;
    std::string shape;
    Ref<Component> owner;
    IBlendShapeTarget* target = nullptr;  // valid while `owner` is alive
    int index = -1;
    float rest = 0;
    float value[2] = {0, 0};
    bool has[2] = {false, false};
    float out = 0, snap = 0;
    bool written = false, snapHas = false;
};

// Which bindings the curves of one clip drive (-1: the path did not resolve).
struct ClipBinding {
    const AnimationClip* clip = nullptr;
    std::vector<int> bones;
    std::vector<int> shapes;
};

// Kinds in use: 'c' no controller, 'p' unknown parameter, 't' parameter of another type, 's'
// unknown state, 'e' event without a method.
struct Warned {
    char kind;
    std::string name;
};

// The name getters return references, so the empty result needs an object that outlives the call.
const std::string kNoName;

}  // namespace

struct Animator::Impl {
    // Compared with the controller field to notice a swap. Because `keep` holds the old controller
    // alive, a new one cannot turn up at the same address and be taken for it.
    const AnimatorController* bound = nullptr;
    std::shared_ptr<AnimatorController> keep;  // what `bound` points into
    std::vector<ParamValue> params;
    Playhead cur, next;
    bool fading = false;    // a cross-fade from cur (or the snapshot) to next is running
    bool snapshot = false;  // the fade starts from a frozen pose instead of cur
    // Both in animator-seconds: the animator's speed is applied, the speed of the states is not.
    float fadeElapsed = 0, fadeDuration = 0;
    uint32_t gen = 0;  // bumped whenever the playheads are replaced (Play, CrossFade, transitions)
    bool bindingsReady = false;
    std::vector<BoneBinding> bones;
    std::vector<ShapeBinding> shapes;
    std::vector<ClipBinding> clips;
    std::vector<int> stateClip;  // state index -> clips index, -1 without clip
    std::vector<Warned> warned;

    struct Advancer;  // the per-frame work, below

    // True the first time (kind, name) is seen by this animator.
    bool FirstWarning(char kind, std::string_view name) {
        for (const auto& w : warned)
            if (w.kind == kind && w.name == name) return false;
        warned.push_back({kind, std::string(name)});
        return true;
    }
};

REFLECT(Animator, "Animator") {
    REFLECT_FIELDS(controller, speed, applyRootMotion);
}

Animator::Animator() : impl_(std::make_unique<Impl>()) {}
Animator::~Animator() = default;

void Animator::OnEnable() { world()->Get<AnimatorSystem>().Add(this); }
void Animator::OnDisable() { world()->Get<AnimatorSystem>().Remove(this); }

// Picks up a new or changed controller: parameters from their defaults, the default state.
bool Animator::EnsureController() const {
    // Const getters come through here too: constness does not reach through impl_, so a mere query
    // can bind a new controller and reset the playheads.
    Impl& s = *impl_;
    AnimatorController* c = controller.get();
    // Two nulls also match, which is why the loop tests `c` and the result is still false.
    if (c == s.bound) {
        // Parameters added to a controller in use start at their defaults.
        for (size_t i = s.params.size(); c && i < c->parameters.size(); ++i) {
            const AnimatorParameter& p = c->parameters[i];
            s.params.push_back(ParamValue{p.defaultFloat, p.defaultInt, p.defaultBool});
        }
        return c != nullptr;
    }
    // This can drop the last reference to the old controller. Advance holds a copy of its own, so
    // state references further up the stack survive a swap made by an event handler.
    s.keep = controller;
    s.bound = c;
    // Tells an event loop that is still running that its playhead is gone.
    ++s.gen;
    s.bindingsReady = false;
    s.fading = s.snapshot = false;
    s.params.clear();
    s.cur = Playhead{};
    s.next = Playhead{};
    if (!c) return false;
    if (!c->resolved()) {
        std::string err;
        // A failed Resolve is logged and binding carries on. Holds and StateSpeed range-check
        // their parameter indices, and CanFire rejects a negative target.
        if (!c->Resolve(err)) Log::Once("AnimatorController '" + c->name + "': " + err);
    }
    s.params.resize(c->parameters.size());
    for (size_t i = 0; i < c->parameters.size(); ++i) {
        const AnimatorParameter& p = c->parameters[i];
        s.params[i] = ParamValue{p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    // With three states a default of 7 becomes 2 and a default of -1 becomes 0. A controller
    // without states leaves the playhead at -1.
    if (!c->states.empty()) s.cur.state = std::clamp(c->defaultState, 0, static_cast<int>(c->states.size()) - 1);
    return true;
}

// Shared lookup of the parameter accessors: returns the index, or -1 after a warning. `op` is more
// than message text, since its "Get" prefix relaxes the type check below.
int Animator::ParamIndex(std::string_view name, AnimatorParameterType want, const char* op) const {
    Impl& s = *impl_;
    if (!EnsureController()) {
        // FirstWarning comes first so that the message is not built again on each call when a
        // script polls every frame.
        if (s.FirstWarning('c', ""))
            Log::Once("Animator on '" + gameObject()->name + "' has no controller (" + op + " '" + std::string(name) + "')");
        return -1;
    }
    int i = s.bound->FindParameter(name);
    if (i < 0) {
        if (s.FirstWarning('p', name))
            Log::Once("Animator on '" + gameObject()->name + "': no parameter '" + std::string(name) + "' in controller '" +
                      s.bound->name + "'");
        return -1;
    }
    AnimatorParameterType t = s.bound->parameters[static_cast<size_t>(i)].type;
    // A trigger may be read as a bool, but SetBool on a trigger is refused; setting needs the
    // exact type.
    bool ok = t == want || (want == AnimatorParameterType::Bool && t == AnimatorParameterType::Trigger &&
                            std::string_view(op).starts_with("Get"));
    if (!ok) {
        if (s.FirstWarning('t', name))
            Log::Once("Animator on '" + gameObject()->name + "': " + op + " on parameter '" + std::string(name) +
                      "' of another type");
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view n, bool v) {
    if (int i = ParamIndex(n, AnimatorParameterType::Bool, "SetBool"); i >= 0) impl_->params[static_cast<size_t>(i)].b = v;
}
// A failed lookup reads as false here, and as zero in GetInteger and GetFloat, so callers cannot
// tell it from a real value.
bool Animator::GetBool(std::string_view n) const {
    int i = ParamIndex(n, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && impl_->params[static_cast<size_t>(i)].b;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (int i = ParamIndex(n, AnimatorParameterType::Int, "SetInteger"); i >= 0) impl_->params[static_cast<size_t>(i)].i = v;
}
int Animator::GetInteger(std::string_view n) const {
    int i = ParamIndex(n, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? impl_->params[static_cast<size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
    if (int i = ParamIndex(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) impl_->params[static_cast<size_t>(i)].f = v;
}
float Animator::GetFloat(std::string_view n) const {
    int i = ParamIndex(n, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? impl_->params[static_cast<size_t>(i)].f : 0.0f;
}
// The flag stays up until Take consumes it in a transition that names it, or until ResetTrigger.
// It does not expire at the end of a frame.
void Animator::SetTrigger(std::string_view n) {
    if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0)
        impl_->params[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0)
        impl_->params[static_cast<size_t>(i)].b = false;
}

namespace {
// The caller passes in the FirstWarning result. Play and CrossFade both use kind 's', so one
// animator reports an unknown name once across the two.
int FindStateOrLog(const Animator& a, const AnimatorController& c, std::string_view name, const char* op,
                   bool firstWarning) {
    int i = c.FindState(name);
    if (i < 0 && firstWarning)
        Log::Once("Animator on '" + a.gameObject()->name + "': " + op + ": no state '" + std::string(name) +
                  "' in controller '" + c.name + "'");
    return i;
}
}  // namespace

// `nt` is a fraction of the state's length: 0.5 in a state of 2 seconds starts at 1.0 second. An
// unknown name leaves the running state and any fade untouched.
void Animator::Play(std::string_view stateName, float nt) {
    Impl& s = *impl_;
    if (!EnsureController()) return;
    int i = s.bound->FindState(stateName);
    if (i < 0) {
        FindStateOrLog(*this, *s.bound, stateName, "Play", s.FirstWarning('s', stateName));
        return;
    }
    ++s.gen;
    // Marked fresh, so an event lying exactly on the start time fires in the next step.
    s.cur = Playhead{i, static_cast<double>(nt) * s.bound->states[static_cast<size_t>(i)].length(), true};
    s.fading = s.snapshot = false;
}

// Starts a fade from the current state, or from a frozen pose if a fade is already running. The
// playheads and weights move on in Run; nothing is written to the transforms here.
void Animator::CrossFade(std::string_view stateName, float duration) {
    Impl& s = *impl_;
    if (!EnsureController()) return;
    if (duration <= 0) {
        Play(stateName, 0);
        return;
    }
    int i = s.bound->FindState(stateName);
    if (i < 0) {
        FindStateOrLog(*this, *s.bound, stateName, "CrossFade", s.FirstWarning('s', stateName));
        return;
    }
    ++s.gen;
    if (s.fading) {
        // Blend on from what is on screen now rather than popping to either side of the old fade.
        for (auto& b : s.bones) {
            b.snapPos = b.outPos;
            b.snapRot = b.outRot;
            b.snapScale = b.outScale;
            // Only channels driven by the last ApplyPose enter the snapshot; for the others the
            // fade starts from the rest value.
            b.snapMask = b.written;
        }
        for (auto& sh : s.shapes) {
            sh.snap = sh.out;
            sh.snapHas = sh.written;
        }
        s.snapshot = true;
        // If a fade from A to B is interrupted by C, B becomes the current state by name, while
        // the picture fades from the frozen mix of A and B. Run does not step B as long as the
        // snapshot is in use.
        s.cur = s.next;
    } else {
        s.snapshot = false;
    }
    s.next = Playhead{i, 0.0, true};
    s.fading = true;
    s.fadeElapsed = 0;
    s.fadeDuration = duration;
}

const std::string& Animator::currentStateName() const {
    if (!EnsureController() || impl_->cur.state < 0) return kNoName;
    return impl_->bound->states[static_cast<size_t>(impl_->cur.state)].name;
}

// Wherever `fading` is turned on, `next` is set along with it, so the state index needs no test of
// its own.
const std::string& Animator::nextStateName() const {
    if (!EnsureController() || !impl_->fading) return kNoName;
    return impl_->bound->states[static_cast<size_t>(impl_->next.state)].name;
}

// Not wrapped for looping states: 5 seconds into a state of 2 seconds gives 2.5, two full passes
// and a half.
float Animator::normalizedTime() const {
    if (!EnsureController() || impl_->cur.state < 0) return 0.0f;
    return static_cast<float>(impl_->cur.time / impl_->bound->states[static_cast<size_t>(impl_->cur.state)].length());
}

bool Animator::isInTransition() const { return EnsureController() && impl_->fading; }

// Only marks the bindings stale; the next Run or Prepare rebuilds them and takes the transforms'
// values at that moment as the new rest pose.
void Animator::Rebind() { impl_->bindingsReady = false; }

// ---- advancing ----

struct Animator::Impl::Advancer {
    // Built on the stack for each call and holds nothing but these references, so all lasting
    // state stays in Impl.
    Animator& a;
    Impl& s;

    const AnimatorController& C() const { return *s.bound; }

    // Resolves clip paths to transforms and blend shapes. States with the same clip share one
    // ClipBinding, and clips that animate the same path share one BoneBinding, which is where the
    // two sides of a fade meet.
    void Bind() {
        s.bones.clear();
        s.shapes.clear();
        s.clips.clear();
        // The size doubles as a check: Run and Prepare bind again when it differs from the number
        // of states.
        s.stateClip.assign(C().states.size(), -1);
        Transform* root = a.transform();
        for (size_t si = 0; si < C().states.size(); ++si) {
            const AnimationClip* clip = C().states[si].clip.get();
            if (!clip) continue;
            int found = -1;
            for (size_t k = 0; k < s.clips.size(); ++k)
                if (s.clips[k].clip == clip) found = static_cast<int>(k);
            if (found < 0) {
                ClipBinding cb;
                cb.clip = clip;
                const std::string& label = clip->name.empty() ? C().states[si].name : clip->name;
                // Unresolved curves are stored as -1 rather than left out, because Sample pairs
                // entry i with curve i of the clip.
                for (const auto& curve : clip->curves) cb.bones.push_back(BindBone(root, label, curve.path));
                for (const auto& sc : clip->blendShapes) cb.shapes.push_back(BindShape(root, label, sc));
                s.clips.push_back(std::move(cb));
                found = static_cast<int>(s.clips.size()) - 1;
            }
            s.stateClip[si] = found;
        }
        s.bindingsReady = true;
    }

    // `clip` names the clip in messages (its name, or the state's for unnamed clips).
    Transform* Resolve(Transform* root, const std::string& clip, const std::string& path) {
        // An empty path means the animator's own transform.
        Transform* t = path.empty() ? root : root->Find(path);
        if (!t)
            Log::Once("Animator on '" + a.gameObject()->name + "': clip '" + clip + "' animates '" + path +
                      "', which does not exist");
        return t;
    }

    int BindBone(Transform* root, const std::string& clip, const std::string& path) {
        // Failed paths are kept as well, without a target, so a second clip using the same path
        // gets -1 with no new search or message.
        for (size_t i = 0; i < s.bones.size(); ++i)
            if (s.bones[i].path == path) return s.bones[i].target ? static_cast<int>(i) : -1;
        BoneBinding b;
        b.path = path;
        Transform* t = Resolve(root, clip, path);
        b.target = t;
        if (t) {
            // `out` starts at the rest value, so it holds a sensible pose even before the first
            // write.
            b.restPos = b.outPos = t->localPosition();
            b.restRot = b.outRot = t->localRotation();
            b.restScale = b.outScale = t->localScale();
        }
        s.bones.push_back(std::move(b));
        return t ? static_cast<int>(s.bones.size()) - 1 : -1;
    }

    // Like BindBone, but keyed on path, index and shape name together, since one renderer can
    // carry many shapes.
    int BindShape(Transform* root, const std::string& clip, const BlendShapeCurve& sc) {
        for (size_t i = 0; i < s.shapes.size(); ++i) {
            const ShapeBinding& b = s.shapes[i];
            if (b.path == sc.path && b.curveIndex == sc.index && b.shape == sc.shape)
                return b.target ? static_cast<int>(i) : -1;
        }
        ShapeBinding b;
        b.path = sc.path;
        b.curveIndex = sc.index;
        b.shape = sc.shape;
        if (Transform* t = Resolve(root, clip, sc.path)) {
            // The first component that is not destroyed and implements IBlendShapeTarget wins.
            for (const auto& c : t->gameObject()->components())
                if (auto* target = dynamic_cast<IBlendShapeTarget*>(c.get()); target && !c->destroyed()) {
                    // `target` is a raw pointer; the Ref beside it is what ApplyPose tests before
                    // using it.
                    b.owner = c.get();
                    b.target = target;
                    break;
                }
            if (!b.target)
                Log::Once("Animator on '" + a.gameObject()->name + "': clip '" + clip + "' animates blend shapes on '" +
                          sc.path + "', which has no blend-shape renderer");
            else {
                // An index given by the curve takes precedence; the name is looked up only when
                // the index is negative.
                b.index = sc.index >= 0 ? sc.index : b.target->GetBlendShapeIndex(sc.shape);
                if (b.index < 0) {
                    Log::Once("Animator on '" + a.gameObject()->name + "': clip '" + clip + "': no blend shape '" +
                              sc.shape + "' on '" + sc.path + "'");
                    // With the target cleared, later clips asking for this shape get -1, and with
                    // the owner reset ApplyPose passes over the entry.
                    b.target = nullptr;
                    b.owner.Reset();
                } else {
                    b.rest = b.out = b.target->GetBlendShapeWeight(b.index);
                }
            }
        }
        s.shapes.push_back(std::move(b));
        return s.shapes.back().target ? static_cast<int>(s.shapes.size()) - 1 : -1;
    }

    const AnimatorState& State(const Playhead& p) const { return C().states[static_cast<size_t>(p.state)]; }

    // The state's speed times its speed parameter, if it has one: 2 with a parameter of 0.5 gives
    // 1. A negative product runs the playhead backwards.
    float StateSpeed(const AnimatorState& st) const {
        float sp = st.speed;
        if (st.speedParamIndex >= 0 && st.speedParamIndex < static_cast<int>(s.params.size()))
            sp *= s.params[static_cast<size_t>(st.speedParamIndex)].f;
        return sp;
    }

    // Moves a playhead by dt animator-seconds and fires the events it passes. Returns false when
    // an event handler replaced the playheads (the caller then stops this advance).
    bool Step(Playhead& p, float dt, double& n0, double& n1, bool& inclusive) {
        // Hands back the interval covered, in state lengths, for the exit-time test. Length 2,
        // time 1.5, dt 0.5 and speed 2 give t1 = 2.5, so n0 = 0.75 and n1 = 1.25.
        const AnimatorState& st = State(p);
        const double len = st.length();
        const double t0 = p.time, t1 = t0 + static_cast<double>(dt) * StateSpeed(st);
        inclusive = p.fresh;
        // Stored before the events fire, so a handler reads the new time and a Play made by the
        // handler is not overwritten afterwards.
        p.time = t1;
        p.fresh = false;
        n0 = t0 / len;
        n1 = t1 / len;
        // Backward movement fires no events.
        if (st.clip && !st.clip->events.empty() && t1 >= t0) return FireEvents(st, t0, t1, inclusive);
        return true;
    }

    // An event handler switched state or swapped the controller: the caller's playheads are stale.
    bool Replaced(uint32_t gen) const { return s.gen != gen || a.controller.get() != s.bound; }

    // Fires what lies after t0 and up to t1. Leaving t0 out keeps an event on a frame boundary
    // from firing twice; a fresh playhead includes it, as no earlier step could have fired it.
    // Returns false as soon as a handler replaces the playheads.
    bool FireEvents(const AnimatorState& st, double t0, double t1, bool inclusive) {
        const AnimationClip& clip = *st.clip;
        const bool looping = st.looping();
        const uint32_t gen = s.gen;
        auto passed = [&](double at) { return (at > t0 || (inclusive && at == t0)) && at <= t1; };
        if (!looping || clip.length <= 0) {
            for (const auto& e : clip.events) {
                // Leaving the loop here relies on the events being sorted by time.
                if (e.time > clip.length) break;
                if (!passed(e.time)) continue;
                Fire(st, e);
                if (Replaced(gen)) return false;
            }
            return true;
        }
        const double len = clip.length;
        // Passes are numbered from zero. With length 2, t0 = 1.5 and t1 = 4.5, passes 0 to 2 are
        // visited, and an event at 0.5 fires at 2.5 and 4.5 but not at 0.5.
        double first = std::floor(t0 / len), last = std::floor(t1 / len);
        constexpr double kMaxPasses = 16;  // a frame spanning more passes fires the last ones only
        // If last is 40 and first is 0, the loop starts at pass 24.
        if (last - first > kMaxPasses) first = last - kMaxPasses;
        for (double pass = first; pass <= last; ++pass) {
            for (const auto& e : clip.events) {
                if (!passed(pass * len + e.time)) continue;
                Fire(st, e);
                if (Replaced(gen)) return false;
            }
        }
        return true;
    }

    // Calls the method on every component that has it, not just the first one. The size is read
    // again each round, as the list can grow during a call.
    void Fire(const AnimatorState& st, const AnimationEvent& e) {
        GameObject* go = a.gameObject();
        bool found = false;
        // By index: a handler may add components.
        for (size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (c->destroyed()) continue;
            const TypeInfo* ti = c->type();
            const MethodInfo* m = ti ? ti->FindMethod(e.function) : nullptr;
            if (!m) continue;
            found = true;
            m->call(c);
        }
        if (!found && s.FirstWarning('e', e.function))
            Log::Once("Animator on '" + go->name + "': no method '" + e.function + "' for an event of state '" + st.name +
                      "'");
    }

    // Decides whether this step passed the exit time, with both times counted in state lengths.
    // Backward steps do not reach it.
    bool ExitTimeReached(float exit, double n0, double n1, bool inclusive) const {
        if (n1 < n0) return false;
        auto passed = [&](double at) { return (at > n0 || (inclusive && at == n0)) && at <= n1; };
        // From 1 upwards the exit time stays reached once passed, so a condition that comes true
        // later can still fire. Fractions below 1 come round again with each pass.
        if (exit >= 1.0f) return n1 >= exit;
        // The fraction `exit` of the latest pass that started by n1.
        double at = std::floor(n1 - exit) + exit;
        return at >= 0 && passed(at);
    }

    // A condition whose parameter index is out of range does not hold, not even with IfNot, so its
    // transition stays blocked.
    bool Holds(const AnimatorCondition& c) const {
        if (c.paramIndex < 0 || c.paramIndex >= static_cast<int>(s.params.size())) return false;
        const ParamValue& v = s.params[static_cast<size_t>(c.paramIndex)];
        switch (C().parameters[static_cast<size_t>(c.paramIndex)].type) {
            case AnimatorParameterType::Bool:
            // Every mode other than IfNot means "is set" for bools and triggers.
            case AnimatorParameterType::Trigger: return c.mode == AnimatorConditionMode::IfNot ? !v.b : v.b;
            case AnimatorParameterType::Int: {
                // Equality uses the rounded threshold and ordering the raw one: with 2.6, the
                // value 3 is both equal and greater.
                int th = static_cast<int>(std::lround(c.threshold));
                switch (c.mode) {
                    case AnimatorConditionMode::Greater: return static_cast<float>(v.i) > c.threshold;
                    case AnimatorConditionMode::Less: return static_cast<float>(v.i) < c.threshold;
                    case AnimatorConditionMode::Equals: return v.i == th;
                    case AnimatorConditionMode::NotEqual: return v.i != th;
                    default: return false;
                }
            }
            // Floats know only Greater and Less; other modes do not hold.
            case AnimatorParameterType::Float:
                if (c.mode == AnimatorConditionMode::Greater) return v.f > c.threshold;
                if (c.mode == AnimatorConditionMode::Less) return v.f < c.threshold;
                return false;
        }
        return false;
    }

    // All conditions must hold along with the exit time, if there is one. A transition with
    // neither fires at the first check.
    bool CanFire(const AnimatorTransition& t, double n0, double n1, bool inclusive) const {
        if (t.to < 0) return false;
        // Without this, a transition from any state (-1) whose condition stays true would restart
        // its own target over and over.
        if (t.from == -1 && t.to == s.cur.state && !t.canTransitionToSelf) return false;
        if (t.hasExitTime && !ExitTimeReached(t.exitTime, n0, n1, inclusive)) return false;
        for (const auto& c : t.conditions)
            if (!Holds(c)) return false;
        return true;
    }

    // Expects a transition that CanFire has accepted: Holds has then checked the upper bound of
    // each parameter index.
    void Take(const AnimatorTransition& t) {
        for (const auto& c : t.conditions)
            if (c.paramIndex >= 0 && C().parameters[static_cast<size_t>(c.paramIndex)].type == AnimatorParameterType::Trigger)
                s.params[static_cast<size_t>(c.paramIndex)].b = false;
        ++s.gen;
        s.snapshot = false;
        if (t.duration <= 0) {
            // ApplyPose follows in the same Run, so the first frame of the new state shows at
            // once. A timed fade instead starts at weight 0.
            s.cur = Playhead{t.to, 0.0, true};
            s.fading = false;
        } else {
            s.next = Playhead{t.to, 0.0, true};
            s.fading = true;
            s.fadeElapsed = 0;
            s.fadeDuration = t.duration;
        }
    }

    // Transitions from any state go first, then those of the current state, each in controller
    // order. The first that can fire wins, and at most one is taken per advance.
    void CheckTransitions(double n0, double n1, bool inclusive) {
        for (int pass = 0; pass < 2; ++pass) {
            const int from = pass == 0 ? -1 : s.cur.state;
            for (const auto& t : C().transitions) {
                if (t.from != from || !CanFire(t, n0, n1, inclusive)) continue;
                Take(t);
                return;
            }
        }
    }

    // Fills one slot of the bindings with the clip's values at the playhead and sets the matching
    // mask bits. Transforms are left alone until ApplyPose has both sides.
    void Sample(const Playhead& p, int slot) {
        int ci = s.stateClip[static_cast<size_t>(p.state)];
        if (ci < 0) return;
        const ClipBinding& cb = s.clips[static_cast<size_t>(ci)];
        const AnimationClip& clip = *cb.clip;
        const float lt = clip.LocalTime(p.time, State(p).looping());
        // Keeps the index within both lists should the clip's curve count have changed since Bind.
        const size_t nc = std::min(cb.bones.size(), clip.curves.size());
        for (size_t i = 0; i < nc; ++i) {
            if (cb.bones[i] < 0) continue;
            BoneBinding& b = s.bones[static_cast<size_t>(cb.bones[i])];
            const TransformCurve& c = clip.curves[i];
            // An empty channel leaves its bit clear, so blending uses the rest value rather than a
            // stale sample.
            if (!c.position.empty()) {
                b.pos[slot] = AnimationClip::Sample(c.position, lt);
                b.mask[slot] |= kPos;
            }
            if (!c.rotation.empty()) {
                b.rot[slot] = AnimationClip::Sample(c.rotation, lt);
                b.mask[slot] |= kRot;
            }
            if (!c.scale.empty()) {
                b.scale[slot] = AnimationClip::Sample(c.scale, lt);
                b.mask[slot] |= kScale;
            }
        }
        const size_t ns = std::min(cb.shapes.size(), clip.blendShapes.size());
        for (size_t i = 0; i < ns; ++i) {
            if (cb.shapes[i] < 0) continue;
            ShapeBinding& b = s.shapes[static_cast<size_t>(cb.shapes[i])];
            if (clip.blendShapes[i].keys.empty()) continue;
            b.value[slot] = AnimationClip::Sample(clip.blendShapes[i].keys, lt);
            b.has[slot] = true;
        }
    }

    // Gathers the sources into slots 0 and 1, blends them by the fade weight and writes the
    // result. It also records `out` and `written`, which an interrupting CrossFade freezes into
    // the snapshot.
    void ApplyPose() {
        for (auto& b : s.bones) b.mask[0] = b.mask[1] = 0;
        for (auto& b : s.shapes) b.has[0] = b.has[1] = false;
        if (s.cur.state < 0) return;
        if (s.fading && s.snapshot) {
            for (auto& b : s.bones) {
                b.pos[0] = b.snapPos;
                b.rot[0] = b.snapRot;
                b.scale[0] = b.snapScale;
                b.mask[0] = b.snapMask;
            }
            for (auto& b : s.shapes) {
                b.value[0] = b.snap;
                b.has[0] = b.snapHas;
            }
        } else {
            Sample(s.cur, 0);
        }
        float w = 0;
        if (s.fading) {
            Sample(s.next, 1);
            // 0.1 seconds into a fade of 0.4 gives 0.25. A duration of zero counts as finished
            // instead of dividing by it.
            w = s.fadeDuration > 0 ? Mathf::Clamp01(s.fadeElapsed / s.fadeDuration) : 1.0f;
        }
        for (auto& b : s.bones) {
            Transform* t = b.target.get();
            if (!t) continue;
            const uint8_t m0 = b.mask[0], m1 = s.fading ? b.mask[1] : 0, any = m0 | m1;
            if (any & kPos) {
                // A side that lacks the channel contributes the rest value: from 2 towards a state
                // without a position curve, with rest 0 and weight 0.25, the result is 1.5.
                Vector3 v = s.fading ? Vector3::LerpUnclamped(m0 & kPos ? b.pos[0] : b.restPos, m1 & kPos ? b.pos[1] : b.restPos, w)
                                     : b.pos[0];
                if (!(t->localPosition() == v)) t->SetLocalPosition(v);
                b.outPos = v;
            } else if (b.written & kPos) {
                // Driven last time but not now: the rest value is written back once. `written`
                // then loses the bit, so later changes made by other code stand.
                t->SetLocalPosition(b.outPos = b.restPos);
            }
            if (any & kRot) {
                // A cross-fade blends the two poses by normalised lerp, as weighted pose blending does.
                Quaternion q = (s.fading ? Quaternion::Lerp(m0 & kRot ? b.rot[0] : b.restRot,
                                                            m1 & kRot ? b.rot[1] : b.restRot, w)
                                         : b.rot[0])
                                   .normalized();
                if (!(t->localRotation() == q)) t->SetLocalRotation(q);
                // Read back from the transform, so a snapshot freezes the rotation it really
                // holds.
                b.outRot = t->localRotation();
            } else if (b.written & kRot) {
                t->SetLocalRotation(b.outRot = b.restRot);
            }
            if (any & kScale) {
                Vector3 v = s.fading ? Vector3::LerpUnclamped(m0 & kScale ? b.scale[0] : b.restScale,
                                                              m1 & kScale ? b.scale[1] : b.restScale, w)
                                     : b.scale[0];
                if (!(t->localScale() == v)) t->SetLocalScale(v);
                b.outScale = v;
            } else if (b.written & kScale) {
                t->SetLocalScale(b.outScale = b.restScale);
            }
            b.written = any;
        }
        for (auto& b : s.shapes) {
            // Must come before any use of `b.target`, which is valid only while the owner lives;
            // entries that failed to bind stop here too.
            if (!b.owner) continue;
            const bool h0 = b.has[0], h1 = s.fading && b.has[1];
            if (h0 || h1) {
                float v = s.fading ? Mathf::LerpUnclamped(h0 ? b.value[0] : b.rest, h1 ? b.value[1] : b.rest, w) : b.value[0];
                if (b.target->GetBlendShapeWeight(b.index) != v) b.target->SetBlendShapeWeight(b.index, v);
                b.out = v;
            } else if (b.written) {
                b.target->SetBlendShapeWeight(b.index, b.out = b.rest);
            }
            b.written = h0 || h1;
        }
    }

    // One frame in fixed order: step the current state, step the fade target, finish the fade if
    // due, check transitions, write the pose. If a handler replaces the playheads, the remaining
    // stepping and checking is skipped, but the new state's pose is still applied.
    void Run(float dt) {
        if (!s.bindingsReady || s.stateClip.size() != C().states.size()) Bind();  // states added since
        const float step = dt * a.speed;
        const uint32_t gen = s.gen;
        double n0 = 0, n1 = 0;
        bool inclusive = false, curStepped = false;
        bool interrupted = false;
        // During a fade from a snapshot the source pose is frozen, so `cur` stands still and fires
        // no events.
        if (s.cur.state >= 0 && !(s.fading && s.snapshot)) {
            interrupted = !Step(s.cur, step, n0, n1, inclusive) || s.gen != gen;
            curStepped = true;
        }
        if (!interrupted && s.fading) {
            double m0, m1;
            bool inc;
            interrupted = !Step(s.next, step, m0, m1, inc) || s.gen != gen;
            if (!interrupted) {
                // The absolute value lets a fade complete even when the animator runs backwards.
                s.fadeElapsed += std::fabs(step);
                if (s.fadeElapsed >= s.fadeDuration) {
                    s.cur = s.next;
                    s.next = Playhead{};
                    s.fading = s.snapshot = false;
                    // The finished fade's target is now the current state, so transitions must be
                    // tested against the interval it covered, not that of the state left behind.
                    n0 = m0;
                    n1 = m1;
                    inclusive = inc;
                    curStepped = true;
                }
            }
        }
        // Transitions wait while a fade runs; only Play, CrossFade or a new controller can cut one
        // short.
        if (!interrupted && !s.fading && curStepped) CheckTransitions(n0, n1, inclusive);
        // A handler may have swapped the controller or asked for a rebind.
        if (!a.controller || a.controller.get() != s.bound) return;
        // Handlers ran since the check at the top, and Sample indexes `stateClip` and the bindings
        // without range checks.
        if (!s.bindingsReady || s.stateClip.size() != C().states.size()) Bind();
        ApplyPose();
    }
};

void Animator::Advance(float dt) {
    if (!EnsureController()) return;
    auto keep = impl_->keep;  // event handlers may replace the controller mid-advance
    Impl::Advancer{*this, *impl_}.Run(dt);
}

// Does the lookups and allocations of Bind ahead of time, so that the first Advance need not. No
// time passes and no pose is written.
void Animator::Prepare() {
    if (!EnsureController()) return;
    if (!impl_->bindingsReady || impl_->stateClip.size() != impl_->bound->states.size())
        Impl::Advancer{*this, *impl_}.Bind();
}

// ---- per-world list ----

void AnimatorSystem::Add(Animator* a) {
    // Closing holes during an advance would shift entries under the index in AdvanceAll. Appending
    // is fine there, as it goes by index and not by iterator.
    if (!iterating_ && holes_) Compact();
    list_.push_back(a);
}

void AnimatorSystem::Remove(Animator* a) {
    auto it = std::find(list_.begin(), list_.end(), a);
    if (it == list_.end()) return;
    *it = nullptr;
    // The entry is nulled first so that an animator disabled by an event handler leaves the
    // positions of the others unchanged.
    ++holes_;
    if (!iterating_) Compact();
}

void AnimatorSystem::Compact() {
    list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
    holes_ = 0;
}

void AnimatorSystem::AdvanceAll(float dt) {
    // A counter rather than a flag, so a nested advance does not compact the list under the outer
    // one.
    ++iterating_;
    const size_t n = list_.size();  // animators enabled during the advance start next frame
    for (size_t i = 0; i < n; ++i) {
        Animator* a = list_[i];
        // Tested at its turn, since an animator earlier in the list may have removed or disabled
        // this one in the same frame.
        if (a && a->isActiveAndEnabled()) a->Advance(dt);
    }
    --iterating_;
    if (!iterating_ && holes_) Compact();
}

void Animators::Advance(World& w, float dt) { w.Get<AnimatorSystem>().AdvanceAll(dt); }

// Searches the world instead of using the AnimatorSystem list, so an animator need not have been
// added to that list to be prepared.
void Animators::PrepareAll(World& w) {
    std::vector<Animator*> all;
    w.FindObjectsOfType(all, true);
    for (Animator* a : all) a->Prepare();
}

}  // namespace eng
