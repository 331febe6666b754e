/*
 * Turns the object a little each frame, scaled by the frame time so the speed does not depend on
 * the frame rate.
 */
#include "barrier/DonenDiken.h"

#include "platform/time.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(DonenDiken, "DonenDiken") {}

void DonenDiken::Update() {
    Transform* t = transform();
    // Multiplying on the right turns about the object's own axis even when it is tilted; at 60
    // frames a second one step is 1.25 degrees.
    t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(kDegreesPerSecond * Time::deltaTime, Vector3::up()));
}

}  // namespace Tolvane::Barrier
