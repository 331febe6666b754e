// Marks the ad image of an upgrade button; it has no behaviour of its own.
#pragma once

#include "platform/component.h"

class UpgradeAdImageRemote : public eng::Component {
    COMPONENT(UpgradeAdImageRemote)
};
