/*
 * Draws the weapon bar of the result screens, either at once or as a frame-by-frame fill, and
 * works out the texts of the next claim. StartWinFill runs Fill on the component passed in, and
 * Fill ends in Show or ShowFull. Progress is read from and written to the store, so the bar itself
 * keeps no state here.
 */
#include "shop/WeaponUnlockBar.h"

#include <string>

#include "boot/progress_keys.h"
#include "platform/component.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace eng;

namespace Tolvane::UI::UnlockBar {

namespace {
void SetLabel(const Bar& bar, int percent) {
    if (!bar.label) return;
    // Written only on change: the label is redrawn every frame of the animation.
    char buf[16];
    // The doubled percent sign prints one, so 33 becomes "%33".
    std::snprintf(buf, sizeof buf, "%%%d", percent);
    if (bar.label->text != buf) bar.label->SetText(buf);
}
void SetFill(const Bar& bar, float f) {
    if (bar.fill) bar.fill->SetFillAmount(f);
    if (bar.picture) bar.picture->SetFillAmount(f);
}
}  // namespace

void Show(const Bar& bar, int percent) {
    SetLabel(bar, percent);
    SetFill(bar, percent / 100.0f);
}

void ShowFull(const Bar& bar) {
    Show(bar, 100);
    if (bar.label) bar.label->gameObject()->SetActive(false);
    if (bar.claim) bar.claim->SetActive(true);
}

// The bar is taken by value because the routine goes on running after the caller has returned.
Routine Fill(Bar bar, float current, float target) {
    for (;;) {
        co_await NextFrame();
        current = Mathf::MoveTowards(current, target, 30.0f * Time::deltaTime);
        // The last step shows the target itself: the running label cuts off decimals, so 32.97
        // would read "%32". From 0 to 33 takes about 1.1 seconds.
        if (target - current <= 0.05f) {
            Show(bar, static_cast<int>(target));
            if (target == 100.0f) ShowFull(bar);
            co_return;
        }
        SetLabel(bar, static_cast<int>(current));
        SetFill(bar, current / 100.0f);
    }
}

void ShowStatic(const Bar& bar, int collectLevel) {
    switch (collectLevel) {
        case 0: Show(bar, 0); break;
        case 1: Show(bar, 33); break;
        case 2:
            Show(bar, 66);
            if (Prefs().GetInt(Keys::FirsEntry) == 0) Prefs().SetInt(Keys::FirsEntry, 1);
            break;
        default: Show(bar, 100); break;
    }
}

bool StartWinFill(Component& owner, const Bar& bar, int collectLevel) {
    switch (collectLevel) {
        case 0: owner.StartRoutine(Fill(bar, 0.0f, 33.0f)); return false;
        case 1: owner.StartRoutine(Fill(bar, 33.0f, 66.0f)); return false;
        case 2: {
            Log::Write("Yapti");
            owner.StartRoutine(Fill(bar, 66.0f, 100.0f));
            ProgressStore& store = Prefs();
            // The count goes up as soon as the fill starts, so it does not depend on the animation
            // finishing.
            store.SetInt(Keys::KuklaMaterial, store.GetInt(Keys::KuklaMaterial) + 1);
            return true;
        }
        default: return false;
    }
}

Bonus PowerAndRate(int base, const std::vector<Text*>& powerLabels, const std::vector<Text*>& rateLabels) {
    const int p = Prefs().GetInt(Keys::WeaponUpgradeCount) + base;
    // The cast drops the fraction: 10 gives 4.9 and so 4, while 2 gives 0.98 and so 0, which is
    // shown as 1.
    const int r = static_cast<int>(static_cast<float>(p) * 0.49f);
    const Bonus shown{p == 0 ? 1 : p, r == 0 ? 1 : r};
    const std::string power = "FIRE POWER: +" + std::to_string(shown.power);
    const std::string rate = "FIRE RATE: +" + std::to_string(shown.rate);
    for (Text* t : powerLabels)
        if (t) t->SetText(power);
    for (Text* t : rateLabels)
        if (t) t->SetText(rate);
    return shown;
}

bool ClaimWaiting() {
    // The stored number is one past the weapon meant: 3 asks about weapon 2, and 0 means there is
    // none.
    const int next = Prefs().GetInt(Keys::NextWeapon);
    return next > 0 && Prefs().GetInt(Keys::WeaponOpen(next - 1)) != 1;
}

}  // namespace Tolvane::UI::UnlockBar
