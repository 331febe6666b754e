#include "barrier/Wall.h"

#include "platform/physics.h"

namespace Tolvane::Barrier {

REFLECT(Wall, "Wall") {
    r.field("WallMain1", &Wall::WallMain1);
    r.field("WallBreak1", &Wall::WallBreak1);
    r.field("_collider", &Wall::_collider);
    r.field("_wallBody1", &Wall::_wallBody1);
    r.field("jumpOver", &Wall::jumpOver);
    r.method("DestroyWall", &Wall::DestroyWall);
    r.method("DestroyWallEnemyHit", &Wall::DestroyWallEnemyHit);
}

}  // namespace Tolvane::Barrier
