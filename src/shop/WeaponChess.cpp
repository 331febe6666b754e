#include "shop/WeaponChess.h"

namespace Tolvane::Weapon {

REFLECT(WeaponChess, "WeaponChess") { r.method("OnHit", &WeaponChess::OnHit); }

}  // namespace Tolvane::Weapon
