// A weapon door's paper flag. Bullets that cross the flag's trigger ("KagitFireTrigger") report
// themselves once each through InstantiateFlagBullet; the soldier bumping into a whole flag
// ("Kagit") calls PlayerTrigger and counts the bump in sekmeCount. Tearing, the health label
// and the wind effect arrive with the weapon doors.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class PaperController : public eng::Component {
    COMPONENT(PaperController)
public:
    int _health = 0;           // numbered flag: remaining health
    bool _trueDoor = false;    // the good door (names the bump's analytics event)
    int dType = 0;             // 0 weapon flag (counts bullets), otherwise numbered (counts damage)
    bool kill = false;         // torn open
    int sekmeCount = 0;        // bumps of the soldier into this weapon flag
    int _bulletCapacity = 0;   // weapon flag: bullets still needed
    int _weaponLevel = 0;

    virtual void InstantiateFlagBullet(eng::Vector3 startPos, int damage, eng::Vector3 bulletForward) {}
    virtual void PlayerTrigger() {}
};

}  // namespace Tolvane::Barrier
