#include "shop/SkinButton.h"

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/material.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/SkinGroup.h"
#include "ui/UIManager.h"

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
    if (_defaultSkin) Prefs().SetInt(key, 1);
    _unlocked = Prefs().GetInt(key) == 1;
    AdjustWeaponButton();
    if (_skinGroup) _skinGroup->Subscrible(this);
    if (_rewardedText) _rewardedText->SetText(GetButtonString());
}

void SkinButton::AdjustWeaponButton() {
    ShopItemButton::AdjustWeaponButton();
    if (_dayObject) _dayObject->SetActive(false);
}

void SkinButton::BuyItem() {
    if (_unlocked || Level() < _openDayLevel) return;
    if (_isRewarded) {
        if (AdManager* ads = AdManager::Instance.get()) {
            Ref<SkinButton> self = this;
            ads->CallShopRewarded([self] {
                if (self) self->OpenRewardedWeapon();
            });
        }
        return;
    }
    if (!PayCoins()) return;
    OpenMoneyWeapon();
    if (auto* ui = Manager::UIManager::Instance.get()) ui->AdjustCoinText();
    AnalyticsService().Event("skin_" + _weaponName + "_currency_purchase", Prefs().GetInt(Keys::Level, 1));
}

void SkinButton::OpenMoneyWeapon() {
    Prefs().SetInt(Keys::ItemUnlock(_weaponName), 1);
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
    if (_skinGroup) {
        if (_skinGroup->_buyButtonText) _skinGroup->_buyButtonText->SetText(GetButtonString());
        if (_skinGroup->_buyGreyButtonText) _skinGroup->_buyGreyButtonText->SetText(GetButtonString());
        if (_unlocked) _skinGroup->AdjustBuyButtonSprite();
    }
    // Each video already dresses the gun in the skin being earned.
    Prefs().SetInt(Keys::SelectedSkin, _itemCount);
    AdjustWeaponButton();
    if (_skinGroup) _skinGroup->OnTabSelected(this);
}

void SkinButton::Tap() {
    if (_closedButton || !_skinGroup) return;
    _skinGroup->OnTabSelected(this);
    if (_unlocked) Prefs().SetInt(Keys::SelectedSkin, _itemCount);
}

}  // namespace Tolvane::Shop
