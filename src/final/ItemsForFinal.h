// A scene marker of a final stage's items: how many to place. Nothing reads it at run time.
#pragma once

#include "platform/component.h"

class ItemsForFinal : public eng::Component {
    COMPONENT(ItemsForFinal)
public:
    int howManyToInst = 0;
};
