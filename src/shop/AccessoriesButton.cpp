/*
 * Buying takes one of two paths, a rewarded video or coins, and both end by storing the unlock,
 * saving the selection and handing the button to its group. The group reads _unlocked when it
 * picks backgrounds, so the flag is set before OnTabSelected runs. The store keeps ownership under
 * a key built from _weaponName, and the selection as one number shared by all accessories.
 */
#include "shop/AccessoriesButton.h"

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/store.h"
#include "shop/AccessoriesGroup.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(AccessoriesButton, "AccessoriesButton") {
    r.base<ShopItemButton>();
    REFLECT_FIELDS(_accessoriesGroup);
    REFLECT_METHODS(BuyItem);
}

namespace {
int Level() { return Prefs().GetInt(Keys::Level, 0); }
}  // namespace

void AccessoriesButton::Awake() {
    if (_closedButton) return;
    const std::string key = Keys::ItemUnlock(_weaponName);
    // Stored before SetUpCard receives the same key, so the default item already counts as owned
    // there.
    if (_defaultSkin) Prefs().SetInt(key, 1);
    SetUpCard(key);
}

ShopItemGroup* AccessoriesButton::group() const { return _accessoriesGroup.get(); }

void AccessoriesButton::AdjustWeaponButton() {
    ShopItemButton::AdjustWeaponButton();
    if (_dayObject) _dayObject->SetActive(false);
}

void AccessoriesButton::BuyItem() {
    if (_unlocked || Level() < _openDayLevel) return;
    if (_isRewarded) {
        if (AdManager* ads = AdManager::Instance.get()) {
            Ref<AccessoriesButton> self = this;
            // Set before the ad is requested, so it is in place when the reward comes; the
            // reference is tested because the button may be gone by then.
            ads->_openItemAction = [self] {
                if (self) self->OpenRewardedWeapon();
            };
            ads->CallRewarded(RewardedPlacement::ShopItem);
        }
        // Also reached without an ad manager: a rewarded item never falls through to the coin
        // purchase.
        return;
    }
    BuyWithCoins("accesory_");
}

void AccessoriesButton::OpenMoneyWeapon() {
    Prefs().SetInt(Keys::ItemUnlock(_weaponName), 1);
    _unlocked = true;
    if (_accessoriesGroup) _accessoriesGroup->AdjustBuyButtonSprite();
    Prefs().SetInt(Keys::SelectedAcc, _itemCount + 1);
    AdjustWeaponButton();
    if (_accessoriesGroup) _accessoriesGroup->OnTabSelected(this);
}

void AccessoriesButton::OpenRewardedWeapon() {
    if (_unlocked) return;
    if (CountVideo("accesory_")) {
        Prefs().SetInt(Keys::ItemUnlock(_weaponName), 1);
        _unlocked = true;
    }
    ShowVideoCount();
    Prefs().SetInt(Keys::SelectedAcc, _itemCount + 1);
    AdjustWeaponButton();
    if (_accessoriesGroup) _accessoriesGroup->OnTabSelected(this);
}

void AccessoriesButton::Tap() {
    if (_closedButton || !_accessoriesGroup) return;
    _accessoriesGroup->OnTabSelected(this);
    // A locked accessory can be previewed but is not saved; an owned one with _itemCount 2 saves
    // 3.
    if (_unlocked) Prefs().SetInt(Keys::SelectedAcc, _itemCount + 1);
}

}  // namespace Tolvane::UI
