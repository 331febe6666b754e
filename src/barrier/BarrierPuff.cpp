/*
 * Plays a pickup's burst in place of the pickup itself. The component sits on a child of the
 * pickup, and only that child is destroyed, after the burst has had its second. Without an effect
 * or a parent mesh, that step is skipped and the rest still happens.
 */
#include "barrier/BarrierPuff.h"

#include "platform/particles.h"
#include "platform/render.h"
#include "platform/scene.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(BarrierPuff, "BarrierPuff") {
    REFLECT_FIELDS(_puff);
    REFLECT_METHODS(Puff);
}

namespace {
constexpr float kPuffLife = 1.0f;
}

void BarrierPuff::Puff() {
    if (ParticleSystem* p = _puff.get()) {
        p->Stop(true);
        p->Play();
    }
    if (Transform* parent = transform()->parent())
        if (auto* mesh = parent->gameObject()->GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
    Destroy(gameObject(), kPuffLife);
}

}  // namespace Tolvane::Barrier
