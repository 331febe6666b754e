#include "shop/ShopItemButton.h"

#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ShopItemButton, "ShopItemButton") {
    r.field("_itemCount", &ShopItemButton::_itemCount);
    r.field("_weaponName", &ShopItemButton::_weaponName);
    r.field("_openDayLevel", &ShopItemButton::_openDayLevel);
    r.field("_rewardedCount", &ShopItemButton::_rewardedCount);
    r.field("_moneyCount", &ShopItemButton::_moneyCount);
    r.field("_isRewarded", &ShopItemButton::_isRewarded);
    r.field("_closedButton", &ShopItemButton::_closedButton);
    r.field("_selectedItem", &ShopItemButton::_selectedItem);
    r.field("_defaultSkin", &ShopItemButton::_defaultSkin);
    r.field("_rewardedText", &ShopItemButton::_rewardedText);
    r.field("_priceText", &ShopItemButton::_priceText);
    r.field("_openWithMoneyObject", &ShopItemButton::_openWithMoneyObject);
    r.field("_openWithRewardedObject", &ShopItemButton::_openWithRewardedObject);
    r.field("_dayObject", &ShopItemButton::_dayObject);
    r.field("_backGroundImage", &ShopItemButton::_backGroundImage);
    r.field("_weaponOpenSprite", &ShopItemButton::_weaponOpenSprite);
    r.field("_weaponCloseSprite", &ShopItemButton::_weaponCloseSprite);
}

namespace {
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

std::string ShopItemButton::GetButtonString() const {
    return std::to_string(Watched()) + "/" + std::to_string(_rewardedCount);
}

int ShopItemButton::Watched() const { return Prefs().GetInt(Keys::ItemReward(_weaponName)); }

bool ShopItemButton::Buyable() const { return !_unlocked && Prefs().GetInt(Keys::Coin) >= _moneyCount; }

void ShopItemButton::SetBackground(const std::shared_ptr<Sprite>& s) {
    if (_backGroundImage && s) _backGroundImage->sprite = s;
}

void ShopItemButton::AdjustWeaponButton() {
    if (_unlocked) {
        Show(_openWithMoneyObject.get(), false);
        Show(_openWithRewardedObject.get(), false);
        Show(_dayObject.get(), false);
        return;
    }
    Show(_openWithRewardedObject.get(), _isRewarded);
    Show(_openWithMoneyObject.get(), !_isRewarded);
    if (_priceText) _priceText->SetText(std::to_string(_moneyCount));
    if (_rewardedText) _rewardedText->SetText(GetButtonString());
}

bool ShopItemButton::PayCoins() {
    ProgressStore& store = Prefs();
    const int coins = store.GetInt(Keys::Coin);
    if (coins < _moneyCount || _moneyCount < 0) return false;
    store.SetInt(Keys::Coin, coins - _moneyCount);
    return true;
}

bool ShopItemButton::CountVideo(const char* prefix) {
    ProgressStore& store = Prefs();
    const int n = store.GetInt(Keys::ItemReward(_weaponName)) + 1;
    store.SetInt(Keys::ItemReward(_weaponName), n);
    const int level = store.GetInt(Keys::Level, 1);
    if (n < _rewardedCount) {
        if (_rewardedText) _rewardedText->SetText(GetButtonString());
        AnalyticsService().Event(prefix + _weaponName + "_" + std::to_string(n) + "rw", level);
        return false;
    }
    AnalyticsService().Event(prefix + _weaponName + "_final_rw", level);
    return true;
}

// ---- the gesture ----

void ShopItemButton::Update() {
    if (!swipe._pressing) return;
    const Vector3 p = Input::mousePosition();
    swipe.Drag({p.x, p.y});
}

void ShopItemButton::OnPointerDown(const PointerEventData& e) {
    if (Swipes()) swipe.Down(e.position);
}

void ShopItemButton::OnPointerExit(const PointerEventData&) {
    // Sliding off while the finger is down; the exit sent when it lifts does not count.
    if (Input::GetMouseButton(0)) swipe.Exit();
}

void ShopItemButton::OnPointerUp(const PointerEventData& e) {
    if (!Swipes()) return;
    if (swipe.Up(e.position, true) == PageSwipe::Result::Tap) Tap();
}

void ShopItemButton::OnPointerClick(const PointerEventData&) {
    if (!Swipes()) Tap();
}

}  // namespace Tolvane::UI
