#include "shop/WeaponChess.h"

namespace Tolvane::Weapon {

REFLECT(WeaponChess, "WeaponChess") { REFLECT_METHODS(OnHit); }

}  // namespace Tolvane::Weapon
