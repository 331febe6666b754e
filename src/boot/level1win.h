// A component without behaviour that level scenes carry.
#pragma once

#include "platform/component.h"

class level1win : public eng::Component {
    COMPONENT(level1win)
public:
    void Start() override {}
};
