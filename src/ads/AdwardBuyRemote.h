// Picks the ad icon of a rewarded button by the remote "AdIcon" setting, once, when the button
// is created. A buy button (buyButton) shows the icon on its own image, chosen by which button
// it is; any other rewarded button shows "AdIcon<n>" on its child image and moves the icon and
// its label into the places that icon set was drawn for.
#pragma once

#include "platform/component.h"

class AdwardBuyRemote : public eng::Component {
    COMPONENT(AdwardBuyRemote)
public:
    bool buyButton = false;  // scene
    int whichBuyButton = 0;  // scene: 0, 1 or 2

    void Awake() override;

    // The icons are drawn by the game itself ("AdIcon0" to "AdIcon3"); registered on first use.
    static void RegisterIcons();
};
