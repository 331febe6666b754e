/*
 * Start takes a snapshot of the UIManager and WinUI state, then uses it for three separate
 * choices: the panel, the picture and the bonus texts. The first bar's flags must be set before
 * that, since later changes are not picked up here. A claim runs from the button through the video
 * callback to ButtonClose, which passes the displayed bonus to AdManager and then schedules a
 * redraw of the upgrade buttons.
 */
#include "shop/WeaponBgControllerSecond.h"

#include <string>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/UpgradeSystem.h"
#include "shop/WeaponUnlockBar.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(WeaponBgControllerSecond, "WeaponBgControllerSecond") {
    REFLECT_FIELDS(_weaponUI, _weaponUIBlack, _weaponYuzde, _weaponBuyButton, _firePowerText, _fireRateText,
        _weaponBarFill, _infoUI, _progressUI, _claimUI);
    REFLECT_METHODS(ClickBuyWeapon, ButtonClose);
}

// Shows one panel and hides the other two. If the requested panel is unassigned, null matches none
// of them and all are hidden.
void WeaponBgControllerSecond::ShowPanel(GameObject* panel) {
    for (GameObject* p : {_infoUI.get(), _progressUI.get(), _claimUI.get()})
        if (p) p->SetActive(p == panel);
}

void WeaponBgControllerSecond::Start() {
    ProgressStore& store = Prefs();
    Manager::UIManager* ui = Manager::UIManager::Instance.get();
    const int nextAtStart = ui ? ui->_nextWeapon : 0;
    const int collectAtStart = ui ? ui->currentWeaponCollectLevel : 0;
    const bool won = ui && ui->_status;
    WinUI* win = WinUI::Instance.get();
    const bool claimed = win && win->_firstClaimClickBool;
    const bool seen = win && win->_firstClaimSeenBool;
    // The weapon's picture fills in colour with the bar (when the bar is an image of its own).
    const UnlockBar::Bar bar{_weaponYuzde, _weaponBarFill, _weaponBuyButton,
                             _weaponUI.get() != _weaponBarFill.get() ? _weaponUI : Ref<Image>()};

    // Tested before ClaimWaiting, so a claim paid on the first bar leads to the info panel
    // whatever that call would answer.
    if (claimed) {
        ShowPanel(_infoUI.get());
        if (_weaponUI) _weaponUI->SetFillAmount(1.0f);  // the weapon just taken, in colour
    } else if (UnlockBar::ClaimWaiting()) {
        ShowPanel(_claimUI.get());
        UnlockBar::ShowFull(bar);  // the claim panel's button is the bar's
    } else {
        ShowPanel(_progressUI.get());
        if (_weaponBuyButton) _weaponBuyButton->SetActive(false);
        // Being behind outweighs a win: with PlayerWeapon at 3 and _nextWeapon at 4 the bar stands
        // full at once. With both at 4, a win animates it from collectAtStart and a fail draws it
        // still.
        const bool behind = store.GetInt(Keys::PlayerWeapon) != nextAtStart;
        if (won && !behind) UnlockBar::StartWinFill(*this, bar, collectAtStart);
        else if (behind) UnlockBar::ShowFull(bar);
        else UnlockBar::ShowStatic(bar, collectAtStart);
    }

    // The picture.
    int a;
    // This is the saved value, while nextAtStart comes from the UIManager. Zero or less is handled
    // first because the next test looks up the weapon at next - 1, which would be a negative
    // index. With next at 3 it checks weapon index 2: if that is open, or the first bar has just
    // filled, the picture moves on to nextAtStart + 1; otherwise it stays at nextAtStart.
    const int next = store.GetInt(Keys::NextWeapon);
    if (claimed) {
        a = store.GetInt(Keys::SelectedWeaponLevel);
    } else if (next <= 0) {
        Log::Write("wepoan image 1");
        a = nextAtStart + 1;
    } else if (store.GetInt(Keys::WeaponOpen(next - 1)) == 1) {
        Log::Write("wepoan image 2");
        a = nextAtStart + 1;
    } else if (seen) {
        Log::Write("wepoan image 4");
        a = nextAtStart + 1;
    } else {
        Log::Write("wepoan image 3");
        a = nextAtStart;
    }
    // The colour picture and its silhouette are neighbours: index 2 uses sprites 4 and 5, so the
    // list needs at least 6.
    if (win && a >= 0 && 2 * a + 1 < static_cast<int>(win->_collectSprites.size())) {
        if (_weaponUI) _weaponUI->sprite = win->_collectSprites[static_cast<size_t>(2 * a)];
        if (_weaponUIBlack) _weaponUIBlack->sprite = win->_collectSprites[static_cast<size_t>(2 * a + 1)];
    }

    std::vector<Text*> power, rate;
    for (const auto& t : _firePowerText) power.push_back(t.get());
    for (const auto& t : _fireRateText) rate.push_back(t.get());
    // Once the first claim is paid, this passes the same step as the first bar's info panel;
    // otherwise it passes that of its progress panel.
    const auto shown = UnlockBar::PowerAndRate(claimed ? 1 : 2, power, rate);
    addFakePower = shown.power;
    addFakeRate = shown.rate;
}

void WeaponBgControllerSecond::ClickBuyWeapon() {
    AnalyticsService().Event("level_sonu_slah_buy_rw", Prefs().GetInt(Keys::Level, 1));
    AdManager* ads = AdManager::Instance.get();
    if (!ads || paid_) return;
    Ref<WeaponBgControllerSecond> self = this;
    ads->CallWeaponRewarded([self] {
        if (self) self->ButtonClose();
    });
}

void WeaponBgControllerSecond::ButtonClose() {
    if (paid_) return;
    // Set before anything is handed over, so a repeated callback changes nothing.
    paid_ = true;
    if (_weaponBuyButton) _weaponBuyButton->SetActive(false);
    Manager::UIManager* ui = Manager::UIManager::Instance.get();
    WinUI* win = WinUI::Instance.get();
    if (AdManager* ads = AdManager::Instance.get()) {
        ads->fakeRateAdd = addFakeRate;
        ads->fakeDamageAdd = addFakePower;
        // With _nextWeapon at 4 this gives 5 if the first bar filled on this win, otherwise 4.
        ads->playerWeaponLevel = (ui ? ui->_nextWeapon : 0) + (win && win->_firstClaimSeenBool ? 1 : 0);
    }
    Prefs().SetInt(Keys::OpenNewWeapon, 1);
    StartRoutine(RefreshUpgradesSoon());
}

// RefreshAll reads the bonus from the store, while ButtonClose only puts it into AdManager's
// fields, so the redraw waits a moment. The upgrade system is looked up after the wait because it
// may have gone by then.
Routine WeaponBgControllerSecond::RefreshUpgradesSoon() {
    co_await WaitForSeconds(0.05f);
    if (UpgradeSystem* upgrades = UpgradeSystem::instance.get()) upgrades->RefreshAll();
}

}  // namespace Tolvane::UI
