#include "player/AnimEvent.h"

using namespace eng;

REFLECT(AnimEvent, "AnimEvent") {
    r.field("pos1", &AnimEvent::pos1);
    r.field("pos2", &AnimEvent::pos2);
    r.field("sarsor", &AnimEvent::sarsor);
    r.method("SetHand", &AnimEvent::SetHand);
    r.method("SetGun", &AnimEvent::SetGun);
}

void AnimEvent::SetHand() {
    if (sarsor) sarsor->SetParent(pos2.get(), true);
}

void AnimEvent::SetGun() {
    if (!sarsor) return;
    sarsor->SetParent(pos1.get(), true);
    sarsor->SetLocalPosition(Vector3::zero());
    sarsor->SetLocalRotation(Quaternion::identity());
}
