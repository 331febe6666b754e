// A track volume (tag "EnvoirmentTriggerTag") that starts a scripted ride when the soldier
// enters it; each kind of lift or prop overrides OnTrigger.
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class EnvoirmentTriggerAbstract : public eng::Component {
    COMPONENT(EnvoirmentTriggerAbstract)
public:
    virtual void OnTrigger() = 0;
};

}  // namespace Tolvane::Barrier
