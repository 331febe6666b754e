// The weapon unlock bar on the second panel of a result screen (after the coin burst). Shows
// the claim panel while a completed weapon waits, the info panel once the first bar's claim was
// paid on this screen, and otherwise the bar: filling by a third after a win, standing still
// after a fail, full with the claim button when the soldier's weapons are behind the bar. The
// picture shows the weapon in colour over its silhouette. Runs once, on its first frame.
//
// Its claim gives the completed weapon: _nextWeapon + 1 when it completed on this very win
// (WinUI::_firstClaimSeenBool), _nextWeapon when it had completed earlier; the upgrade cards
// redraw 0.05 s later with the bonus.
#pragma once

#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace Tolvane::UI {

class WeaponBgControllerSecond : public eng::Component {
    COMPONENT(WeaponBgControllerSecond)
public:
    eng::Ref<eng::Image> _weaponUI, _weaponUIBlack;  // colour picture and its silhouette
    eng::Ref<eng::Text> _weaponYuzde;
    eng::Ref<eng::GameObject> _weaponBuyButton;
    std::vector<eng::Ref<eng::Text>> _firePowerText, _fireRateText;
    eng::Ref<eng::Image> _weaponBarFill;
    eng::Ref<eng::GameObject> _infoUI, _progressUI, _claimUI;  // alternative panels
    int addFakePower = 0, addFakeRate = 0;

    void Start() override;
    void ClickBuyWeapon();
    void ButtonClose();
    eng::Routine RefreshUpgradesSoon();

private:
    void ShowPanel(eng::GameObject* panel);
    bool paid_ = false;
};

}  // namespace Tolvane::UI
