// The safe at the end of a bonus run: it shakes while the soldier shoots it ("HitStart") and
// opens when the shooting ends ("Open").
#pragma once

#include "platform/component.h"

namespace eng {
class Animator;
}

class KasaController : public eng::Component {
    COMPONENT(KasaController)
public:
    static inline eng::Ref<KasaController> instance;

    eng::Ref<eng::Animator> _anim;

    void Awake() override;
    void PlayHitAnim();
    void PlayAnim();
};
