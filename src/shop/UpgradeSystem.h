// The fire-power and fire-rate upgrade buttons of the pre-run screen. Each upgrade costs coins
// at a price that doubles (by default) after every purchase, up to a ceiling; when the coins do
// not reach the price, a remote mode decides whether the button offers the upgrade for a
// rewarded video instead (mode 0 never, 1 once right after a coin purchase of the same kind in
// this scene left the coins short, 2 always). The first time an upgrade is usable it darkens the
// screen and points a finger at its button (fire rate first, each once per installation).
//
// Saved state: "DamageCount", "DamagePrice", "RateCount", "RatePrice", "FireRate", "Coin",
// "Damage"/"Rate" (this level used an upgrade) and "ParmakRate"/"ParmakPower" (hint shown).
// A rewarded upgrade is paid by the ads layer (placements 4 and 5), which raises the scene
// counters below and calls RefreshAll.
//
// The U key gives 10000 coins (debug).
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::UI {

class UpgradeSystem : public eng::Component {
    COMPONENT(UpgradeSystem)
public:
    static inline eng::Ref<UpgradeSystem> instance;

    eng::Ref<eng::GameObject> _powerParmak, _rateParmak;  // finger hints on the two buttons
    eng::Ref<eng::GameObject> kararti;                     // the darkening overlay of a hint
    std::shared_ptr<eng::Sprite> _yellowSprite, _greySprite;  // button face usable / not usable
    // Tints that go with the two faces (the faces may share one white sprite).
    eng::Color _yellowColor = eng::Color::white();
    eng::Color _greyColor = eng::Color::white();
    eng::Ref<eng::Image> _damageButtonImage, _rateButtonImage;
    bool _buyablePower = false, _buyableRate = false;  // the button reacts to a press
    eng::Ref<eng::Text> _powerText, _rateText;            // upgrade levels
    eng::Ref<eng::Text> _powerMoneyText, _rateMoneyText;  // prices
    bool adShownForDamage = false;  // a rewarded fire-power upgrade was paid in this scene
    bool adShownForRate = false;    // a rewarded fire-rate upgrade was paid in this scene
    bool clickedDamage = false, clickedRate = false;  // which upgrade was bought last with coins
    eng::Ref<eng::Text> _coinText;  // the balance next to the buttons
    eng::Ref<Player::PlayerController> _playerController;
    std::vector<eng::Ref<eng::GameObject>> adImages;  // hidden at creation
    int _upgradeSystemMode = 0;     // remote "UpgradeSystemMode"
    int buyCountDamage = 0;         // fire-power upgrades bought in this scene
    int buyCountRate = 0;           // fire-rate upgrades bought in this scene
    bool openPowerParmak = false, openRateParmak = false;  // that finger hint is showing
    std::vector<eng::Ref<eng::Button>> deactivatedButtons;  // switched off while a hint shows
    int lastUpgrade = 0;            // 0 none, 1 fire power, 2 fire rate
    eng::Ref<eng::GameObject> _powerMoney, _rateMoney;    // the coin-price part of each button
    eng::Ref<eng::GameObject> _powerReward, _rateReward;  // the rewarded-video part of each button

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BuyDamageButton();
    void BuyRateButton();
    // Redraws the levels, prices, button states and the balance.
    void RefreshAll();
    // Debug: "Coin" = 100000.
    void AddMoneyHack();

    // The price after `price` with the multiplier, lowered to the ceiling (wide, so a large
    // remote multiplier cannot wrap around).
    static int NextPrice(int price, int multiplier, int ceiling);

private:
    struct Side;
    void RefreshButton(const Side& s);
    void Buy(const Side& s);
    void ShowHint(const Side& s);
    void EndHint(const Side& s);
    void FinalEnemiesRecomputeHealth();
    Side Power();
    Side RateSide();
};

}  // namespace Tolvane::UI
