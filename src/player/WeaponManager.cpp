#include "player/WeaponManager.h"

namespace Tolvane::Player {
REFLECT(WeaponManager, "WeaponManager") { r.field("fireDelay", &WeaponManager::fireDelay); }
}  // namespace Tolvane::Player
