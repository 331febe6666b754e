// A scene marker on the final enemies' group; it carries no data and does nothing.
#pragma once

#include "platform/component.h"

class AdjustFinalEnemies : public eng::Component {
    COMPONENT(AdjustFinalEnemies)
};
