/*
 * Start brings the saved mute setting to the audio and the switch, and Apply carries each flip
 * back to both store and audio.
 */
#include "ui/SoundSwitch.h"

#include "boot/progress_keys.h"
#include "platform/audio.h"
#include "platform/store.h"
#include "shop/ToggleController.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(SoundSwitch, "SoundSwitch") { REFLECT_FIELDS(_toggle); }

void SoundSwitch::Start() {
    if (!_toggle) _toggle = GetComponent<ToggleController>();
    const bool soundOn = Prefs().GetInt(Keys::Mute, 0) == 0;
    // Done before the switch is looked at, so the saved setting holds even without one.
    Audio::Get().SetMuted(!soundOn);
    ToggleController* toggle = _toggle.get();
    if (!toggle) return;
    toggle->isOn = soundOn;
    toggle->SetupToggle();
    toggle->onSwitched = [](bool on) { Apply(on); };
}

void SoundSwitch::Apply(bool soundOn) {
    Prefs().SetInt(Keys::Mute, soundOn ? 0 : 1);
    Audio::Get().SetMuted(!soundOn);
}

}  // namespace Tolvane::UI
