// The level's pool of bullets and casings. The pools themselves arrive with the bullets;
// the instance is already registered so the soldier can find it.
#pragma once

#include "platform/component.h"

namespace Tolvane::Player {

class ObjectPooling : public eng::Component {
    COMPONENT(ObjectPooling)
public:
    static inline eng::Ref<ObjectPooling> Instance;
    void Awake() override { Instance = this; }
};

}  // namespace Tolvane::Player
