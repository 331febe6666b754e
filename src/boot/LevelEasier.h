// Put on a track object that is removed on one level number (to make that level easier).
#pragma once

#include "platform/component.h"

class LevelEasier : public eng::Component {
    COMPONENT(LevelEasier)
public:
    int level = 0;
    void Start() override;
};
