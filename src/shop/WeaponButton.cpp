/*
 * These overrides give the shared shop card its weapon rules: the level gate, the keys that are
 * saved and the link to the weapon group. BuyItem checks the gate and the price, then starts a
 * coin purchase or a video. The two Open methods save the unlock, set _unlocked and only then
 * redraw the card and the group's tabs, because the drawing depends on that flag.
 */
#include "shop/WeaponButton.h"

#include <algorithm>

#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/WeaponGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(WeaponButton, "WeaponButton") {
    r.base<ShopItemButton>();
    REFLECT_FIELDS(_weaponGroup);
    REFLECT_METHODS(BuyItem);
}

namespace {
// Compared before the increment: 17 still becomes 18, while 18 stays.
constexpr int kLastWeaponToCount = 17;  // "playerWeapon" counts up to 18 weapons
int Level() { return Prefs().GetInt(Keys::Level, 0); }
}  // namespace

void WeaponButton::Awake() {
    // A closed card gets neither its key nor the card setup, and Tap ignores it as well.
    if (_closedButton) return;
    openedWeaponString = Keys::WeaponOpen(_itemCount);
    SetUpCard(openedWeaponString);
}

ShopItemGroup* WeaponButton::group() const { return _weaponGroup.get(); }

bool WeaponButton::Buyable() const {
    // The gate level itself is still locked: with _openDayLevel at 5 the card opens at level 6.
    if (_unlocked || Level() <= _openDayLevel) return false;
    if (_isRewarded) return true;
    return Prefs().GetInt(Keys::Coin) >= _moneyCount;
}

void WeaponButton::AdjustWeaponButton() {
    // The base version runs first so that the background and badge set below have the last word.
    ShopItemButton::AdjustWeaponButton();
    if (_unlocked) {
        SetBackground(_selectedItem && _weaponGroup ? _weaponGroup->_selectAndOpenItem : _weaponOpenSprite);
        return;
    }
    // The level gate's badge shows while the gate is closed.
    if (_dayObject) _dayObject->SetActive(Level() <= _openDayLevel);
}

void WeaponButton::BuyItem() {
    if (_unlocked || Level() <= _openDayLevel || !Buyable()) return;
    if (_isRewarded) RequestShopVideo();
    else BuyWithCoins("weapon_");
}

void WeaponButton::OpenMoneyWeapon() {
    ProgressStore& store = Prefs();
    store.SetInt(Keys::ItemUnlock(_weaponName), 1);
    store.SetInt(openedWeaponString, 1);
    _unlocked = true;
    if (_weaponGroup) _weaponGroup->AdjustBuyButtonSprite();
    if (store.GetInt(Keys::PlayerWeapon) <= kLastWeaponToCount)
        store.SetInt(Keys::PlayerWeapon, store.GetInt(Keys::PlayerWeapon) + 1);
    AdjustWeaponButton();
    if (_weaponGroup) _weaponGroup->ResetTabs();
}

void WeaponButton::OpenRewardedWeapon() {
    if (_unlocked) return;  // a late answer for a weapon already unlocked
    // Until CountVideo returns true the weapon stays locked, and only the card and its video count
    // are redrawn.
    if (CountVideo("weapon_")) {
        ProgressStore& store = Prefs();
        store.SetInt(Keys::ItemUnlock(_weaponName), 1);
        store.SetInt(openedWeaponString, 1);
        store.SetInt(Keys::SelectedWeaponLevel, _itemCount + 1);
        _unlocked = true;
    }
    ShowVideoCount();
    AdjustWeaponButton();
    if (_weaponGroup) _weaponGroup->ResetTabs();
}

void WeaponButton::Tap() {
    Log::Write("Tikladi");
    if (!_closedButton && _weaponGroup) _weaponGroup->OnTabSelected(this);
}

}  // namespace Tolvane::UI
