/*
 * Lets two buttons hand a turn back and forth and counts the presses made in turn.
 */
#include "shop/Hack.h"

#include "shop/UpgradeSystem.h"

namespace Tolvane::UI {

REFLECT(Hack, "Hack") {
    REFLECT_METHODS(Click1, Click2);
}

void Hack::Click1() { Press(click1True, click2True); }
void Hack::Click2() { Press(click2True, click1True); }

void Hack::Press(bool& mine, bool& other) {
    if (hackon) {
        if (UpgradeSystem* upgrades = UpgradeSystem::instance.get()) upgrades->AddMoneyHack();
        return;
    }
    // A press out of turn changes nothing and does not reset the count.
    if (mine) {
        ++clickCount;
        other = true;
    }
    mine = false;
    if (clickCount > 3) hackon = true;
}

}  // namespace Tolvane::UI
