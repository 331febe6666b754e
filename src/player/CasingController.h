// A spent shell casing ("BosKovan" pool): thrown out of the gun, it tumbles, falls, bounces a
// few times on the ground under it and rolls to a stop, then lies still until the pool hands it
// out again. The flight is integrated here rather than simulated as a rigid body: a casing
// only meets the road (or the deck it falls on), and a falling casing in the physics world cost
// a third of a level's frame. The ground is found with one ray down when the casing is thrown
// and one more at each bounce (it may have rolled off the road's edge).
#pragma once

#include "platform/component.h"

namespace Tolvane::Weapon {

class CasingController : public eng::Component {
    COMPONENT(CasingController)
public:
    // Scene values.
    float radius = 0.05f;        // half the shell's thickness: how high its centre lies at rest
    float drag = 0.4f;           // free speed decays as e^(-drag * t)
    float angularDrag = 0.6f;
    float bounce = 0.35f;        // share of the falling speed kept by a bounce
    float groundFriction = 0.55f;  // share of the sliding speed kept by a bounce
    int groundMask = 0;          // layers a casing lands on

    // Starts the flight from where the casing is now with `velocity` (world units per second);
    // the spin follows from it.
    void Throw(const eng::Vector3& velocity);

    void Update() override;

    bool flying() const { return flying_; }
    const eng::Vector3& velocity() const { return velocity_; }

    static constexpr float kGravity = -9.81f;
    static constexpr float kFallLimit = 12.0f;    // how far down a casing looks for ground
    static constexpr float kRestSpeed = 0.05f;    // slower than this on the ground: it lies still
    static constexpr float kRollDamping = 6.0f;   // sliding speed lost per second on the ground
    static constexpr float kLandingSpeed = 0.3f;  // slower falls than this stop bouncing

private:
    void FindGround(const eng::Vector3& from, float up);

    eng::Vector3 velocity_;
    eng::Vector3 spinAxis_{1, 0, 0};
    float spin_ = 0.0f;  // degrees per second about spinAxis_
    float groundY_ = 0.0f;
    bool hasGround_ = false;
    bool onGround_ = false;
    bool flying_ = false;
};

}  // namespace Tolvane::Weapon
