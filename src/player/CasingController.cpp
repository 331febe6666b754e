#include "player/CasingController.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/time.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(CasingController, "CasingController") {
    REFLECT_FIELDS(radius, drag, angularDrag, bounce, groundFriction, groundMask);
}

void CasingController::Throw(const Vector3& velocity) {
    velocity_ = velocity;
    // A casing leaves the ejection port turning end over end about the gun's forward axis,
    // faster the harder it is thrown sideways.
    spinAxis_ = Vector3{0.15f, 0.35f, 1.0f}.normalized();
    spin_ = 360.0f + 240.0f * std::fabs(velocity.x);
    onGround_ = false;
    flying_ = true;
    FindGround(transform()->position(), 0.0f);
    SetEnabled(true);
}

void CasingController::FindGround(const Vector3& from, float up) {
    const Vector3 origin = from + Vector3{0, up, 0};
    if (auto hit = Physics::Raycast(*world(), origin, Vector3{0, -1, 0}, up + kFallLimit, static_cast<uint32_t>(groundMask))) {
        groundY_ = hit->point.y;
        hasGround_ = true;
    } else {
        hasGround_ = false;
        groundY_ = from.y - kFallLimit;
    }
}

void CasingController::Update() {
    if (!flying_) return;
    const float dt = Time::deltaTime;
    if (!(dt > 0.0f)) return;
    Transform* t = transform();
    Vector3 pos = t->position();

    velocity_.y += kGravity * dt;
    velocity_ = velocity_ * std::exp(-drag * dt);
    if (onGround_) {
        velocity_.y = 0.0f;
        const float keep = std::exp(-kRollDamping * dt);
        velocity_.x *= keep;
        velocity_.z *= keep;
    }
    pos = pos + velocity_ * dt;
    spin_ *= std::exp(-angularDrag * dt) * (onGround_ ? std::exp(-kRollDamping * dt) : 1.0f);

    const float floor = groundY_ + radius;
    if (pos.y <= floor) {
        if (!hasGround_) {
            // Nothing under it within reach: it has fallen off the world's edge and is gone.
            flying_ = false;
            gameObject()->SetActive(false);
            return;
        }
        pos.y = floor;
        if (!onGround_) {
            if (-velocity_.y > kLandingSpeed) {
                velocity_.y = -velocity_.y * bounce;
                velocity_.x *= groundFriction;
                velocity_.z *= groundFriction;
                spin_ *= 0.6f;
                // It may have left the surface it was thrown over: look again from here.
                FindGround(pos, 0.3f);
            } else {
                onGround_ = true;
                velocity_.y = 0.0f;
            }
        }
    }
    const Quaternion turn = Quaternion::AngleAxis(spin_ * dt, spinAxis_);
    t->SetPositionAndRotation(pos, turn * t->rotation());

    if (onGround_ && velocity_.x * velocity_.x + velocity_.z * velocity_.z < kRestSpeed * kRestSpeed) {
        flying_ = false;
        SetEnabled(false);  // lies still, costs nothing until it is thrown again
    }
}

}  // namespace Tolvane::Weapon
