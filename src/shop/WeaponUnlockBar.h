// What the two weapon-unlock bar components of the result screens share: the bar itself (a
// percent label, a filled image and the claim button that replaces the label at 100 percent),
// its fill animation, the static bar of a failed level, the fill of a won level, and the FIRE
// POWER / FIRE RATE labels of the next claim.
//
// The bar fills a third per won level (0, 33, 66, 100 percent) by the count of wins since the
// last weapon as it stood when the level started (UIManager::currentWeaponCollectLevel).
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace Tolvane::UI::UnlockBar {

struct Bar {
    eng::Ref<eng::Text> label;       // "%33"
    eng::Ref<eng::Image> fill;       // fill amount = percent / 100
    eng::Ref<eng::GameObject> claim;  // the claim button, shown at 100 percent
    eng::Ref<eng::Image> picture;     // optional: the weapon in colour over its silhouette, filled alike
};

// Shows `percent` at once (label "%<percent>", fill percent / 100).
void Show(const Bar& bar, int percent);
// The full bar: label "%100" hidden and the claim button shown.
void ShowFull(const Bar& bar);
// Moves the bar from `current` to `target` percent at 30 points per second, one step per frame;
// at 100 the label gives way to the claim button.
eng::Routine Fill(Bar bar, float current, float target);

// The bar after a failed level: 0, 33, 66 or 100 percent by the wins counted at level start; at
// 66 the first such sight is remembered in "FirsEntry".
void ShowStatic(const Bar& bar, int collectLevel);
// The bar of a won level, started on `owner`: 0 -> 33, 33 -> 66, or 66 -> 100 (which also moves
// the final stage's dummy material on). Nothing once the count went past a full bar. True when
// this win fills the last third.
bool StartWinFill(eng::Component& owner, const Bar& bar, int collectLevel);

// The bonus the next claim brings: power P = "weaponUpgradeCount" + base, rate = P x 0.49
// (both shown as at least 1). Writes "FIRE POWER: +P" and "FIRE RATE: +R" and returns the shown
// figures.
struct Bonus {
    int power, rate;
};
Bonus PowerAndRate(int base, const std::vector<eng::Text*>& powerLabels, const std::vector<eng::Text*>& rateLabels);

// A completed weapon waits to be claimed: "nextWeapon" > 0 and weapon "nextWeapon" - 1 not owned.
bool ClaimWaiting();

}  // namespace Tolvane::UI::UnlockBar
