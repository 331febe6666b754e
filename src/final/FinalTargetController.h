// One dummy of the final stage's target line ("FinalKukla"). Bullets hit it only while it is
// _fireable, add their holes to _bulletHoleList and call OnHit with their damage. Health, the
// line order and dying arrive with the final stage.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Final {

class FinalTargetController : public eng::Component {
    COMPONENT(FinalTargetController)
public:
    int _xCount = 0;         // starting health
    bool _fireable = false;  // visible and shootable
    int _health = 0;
    std::vector<eng::Ref<eng::GameObject>> _bulletHoleList;
    bool dead = false;       // left the line

    virtual void OnHit(int damage) {}
};

}  // namespace Tolvane::Final
