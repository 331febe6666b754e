/*
 * Turns a door's weapon into the pickup's numeric level; Ak, Uzi, Tekli and a value outside the
 * enum fall to the default, 5.
 */
#include "barrier/KapiWeapon.h"

namespace Tolvane::Barrier {

REFLECT(KapiWeapon, "KapiWeapon") { REFLECT_FIELDS(level); }

void KapiWeapon::SetLevel(DoorType _level) {
    switch (_level) {
        case DoorType::Minigun: level = 21; break;
        case DoorType::M249: level = 19; break;
        case DoorType::M4A1: level = 12; break;
        case DoorType::Scar: level = 11; break;
        case DoorType::Aug: level = 6; break;
        default: level = 5; break;
    }
}

}  // namespace Tolvane::Barrier
