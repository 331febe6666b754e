/*
 * Passes one hit on to every wall in its list, each of which then breaks in the thrown-body way.
 */
#include "barrier/WallController.h"

#include "barrier/Wall.h"
#include "boot/object_tags.h"
#include "platform/log.h"
#include "platform/physics.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(WallController, "WallController") {
    REFLECT_FIELDS(_walls);
    REFLECT_METHODS(ExploidDoubleWall);
}

void WallController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(Tags::DuvarEnemyHit)) return;
    Log::Write("Deydi");
    ExploidDoubleWall();
}

void WallController::ExploidDoubleWall() {
    // The box goes off first so that the pair stops reacting to further bodies. A wall already
    // broken by itself ignores the call through its own BreakOnce.
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    for (const auto& wall : _walls)
        if (wall) wall->DestroyWallEnemyHit();
}

}  // namespace Tolvane::Barrier
