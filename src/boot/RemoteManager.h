// Copies the remote ad flags that the boot scene cached in the progress store into fields
// that the level's screens read.
#pragma once

#include "platform/component.h"

namespace Tolvane::Manager {

class RemoteManager : public eng::Component {
    COMPONENT(RemoteManager)
public:
    static inline eng::Ref<RemoteManager> Instance;

    int _bannerRemote = 0;
    int _winFirstRemote = 0;
    int _weaponCollectAds = 0;
    int _rateUsRemote = 0;
    int _interStartLevel = 0;
    int _interMax = 0;  // never set by the game

    void Awake() override;
};

}  // namespace Tolvane::Manager
