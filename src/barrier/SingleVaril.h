// The health of a stand-alone cylinder (it sits on the cylinder's object): on the first frame
// it works out the health from the level number and gives it to the cylinder, a fifth of it on
// every fourth level (the bonus levels).
#pragma once

#include "platform/component.h"

namespace Tolvane::Barrier {

class SingleVaril : public eng::Component {
    COMPONENT(SingleVaril)
public:
    int _health = 0;
    bool bonus = false;

    void Start() override;
};

}  // namespace Tolvane::Barrier
