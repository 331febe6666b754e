#include "player/BonusLevelCollider.h"

#include "enemy/AbstractEnemy.h"
#include "player/PlayerController.h"

namespace Tolvane::Player {

REFLECT(BonusLevelCollider, "BonusLevelCollider") { r.field("enemies", &BonusLevelCollider::enemies); }

}  // namespace Tolvane::Player
