// The weapon pickup behind a weapon door ("kapiWeapon"): running through it raises the
// soldier's top weapon level to `level` and fills him up to it.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

// The weapon a door names.
enum class DoorType : int32_t { Minigun = 0, M249 = 1, M4A1 = 2, Scar = 3, Aug = 4, Ak = 5, Uzi = 6, Tekli = 7 };
// The difficulty colour of a numbered door.
enum class DoorType2 : int32_t { Green = 0, Orange = 1, Red = 2 };

class KapiWeapon : public eng::Component {
    COMPONENT(KapiWeapon)
public:
    int level = 0;

    // `level` from the weapon a door names.
    void SetLevel(DoorType _level);
};

}  // namespace Tolvane::Barrier
