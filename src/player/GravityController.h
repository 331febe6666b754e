// A marker component some track objects carry; it has no behaviour.
#pragma once

#include "platform/component.h"

class GravityController : public eng::Component {
    COMPONENT(GravityController)
};
