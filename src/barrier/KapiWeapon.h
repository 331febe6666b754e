// The weapon pickup behind a weapon door ("kapiWeapon"): running through it raises the
// soldier's top weapon level to `level` and fills him up to it.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class KapiWeapon : public eng::Component {
    COMPONENT(KapiWeapon)
public:
    int level = 0;
};

}  // namespace Tolvane::Barrier
