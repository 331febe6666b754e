/*
 * Slides the handle between two x positions and flips isOn on arrival. Switching just raises a
 * flag, and Update does the moving over the following frames from the end positions that
 * SetupAtEndOfFrame measured.
 */
#include "shop/ToggleController.h"

#include "platform/time.h"
#include "platform/ui.h"

using namespace eng;

REFLECT(ToggleController, "ToggleController") {
    REFLECT_FIELDS(isOn, toggleOnBGImage, toggleOffBGImage, toggleBgImage, toggle, handle, speed);
    REFLECT_METHODS(SetupToggle, Switching);
}

void ToggleController::Start() { SetupToggle(); }

void ToggleController::SetupToggle() { StartRoutine(SetupAtEndOfFrame()); }

Routine ToggleController::SetupAtEndOfFrame() {
    co_await EndOfFrame();
    // The handle stops a tenth of its size short of either end of the background.
    handleSize = handle ? handle->rect().width : 0.0f;
    const float w = toggle ? toggle->rect().width : 0.0f;
    // A background 160 wide and a handle 60 wide give 80 - 30 - 6 = 44, so the handle rests at 44
    // or -44.
    onPosX = w / 2.0f - handleSize / 2.0f - 0.1f * handleSize;
    offPosX = -onPosX;
    Place(isOn);
}

void ToggleController::Place(bool on) {
    if (toggleBgImage) toggleBgImage->sprite = on ? toggleOnBGImage : toggleOffBGImage;
    if (handle) handle->anchoredPosition = {on ? onPosX : offPosX, 0.0f};
}

// A call during a slide changes nothing, as the flag is already up.
void ToggleController::Switching() { switching = true; }

void ToggleController::Update() {
    if (!switching) return;
    // The background shows where the handle is going.
    if (toggleBgImage) toggleBgImage->sprite = isOn ? toggleOffBGImage : toggleOnBGImage;
    const float from = isOn ? onPosX : offPosX;
    const float to = isOn ? offPosX : onPosX;
    // The slide lasts about 1 / speed seconds: a quarter of a second at speed 4.
    t += speed * Time::deltaTime;
    if (handle) handle->anchoredPosition = {Mathf::Lerp(from, to, t), 0.0f};
    if (t > 1.0f) {
        // The state is settled before onSwitched runs, so a callback that calls Switching starts a
        // fresh slide from 0.
        switching = false;
        t = 0.0f;
        isOn = !isOn;
        if (onSwitched) onSwitched(isOn);
    }
}
