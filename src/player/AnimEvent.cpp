/*
 * Reparents one object between two holders, keeping its world pose on the way to pos2 and zeroing
 * its local pose under pos1.
 */
#include "player/AnimEvent.h"

using namespace eng;

REFLECT(AnimEvent, "AnimEvent") {
    REFLECT_FIELDS(pos1, pos2, sarsor);
    REFLECT_METHODS(SetHand, SetGun);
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
