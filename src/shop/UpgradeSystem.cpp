/*
 * Both upgrades run through the same code: Power() and RateSide() each pack their keys, defaults,
 * widgets and flag pointers into a Side, and the painting, buying and hint methods work on
 * whichever one they are given. RefreshAll reads the saved coins and prices and sets the buyable
 * flags, and Buy ignores a press while its flag is off, so every change to the balance or a price
 * has to be followed by RefreshAll. Awake seeds the prices before Start paints for the first time
 * and perhaps opens a hint. A coin purchase saves the new values, then repaints.
 */
#include "shop/UpgradeSystem.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/EnemyController.h"
#include "platform/analytics.h"
#include "platform/input.h"
#include "platform/remote.h"
#include "platform/sprites.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(UpgradeSystem, "UpgradeSystem") {
    REFLECT_FIELDS(_powerParmak, _rateParmak, kararti, _yellowSprite, _greySprite, _yellowColor, _greyColor,
        _damageButtonImage, _rateButtonImage, _powerText, _rateText, _powerMoneyText, _rateMoneyText, _coinText,
        adImages, _powerMoney, _rateMoney, _powerReward, _rateReward);
    REFLECT_METHODS(BuyDamageButton, BuyRateButton, RefreshAll, AddMoneyHack);
}

// What differs between the two upgrades.
struct UpgradeSystem::Side {
    int code;  // lastUpgrade value and the kind of upgrade: 1 fire power, 2 fire rate
    const char* priceKey;
    const char* countKey;
    const char* multiplierKey;
    int multiplierDefault;
    const char* maxKey;
    int maxDefault;
    const char* levelUsedKey;  // "Damage" / "Rate"
    const char* rewardEvent;
    const char* moneyEvent;
    RewardedPlacement placement;
    // Pointers to the component's own members, so the shared methods write their results back to
    // the right upgrade.
    bool* buyable;
    bool* adShown;
    bool* openHint;
    Image* face;
    GameObject* money;
    GameObject* reward;
    GameObject* hint;
    const char* buttonName;
    float overlayScaleX;  // the overlay is mirrored for the fire-rate hint
};

// Built anew on each call and used only while that call lasts. The raw pointers reach into this
// component and its widgets, so a Side must not be kept.
UpgradeSystem::Side UpgradeSystem::Power() {
    return {1, Keys::DamagePrice, Keys::DamageCount, Tuning::DamagePriceMultiplier, 2, Tuning::MaxDamagePrice, 20000,
            Keys::Damage, "damage_upgrade_reward_button", "user_clicked_damage_upgrade_with_money",
            RewardedPlacement::DamageUpgrade, &_buyablePower, &adShownForDamage, &openPowerParmak, _damageButtonImage.get(),
            _powerMoney.get(), _powerReward.get(), _powerParmak.get(), "FirePowerButton", 1.0f};
}

UpgradeSystem::Side UpgradeSystem::RateSide() {
    return {2, Keys::RatePrice, Keys::RateCount, Tuning::RatePriceMultiplier, 2, Tuning::MaxRatePrice, 10000,
            Keys::Rate, "rate_upgrade_reward_button", "user_clicked_firerate_upgrade_with_money",
            RewardedPlacement::RateUpgrade, &_buyableRate, &adShownForRate, &openRateParmak, _rateButtonImage.get(),
            _rateMoney.get(), _rateReward.get(), _rateParmak.get(), "FireRateButton", -1.0f};
}

// With the default multiplier 2 and ceiling 20000, 400 becomes 800, and 12800 becomes 25600, which
// is cut to 20000 and stays there. A product of zero or less gives 0, which Awake takes for "no
// price yet" and replaces with the start price. The ceiling must not be negative, since std::clamp
// needs its low bound at or below its high one.
int UpgradeSystem::NextPrice(int price, int multiplier, int ceiling) {
    const int64_t next = static_cast<int64_t>(price) * multiplier;
    return static_cast<int>(std::clamp<int64_t>(next, 0, ceiling));
}

namespace {

int Level() { return Prefs().GetInt(Keys::Level, 1); }

void SetText(Text* t, int value) {
    if (t) t->SetText(std::to_string(value));
}

// Accepts null, so a widget left unassigned is skipped.
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

// ---- creation ----

void UpgradeSystem::Awake() {
    instance = this;
    ProgressStore& store = Prefs();
    RemoteSettings& remote = Remote();
    _upgradeSystemMode = remote.GetInt(Tuning::UpgradeSystemMode, 0);
    // A stored 0 means no price has been set. The remote start price is copied just then, so
    // changing it later does not move a price that is already saved.
    if (store.GetInt(Keys::DamagePrice) == 0)
        store.SetInt(Keys::DamagePrice, remote.GetInt(Tuning::StartPriceFireDamage, 400));
    if (store.GetInt(Keys::RatePrice) == 0) store.SetInt(Keys::RatePrice, remote.GetInt(Tuning::StartPriceFireRate, 100));
    for (const auto& go : adImages) Show(go.get(), false);
}

void UpgradeSystem::OnDestroy() {
    // A newer component may have taken over `instance` in its Awake; that one must stay
    // registered.
    if (instance.get() == this) instance = nullptr;
}

// ---- drawing ----

void UpgradeSystem::RefreshAll() {
    ProgressStore& store = Prefs();
    // The step the first win adds to "DamageCount" without a purchase is not shown: stored 1 and
    // 2 both read as level 1.
    const int damage = store.GetInt(Keys::DamageCount, 1);
    // The bonus comes on top of the bought levels: stored 3 with a bonus of 4 shows 3 + 4 - 1 = 6.
    const int shownPower = damage + store.GetInt(Keys::FakeDamageAdd) - (store.GetInt(Keys::DamageCount, 0) == 1 ? 0 : 1);
    SetText(_powerText.get(), shownPower);
    // This count has no free step, so zero purchases read as level 1.
    SetText(_rateText.get(), store.GetInt(Keys::RateCount, 0) + store.GetInt(Keys::FakeRateAdd) + 1);
    SetText(_powerMoneyText.get(), store.GetInt(Keys::DamagePrice));
    SetText(_rateMoneyText.get(), store.GetInt(Keys::RatePrice));
    RefreshButton(Power());
    RefreshButton(RateSide());
    SetText(_coinText.get(), store.GetInt(Keys::Coin));
}

// Enough coins make the button usable in any mode; the mode matters only when they fall short.
// With 500 coins and a price of 800, mode 2 offers the video, mode 0 greys the button, and mode 1
// offers the video only if the last coin purchase was of this kind and its video has not been paid
// yet.
void UpgradeSystem::RefreshButton(const Side& s) {
    const int coins = Prefs().GetInt(Keys::Coin);
    const int price = Prefs().GetInt(s.priceKey);
    enum { Usable, Rewarded, Unusable, Unchanged } state;
    if (coins >= price) state = Usable;
    else if (_upgradeSystemMode == 2) state = Rewarded;
    else if (_upgradeSystemMode == 1) state = (lastUpgrade == s.code && !*s.adShown) ? Rewarded : Unusable;
    else if (_upgradeSystemMode == 0) state = Unusable;
    else state = Unchanged;
    // A mode outside 0 to 2 with too few coins leaves the face and the buyable flag as they were.
    if (state == Unchanged) return;

    // The video offer counts as usable: it keeps the bright face and must accept a press, because
    // Buy is what requests the video.
    const bool usable = state != Unusable;
    if (s.face) {
        const auto& sprite = usable ? _yellowSprite : _greySprite;
        if (sprite) s.face->sprite = sprite;
        s.face->color = usable ? _yellowColor : _greyColor;
    }
    *s.buyable = usable;
    // A greyed button still shows its coin price; only the video offer replaces it.
    Show(s.money, state != Rewarded);
    Show(s.reward, state == Rewarded);
}

// ---- buying ----

void UpgradeSystem::BuyDamageButton() { Buy(Power()); }
void UpgradeSystem::BuyRateButton() { Buy(RateSide()); }

// The flag only says that a press is accepted. The balance is read again here to choose between
// paying with coins and asking for a video, and the video branch changes neither the count nor the
// price.
void UpgradeSystem::Buy(const Side& s) {
    if (!*s.buyable) return;
    ProgressStore& store = Prefs();
    RemoteSettings& remote = Remote();
    const int price = store.GetInt(s.priceKey);
    const int coins = store.GetInt(Keys::Coin);
    if (coins < price) {
        AnalyticsService().Event(s.rewardEvent, Level());
        if (AdManager* ads = AdManager::Instance.get()) ads->CallRewarded(s.placement);
    } else {
        if (*s.openHint) EndHint(s);
        AnalyticsService().Event(s.moneyEvent, Level());
        store.SetInt(Keys::Coin, std::max(0, coins - price));
        store.SetInt(s.countKey, store.GetInt(s.countKey) + 1);
        // Derived from the price just paid, so it has to use the value read before this write.
        store.SetInt(s.priceKey, NextPrice(price, remote.GetInt(s.multiplierKey, s.multiplierDefault),
                                           remote.GetInt(s.maxKey, s.maxDefault)));
        clickedDamage = s.code == 1;
        clickedRate = s.code == 2;
        // Must be set before RefreshAll, because mode 1 compares it with the side's code. Example:
        // 250 coins buy a fire-rate step at 100, leaving 150 against a new price of 200, so the
        // same button turns into the video offer at once.
        lastUpgrade = s.code;
        if (s.code == 1) {
            buyCountDamage += 1;
            // The soldier already in the scene is updated directly. The count was raised above, so
            // going from 3 to 4 gives damage 5.
            if (Player::PlayerController* soldier = _playerController.get())
                soldier->_playerDamage = store.GetInt(Keys::DamageCount) + 1;
        } else {
            buyCountRate += 1;
            store.SetFloat(Keys::FireRate, store.GetFloat(Keys::FireRate, 0.0f) + 0.1f);
        }
        RefreshAll();
    }
    // The level used an upgrade: the final enemies' health follows it.
    store.SetInt(s.levelUsedKey, 1);
    FinalEnemiesRecomputeHealth();
}

// The pointers are valid for this call only; clearing first drops those of the previous call,
// whose enemies may be gone.
void UpgradeSystem::FinalEnemiesRecomputeHealth() {
    static std::vector<Enemy::EnemyController*> enemies;  // reused: no allocation once it has grown
    enemies.clear();
    world()->FindObjectsOfType(enemies);
    for (Enemy::EnemyController* e : enemies)
        if (e->_finalEnemy) e->getHealth();
}

// ---- finger hints ----

void UpgradeSystem::Start() {
    // Has to come first: the buyable flags start as false and the hint tests below depend on them.
    RefreshAll();
    _playerController = world()->FindObjectOfType<Player::PlayerController>();
    ProgressStore& store = Prefs();
    // At most one hint opens per start. Until the fire-rate hint has been shown, the fire-power
    // one waits, even if that upgrade is already usable. The key is saved when the hint appears,
    // not when the upgrade is bought.
    if (store.GetInt(Keys::ParmakRate) == 0) {
        if (_buyableRate) {
            ShowHint(RateSide());
            store.SetInt(Keys::ParmakRate, 1);
        }
    } else if (store.GetInt(Keys::ParmakPower) == 0 && _buyablePower) {
        ShowHint(Power());
        store.SetInt(Keys::ParmakPower, 1);
    }
}

void UpgradeSystem::ShowHint(const Side& s) {
    *s.openHint = true;
    deactivatedButtons.clear();
    Show(s.hint, true);
    Show(kararti.get(), true);
    std::vector<Button*> buttons;
    world()->FindObjectsOfType(buttons);
    for (Button* b : buttons) {
        // Buttons that were already off stay out of the list, otherwise EndHint would switch them
        // on.
        if (!b->interactable) continue;
        b->interactable = false;
        deactivatedButtons.emplace_back(b);
    }
    if (kararti) {
        // Later siblings draw on top, so the order of these steps matters: overlay first, then the
        // target button, then the finger.
        kararti->transform()->SetAsLastSibling();
        kararti->transform()->SetLocalScale({s.overlayScaleX, 1, 1});
    }
    if (GameObject* target = world()->Find(s.buttonName)) {
        target->transform()->SetAsLastSibling();
        // The loop above disabled this button too; it is the one that has to stay pressable during
        // the hint.
        if (Button* b = target->GetComponentInChildren<Button>()) b->interactable = true;
    }
    if (s.hint) s.hint->transform()->SetAsLastSibling();
}

void UpgradeSystem::EndHint(const Side& s) {
    *s.openHint = false;
    Show(s.hint, false);
    // A button may have been destroyed while the hint was open, hence the test on each reference.
    for (const auto& b : deactivatedButtons)
        if (b) b->interactable = true;
    deactivatedButtons.clear();
    Show(kararti.get(), false);
}

// ---- debug money ----

void UpgradeSystem::Update() {
    if (Input::GetKeyDown(Key::U)) {
        // Replaces the balance instead of adding to it, so a larger one drops to 10000.
        Prefs().SetInt(Keys::Coin, 10000);
        RefreshAll();
    }
}

void UpgradeSystem::AddMoneyHack() {
    Prefs().SetInt(Keys::Coin, 100000);
    RefreshAll();
}

}  // namespace Tolvane::UI
