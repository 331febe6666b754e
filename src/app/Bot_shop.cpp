// The bot before the run: it presses the upgrade card a first-time finger hint points at (the
// hint holds every other button until then), and with the shopping habit it spends its coins
// as a thrifty player would: the cheaper upgrade it can pay for, one tap at a time.
#include <string>
#include <string_view>

#include "app/Bot.h"
#include "boot/progress_keys.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "shop/UpgradeSystem.h"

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

}  // namespace

bool Bot::PreRunShopping(World& world, RawInput& raw) {
    UpgradeSystem* upgrades = UpgradeSystem::instance.get();
    if (!upgrades) return false;
    std::string_view card;
    if (upgrades->openRateParmak) card = kRateCard;
    else if (upgrades->openPowerParmak) card = kPowerCard;
    else if (shopping) {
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
