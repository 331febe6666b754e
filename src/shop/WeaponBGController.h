// The weapon unlock bar on the first panel of a result screen. When a completed weapon waits to
// be claimed it shows the bar (filling by a third on a win, standing still after a fail) with
// the claim button at 100 percent; otherwise an info panel with the FIRE POWER / FIRE RATE
// bonus the next weapon brings. Runs once, on its first frame.
//
// The claim goes through rewarded placement 8: on a finished video the ads layer gives the
// weapon (_nextWeapon + 1 in weapon numbers), selects it and adds the bonus shown here; the
// next levels start three weapon levels higher ("openNewWeapon"). It tells the second bar
// (WeaponBgControllerSecond) through WinUI's flags: _firstClaimSeenBool when this bar filled
// its last third, _firstClaimClickBool when its claim was paid.
#pragma once

#include "platform/component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace Tolvane::UI {

class WeaponBGController : public eng::Component {
    COMPONENT(WeaponBGController)
public:
    eng::Ref<eng::GameObject> _infoUI, _progressUI;  // alternative panels
    eng::Ref<eng::Image> _weaponUI;                  // the weapon's picture
    eng::Ref<eng::Text> _weaponYuzde;                // percent label
    eng::Ref<eng::Image> _weaponBarFill;
    eng::Ref<eng::Text> _fireInfoPowerText, _fireInfoRateText;
    eng::Ref<eng::Text> _fireProgressPowerText, _fireProgressRateText;
    eng::Ref<eng::GameObject> _weaponBuyButton;  // the claim
    bool progressUiBool = false;
    int addFakePower = 0, addFakeRate = 0;  // the bonus shown, paid with the claim

    void Start() override;
    void ClickBuyWeapon();
    void ButtonClose();

private:
    bool paid_ = false;  // the claim was paid on this screen
};

}  // namespace Tolvane::UI
