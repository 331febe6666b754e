// The bot before the run: it presses the upgrade card a first-time finger hint points at (the
// hint holds every other button until then), and with the shopping habit it spends its coins
// as a thrifty player would: the cheaper upgrade it can pay for, one tap at a time, and on
// every third level, when the coins reach a gun, it opens the shop, buys the cheapest gun it can
// (coins only), taps it twice to arm it for the next runs and leaves (which restarts the level).
#include <string>
#include <string_view>
#include <vector>

#include "app/Bot.h"
#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "shop/UpgradeSystem.h"
#include "shop/WeaponButton.h"

using namespace eng;
using Tolvane::UI::UpgradeSystem;
namespace Keys = Tolvane::Keys;

namespace Tolvane::App {

namespace {

constexpr std::string_view kPowerCard = "FirePowerButton";
constexpr std::string_view kRateCard = "FireRateButton";

// The pressable face of an upgrade card (the button sits on a child of the named card).
Button* CardButton(World& world, std::string_view card) {
    GameObject* go = world.Find(card);
    if (!go || !go->activeInHierarchy()) return nullptr;
    Button* b = go->GetComponentInChildren<Button>();
    return b && b->isActiveAndEnabled() && b->IsInteractable() ? b : nullptr;
}

void TapAt(RectTransform* rt, RawInput& raw) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    raw.pointer = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    raw.pressed = raw.released = true;
    raw.held = false;
}

// The cheapest gun on the shop's first page that the coins buy now.
Tolvane::UI::WeaponButton* CheapestGun(World& world) {
    std::vector<Tolvane::UI::WeaponButton*> guns;
    world.FindObjectsOfType(guns, true);  // the shop may be closed: its buttons are made
    Tolvane::UI::WeaponButton* best = nullptr;
    for (auto* g : guns)
        if (!g->_isRewarded && g->Buyable() && (!best || g->_moneyCount < best->_moneyCount)) best = g;
    return best;
}

}  // namespace

bool Bot::WeaponShopping(World& world, RawInput& raw) {
    const ProgressStore& store = Prefs();
    const int level = store.GetInt(Keys::Level, 1);
    if (shopStep_ == 0) {
        if (level % 3 != 0 || shoppedLevel_ == level) return false;
        shoppedLevel_ = level;
        Button* open = nullptr;
        if (GameObject* b = world.Find("ShopButton")) open = b->GetComponentInChildren<Button>();
        if (!open || !open->IsInteractable() || !open->gameObject()->activeInHierarchy()) return false;
        Log::Write("bot opens the shop");
        TapOn(open, raw);
        shopStep_ = 1;
        return true;
    }
    Tolvane::UI::WeaponButton* gun = nullptr;
    switch (shopStep_) {
        case 1:  // choose
            gun = CheapestGun(world);
            if (!gun) {
                shopStep_ = 5;
                return WeaponShopping(world, raw);
            }
            shopGun_ = gun;
            TapAt(gun->GetComponent<RectTransform>(), raw);
            break;
        case 2:  // buy
            if (Button* buy = FindActiveButton(world, "WeaponBuyButton")) TapOn(buy, raw);
            break;
        case 3:  // the first tap on an owned gun arms the tab, the second saves it
        case 4:
            if (shopGun_) TapAt(shopGun_->GetComponent<RectTransform>(), raw);
            break;
        default:  // leave
            if (Button* back = FindActiveButton(world, "ShopBackButton")) TapOn(back, raw);
            shopStep_ = 0;
            Log::Write("bot leaves the shop");
            return true;
    }
    ++shopStep_;
    return true;
}

bool Bot::PreRunShopping(World& world, RawInput& raw) {
    UpgradeSystem* upgrades = UpgradeSystem::instance.get();
    if (!upgrades) return false;
    if (shopping && shopStep_ > 0) {
        if (Time::unscaledTime < nextButtonTapAt_) return true;
        WeaponShopping(world, raw);
        nextButtonTapAt_ = Time::unscaledTime + 0.8;
        return true;
    }
    std::string_view card;
    if (upgrades->openRateParmak) card = kRateCard;
    else if (upgrades->openPowerParmak) card = kPowerCard;
    else if (shopping && Prefs().GetInt(Keys::Level, 1) % 3 == 0 && shoppedLevel_ != Prefs().GetInt(Keys::Level, 1) &&
             CheapestGun(world)) {
        // Every third level a gun comes first, when the coins reach one.
        if (Time::unscaledTime < nextButtonTapAt_) return true;
        if (!WeaponShopping(world, raw)) return false;
        nextButtonTapAt_ = Time::unscaledTime + 0.8;
        return true;
    } else if (shopping) {
        const ProgressStore& store = Prefs();
        const int coins = store.GetInt(Keys::Coin);
        const int power = store.GetInt(Keys::DamagePrice), rate = store.GetInt(Keys::RatePrice);
        const bool canPower = upgrades->_buyablePower && power > 0 && coins >= power;
        const bool canRate = upgrades->_buyableRate && rate > 0 && coins >= rate;
        if (canPower && (!canRate || power <= rate)) card = kPowerCard;
        else if (canRate) card = kRateCard;
    }
    if (card.empty()) return false;
    Button* b = CardButton(world, card);
    if (!b) return false;
    // Something to buy: the run waits while the screen reacts to the last tap.
    if (Time::unscaledTime < nextButtonTapAt_) return true;
    Log::Write("bot taps " + std::string(card));
    TapOn(b, raw);
    nextButtonTapAt_ = Time::unscaledTime + 0.8;
    return true;
}

}  // namespace Tolvane::App
