// Animation events of the soldier's rig that hand an object (`sarsor`) between the gun (`pos1`)
// and the hand (`pos2`), e.g. a magazine during a reload.
#pragma once

#include "platform/component.h"

class AnimEvent : public eng::Component {
    COMPONENT(AnimEvent)
public:
    eng::Ref<eng::Transform> pos1;    // scene: the gun's holder
    eng::Ref<eng::Transform> pos2;    // scene: the hand's holder
    eng::Ref<eng::Transform> sarsor;  // scene: the object that changes hands

    // Moves sarsor to the hand, keeping where it is in the world.
    void SetHand();
    // Moves sarsor back to the gun and seats it there.
    void SetGun();
};
