// What the shop's item buttons share (weapons, skins, accessories): the item's index, key stem,
// level gate, price or rewarded-video count, the badges of a locked item, and the page swipe
// gesture with its tap rule. A locked item unlocks for good, with coins or after its number of
// rewarded videos (shown n/m); the saved keys are <name>"Unlock" and <name>"Reward".
//
// The kinds differ in their gate (weapons need "Level" above the gate, skins and accessories
// reach it at the gate), in what buying and unlocking save, and in what a tap selects; each
// kind is its own component deriving from this one.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/ui_events.h"
#include "shop/PageSwipe.h"

namespace eng {
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace Tolvane::UI {

class ShopItemGroup;

class ShopItemButton : public eng::Component,
                       public eng::IPointerDownHandler,
                       public eng::IPointerUpHandler,
                       public eng::IPointerExitHandler,
                       public eng::IPointerClickHandler {
    COMPONENT(ShopItemButton)
public:
    int _itemCount = 0;          // the item's index, from 0
    std::string _weaponName;     // key stem and analytics name
    int _openDayLevel = 0;       // level gate
    int _rewardedCount = 1;      // videos needed
    int _moneyCount = 0;         // coin price
    bool _isRewarded = false;
    bool _closedButton = false;  // a placeholder: never registers, never selects
    bool _selectedItem = false;  // unlocked: paint with the group's selected-and-open sprite
    bool _defaultSkin = false;   // unlocked from the start (skins and accessories)
    eng::Ref<eng::Text> _rewardedText;  // n/m
    eng::Ref<eng::Text> _priceText;     // the coin price on the card
    eng::Ref<eng::GameObject> _openWithMoneyObject, _openWithRewardedObject, _dayObject;
    eng::Ref<eng::Image> _backGroundImage;
    std::shared_ptr<eng::Sprite> _weaponOpenSprite, _weaponCloseSprite;
    bool _unlocked = false;
    PageSwipe swipe;

    void Update() override;
    void OnPointerDown(const eng::PointerEventData& e) override;
    void OnPointerUp(const eng::PointerEventData& e) override;
    void OnPointerExit(const eng::PointerEventData& e) override;
    void OnPointerClick(const eng::PointerEventData& e) override;

    // "n/m": videos watched of those needed.
    std::string GetButtonString() const;
    virtual bool Buyable() const;
    virtual void BuyItem() {}
    virtual void OpenMoneyWeapon() {}
    virtual void OpenRewardedWeapon() {}
    // The badges and background for locked or unlocked.
    virtual void AdjustWeaponButton();
    // A tap on the button (selects the item).
    virtual void Tap() {}

    void SetBackground(const std::shared_ptr<eng::Sprite>& s);

protected:
    // The tab this button belongs to.
    virtual ShopItemGroup* group() const { return nullptr; }
    // Whether the button pages the shop when swiped (accessory buttons only take clicks).
    virtual bool Swipes() const { return true; }
    // The card's set-up on its first frame: owned when `unlockKey` reads 1, painted, registered
    // with its tab, its n/m written.
    void SetUpCard(const std::string& unlockKey);
    // A coin purchase: pays the price (nothing when short), unlocks, refreshes the coin label
    // and sends "<prefix><name>_currency_purchase".
    void BuyWithCoins(const char* eventPrefix);
    // A rewarded purchase through the ads manager's shop placement: each finished video runs
    // OpenRewardedWeapon (a button destroyed meanwhile is skipped).
    void RequestShopVideo();
    // After a video counted: the tab's buy button shows the new n/m (and its owned state).
    void ShowVideoCount();
    // Pays the price from the balance. False when short.
    bool PayCoins();
    // Counts one more watched video; true when that unlocks the item. Sends the n-th event.
    bool CountVideo(const char* prefix);
    int Watched() const;
};

}  // namespace Tolvane::UI
