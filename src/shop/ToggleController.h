// An on/off switch: a pill-shaped background (`toggle`, painted with the on or off sprite) with
// a round handle that slides from one end to the other when the switch is flipped. A tap on the
// switch (a Button calling Switching) or a drag that begins on its handle (ToggleButton) flips
// it; the handle slides at `speed` (the whole way in 1 / speed seconds) and `isOn` changes when
// it arrives. SetupToggle places the handle for the current state; the switch runs it on its
// first frame, and a screen that sets `isOn` from saved state calls it again.
//
// Screens read `isOn` and may listen to onSwitched (called with the new state when a switch
// arrives) to apply it.
//
// The switch progress `t` is one value for every switch of the game: only one switch is
// flipped at a time with one finger.
#pragma once

#include <functional>
#include <memory>

#include "platform/component.h"

namespace eng {
class Image;
class RectTransform;
class Sprite;
}  // namespace eng

class ToggleController : public eng::Component {
    COMPONENT(ToggleController)
public:
    bool isOn = false;
    std::shared_ptr<eng::Sprite> toggleOnBGImage, toggleOffBGImage;
    eng::Ref<eng::Image> toggleBgImage;
    eng::Ref<eng::RectTransform> toggle;  // the background's rectangle (its width is the travel)
    eng::Ref<eng::RectTransform> handle;
    float handleSize = 0.0f;
    float onPosX = 0.0f, offPosX = 0.0f;  // handle x at either end
    float speed = 5.0f;
    bool switching = false;

    static inline float t = 0.0f;  // progress of the running switch, 0..1

    // The new state, once the handle has arrived.
    std::function<void(bool)> onSwitched;

    void Start() override;
    void Update() override;

    // At the end of this frame: measures the handle and the background, and puts the handle at
    // the end of the current state with that state's background.
    void SetupToggle();
    // Starts flipping the switch (nothing more while it is already on its way).
    void Switching();

private:
    eng::Routine SetupAtEndOfFrame();
    void Place(bool on);
};
