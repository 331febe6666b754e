/*
 * Start chooses between the bar and the info panel, sets the picture and keeps the bonus it
 * displays in addFakePower and addFakeRate. A press on the claim button requests a video, and its
 * callback runs ButtonClose, which hands those stored numbers and the weapon number to AdManager.
 * ButtonClose therefore relies on Start having run, and paid_ lets it take effect only once.
 */
#include "shop/WeaponBGController.h"

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/WeaponUnlockBar.h"
#include "ui/UIManager.h"
#include "ui/WinUI.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(WeaponBGController, "WeaponBGController") {
    REFLECT_FIELDS(_infoUI, _progressUI, _weaponUI, _weaponYuzde, _weaponBarFill, _fireInfoPowerText,
        _fireInfoRateText, _fireProgressPowerText, _fireProgressRateText, _weaponBuyButton);
    REFLECT_METHODS(ClickBuyWeapon, ButtonClose);
}

void WeaponBGController::Start() {
    ProgressStore& store = Prefs();
    Manager::UIManager* ui = Manager::UIManager::Instance.get();
    const int nextAtStart = ui ? ui->_nextWeapon : 0;
    const int collectAtStart = ui ? ui->currentWeaponCollectLevel : 0;
    const bool won = ui && ui->_status;
    WinUI* win = WinUI::Instance.get();
    const bool waiting = UnlockBar::ClaimWaiting();

    // The picture: the selected weapon, or the one the bar works towards.
    const int a = waiting ? nextAtStart + 1 : store.GetInt(Keys::SelectedWeaponLevel);
    // Each weapon takes two neighbouring sprites and this panel uses the first. Weapon index 3
    // shows sprite 6 and needs at least 8 in the list; an index out of range leaves the picture
    // unchanged.
    if (win && _weaponUI && 2 * a + 1 < static_cast<int>(win->_collectSprites.size()) && a >= 0)
        _weaponUI->sprite = win->_collectSprites[static_cast<size_t>(2 * a)];

    const UnlockBar::Bar bar{_weaponYuzde, _weaponBarFill, _weaponBuyButton};
    // Hidden before the bar code gets hold of it, so that hiding it cannot undo what the bar sets.
    if (_weaponBuyButton) _weaponBuyButton->SetActive(false);
    if (waiting) {
        if (_progressUI) _progressUI->SetActive(true);
        if (_infoUI) _infoUI->SetActive(false);
        progressUiBool = true;
        if (won) {
            // StartWinFill stands first in the condition so that the fill starts even without a
            // WinUI. The second bar reads this flag to choose its picture and the weapon number it
            // claims.
            if (UnlockBar::StartWinFill(*this, bar, collectAtStart) && win) win->_firstClaimSeenBool = true;
        } else {
            UnlockBar::ShowStatic(bar, collectAtStart);
        }
        const auto shown = UnlockBar::PowerAndRate(2, {_fireProgressPowerText.get()}, {_fireProgressRateText.get()});
        addFakePower = shown.power;
        addFakeRate = shown.rate;
    } else {
        if (_infoUI) _infoUI->SetActive(true);
        if (_progressUI) _progressUI->SetActive(false);
        progressUiBool = false;
        const auto shown = UnlockBar::PowerAndRate(1, {_fireInfoPowerText.get()}, {_fireInfoRateText.get()});
        addFakePower = shown.power;
        addFakeRate = shown.rate;
    }
}

void WeaponBGController::ClickBuyWeapon() {
    // Logged ahead of the checks, so presses that lead to no video are counted too.
    AnalyticsService().Event("level_sonu_slah_buy_rw", Prefs().GetInt(Keys::Level, 1));
    AdManager* ads = AdManager::Instance.get();
    if (!ads || paid_) return;
    // The screen may close while the video plays, so the callback tests this reference before
    // using it.
    Ref<WeaponBGController> self = this;
    ads->CallWeaponRewarded([self] {
        if (self) self->ButtonClose();
    });
}

void WeaponBGController::ButtonClose() {
    if (paid_) return;
    paid_ = true;
    if (_weaponBuyButton) _weaponBuyButton->SetActive(false);
    Manager::UIManager* ui = Manager::UIManager::Instance.get();
    if (AdManager* ads = AdManager::Instance.get()) {
        ads->fakeRateAdd = addFakeRate;
        ads->fakeDamageAdd = addFakePower;
        // With _nextWeapon at 4 the claim is for weapon 5; without a UIManager it falls back to 1.
        ads->playerWeaponLevel = (ui ? ui->_nextWeapon : 0) + 1;
    }
    Prefs().SetInt(Keys::OpenNewWeapon, 1);
    if (WinUI* win = WinUI::Instance.get()) win->_firstClaimClickBool = true;
}

}  // namespace Tolvane::UI
