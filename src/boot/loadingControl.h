// A loading cover that only shows on level scenes after the first one of this run.
#pragma once

#include "platform/component.h"

class loadingControl : public eng::Component {
    COMPONENT(loadingControl)
public:
    void Awake() override;
};
