// The weapon chest on the track ("sandik"): bullets call OnHit; it bursts open after five hits
// and shows the next weapon. The chest itself arrives with the weapon unlock progress.
#pragma once

#include "platform/component.h"

namespace Tolvane::Weapon {

class WeaponChess : public eng::Component {
    COMPONENT(WeaponChess)
public:
    bool _canHit = false;
    int _hitCount = 0;
    bool rotate = false;

    virtual void OnHit() {}
};

}  // namespace Tolvane::Weapon
