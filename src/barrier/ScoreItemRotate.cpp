/*
 * Spins its object every frame and shuts its particle effect off on request.
 */
#include "barrier/ScoreItemRotate.h"

#include "platform/particles.h"
#include "platform/time.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(ScoreItemRotate, "ScoreItemRotate") {
    REFLECT_FIELDS(_particle);
    REFLECT_METHODS(ParticleClose);
}

void ScoreItemRotate::Update() {
    Transform* t = transform();
    // Multiplying on the left turns about the world axis even when the object is tilted; a 0.02 s
    // frame gives 4 degrees.
    t->SetRotation(Quaternion::AngleAxis(kDegreesPerSecond * Time::deltaTime, Vector3::up()) * t->rotation());
}

void ScoreItemRotate::ParticleClose() {
    ParticleSystem* p = _particle.get();
    if (!p) return;
    p->Stop();
    p->gameObject()->SetActive(false);
}

}  // namespace Tolvane::Barrier
