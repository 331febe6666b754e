/*
 * Turns taps, coin purchases and watched videos into the saved skin choice, and has the SkinGroup
 * repaint and dress the preview. BuyItem checks the gate and picks the way to pay; the unlock
 * itself is stored in OpenMoneyWeapon or OpenRewardedWeapon.
 */
#include "shop/SkinButton.h"

#include "boot/progress_keys.h"
#include "platform/material.h"
#include "platform/store.h"
#include "shop/SkinGroup.h"

using namespace eng;

namespace Tolvane::Shop {

REFLECT(SkinButton, "SkinButton") {
    r.base<UI::ShopItemButton>();
    REFLECT_FIELDS(_skinGroup, _weaponTextures);
    REFLECT_METHODS(BuyItem);
}

namespace {
int Level() { return Prefs().GetInt(Keys::Level, 0); }
}  // namespace

void SkinButton::Awake() {
    if (_closedButton) return;
    const std::string key = Keys::ItemUnlock(_weaponName);
    // Written before SetUpCard receives the key, so the store already holds the unlock by then.
    if (_defaultSkin) Prefs().SetInt(key, 1);
    SetUpCard(key);
}

UI::ShopItemGroup* SkinButton::group() const { return _skinGroup.get(); }

void SkinButton::AdjustWeaponButton() {
    ShopItemButton::AdjustWeaponButton();
    if (_dayObject) _dayObject->SetActive(false);
}

void SkinButton::BuyItem() {
    // An owned skin is not sold again, and with _openDayLevel 5 a saved level of 4 stops here.
    if (_unlocked || Level() < _openDayLevel) return;
    if (_isRewarded) RequestShopVideo();
    else BuyWithCoins("skin_");
}

void SkinButton::OpenMoneyWeapon() {
    Prefs().SetInt(Keys::ItemUnlock(_weaponName), 1);
    // Must be set before OnTabSelected, which picks the card's background from it.
    _unlocked = true;
    if (_skinGroup) _skinGroup->AdjustBuyButtonSprite();
    Prefs().SetInt(Keys::SelectedSkin, _itemCount);
    AdjustWeaponButton();
    if (_skinGroup) _skinGroup->OnTabSelected(this);
}

void SkinButton::OpenRewardedWeapon() {
    if (_unlocked) return;
    if (CountVideo("skin_")) {
        Prefs().SetInt(Keys::ItemUnlock(_weaponName), 1);
        _unlocked = true;
    }
    ShowVideoCount();
    // Each video already dresses the gun in the skin being earned.
    Prefs().SetInt(Keys::SelectedSkin, _itemCount);
    AdjustWeaponButton();
    if (_skinGroup) _skinGroup->OnTabSelected(this);
}

void SkinButton::Tap() {
    if (_closedButton || !_skinGroup) return;
    _skinGroup->OnTabSelected(this);
    // A locked skin is selected in the group for preview, but the saved choice stays as it was.
    if (_unlocked) Prefs().SetInt(Keys::SelectedSkin, _itemCount);
}

}  // namespace Tolvane::Shop
