// One cylinder of a cylinder gate. Bullets add their holes to _bulletList and call OnHit with
// their damage; the soldier's look-ahead marks vignetteOpen once its warning darkening played.
// Health, bursting and the weapon preview arrive with the cylinder gates.
#pragma once

#include <vector>

#include "platform/component.h"

namespace Tolvane::Barrier {

class SilindirController : public eng::Component {
    COMPONENT(SilindirController)
public:
    int _levelUpCount = 0;
    int _health = 0;
    bool _isDead = false;
    std::vector<eng::Ref<eng::GameObject>> _bulletList;  // bullet holes made on this cylinder
    bool bonus = false;
    bool single = false;
    bool vignetteOpen = false;
    int skinCount = 0;

    virtual void OnHit(int damage) {}
};

}  // namespace Tolvane::Barrier
