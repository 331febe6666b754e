// A pulse: the object grows to 1.2 times its size and shrinks back, at `scaleSpeed` scale units
// per second. The weapon-progress widget pulses it after every change of its bar.
#pragma once

#include "platform/component.h"

class Artan : public eng::Component {
    COMPONENT(Artan)
public:
    static inline eng::Ref<Artan> Instance;

    eng::Vector3 startScale{1, 1, 1};
    eng::Vector3 endScale{1.2f, 1.2f, 1.2f};
    eng::RoutineHandle _SetScale;  // the running pulse
    float scaleSpeed = 2.0f;
    bool down = false;             // shrinking phase

    void Awake() override { Instance = this; }
    void Start() override;
    void OnDestroy() override;

    // Restarts the pulse from the start scale.
    void ScaleObject();

private:
    eng::Routine SetScale();
};
