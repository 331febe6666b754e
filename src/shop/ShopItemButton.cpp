/*
 * Carries what shop cards have in common: set-up, badges, paying, counting videos and telling a
 * tap from a swipe. Coins, watched videos and the unlock flag live in the saved progress, and
 * SetUpCard copies the flag into _unlocked. A purchase goes through BuyWithCoins or
 * RequestShopVideo and ends in a virtual hook, empty here, that each kind of card fills in.
 */
#include "shop/ShopItemButton.h"

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/ShopItemGroup.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(ShopItemButton, "ShopItemButton") {
    REFLECT_FIELDS(_itemCount, _weaponName, _openDayLevel, _rewardedCount, _moneyCount, _isRewarded, _closedButton,
        _selectedItem, _defaultSkin, _rewardedText, _priceText, _openWithMoneyObject, _openWithRewardedObject,
        _dayObject, _backGroundImage, _weaponOpenSprite, _weaponCloseSprite);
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

// Having exactly the price is enough. This base rule does not look at _isRewarded.
bool ShopItemButton::Buyable() const { return !_unlocked && Prefs().GetInt(Keys::Coin) >= _moneyCount; }

void ShopItemButton::SetBackground(const std::shared_ptr<Sprite>& s) {
    if (_backGroundImage && s) _backGroundImage->sprite = s;
}

// Needs _unlocked to be current. A locked card shows either the video badge or the price badge,
// and its day badge is left as it was.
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

void ShopItemButton::SetUpCard(const std::string& unlockKey) {
    // Read before painting, because AdjustWeaponButton picks the badges from _unlocked.
    _unlocked = Prefs().GetInt(unlockKey) == 1;
    AdjustWeaponButton();
    if (ShopItemGroup* g = group()) g->Subscrible(this);
    // Written again because AdjustWeaponButton returns before the n/m text when the item is
    // unlocked.
    if (_rewardedText) _rewardedText->SetText(GetButtonString());
}

void ShopItemButton::BuyWithCoins(const char* eventPrefix) {
    // Paying comes first, so a refused payment unlocks nothing and sends no event.
    if (!PayCoins()) return;
    OpenMoneyWeapon();
    if (auto* ui = Manager::UIManager::Instance.get()) ui->AdjustCoinText();
    AnalyticsService().Event(eventPrefix + _weaponName + "_currency_purchase", Prefs().GetInt(Keys::Level, 1));
}

void ShopItemButton::RequestShopVideo() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) return;
    Ref<ShopItemButton> self = this;
    ads->CallShopRewarded([self] {
        if (self) self->OpenRewardedWeapon();
    });
}

void ShopItemButton::ShowVideoCount() {
    ShopItemGroup* g = group();
    if (!g) return;
    const std::string count = GetButtonString();
    if (g->_buyButtonText) g->_buyButtonText->SetText(count);
    if (g->_buyGreyButtonText) g->_buyGreyButtonText->SetText(count);
    // Once the item is unlocked the group has to re-check its buy button, which hides it if the
    // selected item is the unlocked one.
    if (_unlocked) g->AdjustBuyButtonSprite();
}

bool ShopItemButton::PayCoins() {
    ProgressStore& store = Prefs();
    const int coins = store.GetInt(Keys::Coin);
    // A negative price is refused, since subtracting it would add coins.
    if (coins < _moneyCount || _moneyCount < 0) return false;
    store.SetInt(Keys::Coin, coins - _moneyCount);
    return true;
}

bool ShopItemButton::CountVideo(const char* prefix) {
    ProgressStore& store = Prefs();
    const int n = store.GetInt(Keys::ItemReward(_weaponName)) + 1;
    // Saved before the label is written, because GetButtonString reads the count back from the
    // store.
    store.SetInt(Keys::ItemReward(_weaponName), n);
    const int level = store.GetInt(Keys::Level, 1);
    // With 3 videos needed, the first two send "_1rw" and "_2rw" and return false; the third sends
    // "_final_rw" and returns true. Unlocking is left to the caller.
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
    // Swiping cards take their tap from the release and the others from the click event, so one
    // touch does not select twice.
    if (swipe.Up(e.position, true) == PageSwipe::Result::Tap) Tap();
}

void ShopItemButton::OnPointerClick(const PointerEventData&) {
    if (!Swipes()) Tap();
}

}  // namespace Tolvane::UI
