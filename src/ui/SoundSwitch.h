// The sound switch of the pre-run screen: an on/off switch (ToggleController) that shows the
// saved setting ("Mute" in the progress store) and, when the player flips it, saves it and
// turns sound and music on or off at once. Off means muted; the setting is read again by every
// level, so it holds across restarts.
#pragma once

#include "platform/component.h"

class ToggleController;

namespace Tolvane::UI {

class SoundSwitch : public eng::Component {
    COMPONENT(SoundSwitch)
public:
    eng::Ref<ToggleController> _toggle;  // the switch on this object when not set

    void Start() override;

    // Saves the setting and applies it: on plays sound, off mutes it.
    static void Apply(bool soundOn);
};

}  // namespace Tolvane::UI
