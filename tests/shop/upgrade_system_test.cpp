// The upgrade cards of the pre-run screen: prices that grow to their ceiling, the rewarded offer
// by remote mode, the first-time finger hints, and the hidden debug money.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/Hack.h"
#include "shop/UpgradeSystem.h"

namespace {

using namespace eng;
using Tolvane::UI::Hack;
using Tolvane::UI::UpgradeSystem;
namespace Keys = Tolvane::Keys;

// Two clearly different tints handed to the cards in Build, so a test can tell from the colour of
// a face alone whether its card was left usable.
const Color kYellow(1, 0.8f, 0.2f, 1), kGrey(0.6f, 0.6f, 0.6f, 1);

// Each test starts from an empty in-memory store and a cleared remote table. Store keys and remote
// values that the start step must see have to be written before Build, because that step runs
// inside Build; anything written later needs a RefreshAll to reach the cards.
class Upgrades : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        Input::Reset();
        // The fixture owns the store and only lends out the raw pointer, so TearDown withdraws
        // that pointer before the member is destroyed.
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        world.SetSceneExists([](const std::string&) { return false; });
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    GameObject* Child(const char* name, Transform* parent, bool active = true) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetParent(parent, false);
        go->AddComponent<RectTransform>();
        go->SetActive(active);
        return go;
    }

    // The pre-run screen: a play button, the two cards, the hints and the overlay; the first
    // frame runs the start step.
    void Build() {
        // A second Build in one test plays the part of the next scene: the old canvas goes with
        // everything under it, while the store and the remote values stay. The pointer members are
        // all reassigned below, so a pointer copied from the earlier screen must not be used
        // afterwards.
        if (GameObject* old = world.Find("Canvas")) world.DestroyImmediate(old);
        // The batch spans the whole wiring, because UpgradeSystem is added before several of the
        // objects it refers to exist and gets its fields filled in afterwards.
        world.BeginBatch();
        GameObject* canvas = GameObject::Create("Canvas", &world);
        canvas->AddComponent<Canvas>();
        Transform* root = canvas->transform();
        play = Child("PlayArea", root)->AddComponent<Button>();
        // Tests read the requested placement back through AdManager::Instance, so every screen
        // built here carries one.
        Child("ads", root)->AddComponent<AdManager>();
        GameObject* host = Child("Upgrades", root);
        overlay = Child("Overlay", host->transform(), false);
        GameObject* powerCard = Child("FirePowerButton", host->transform());
        GameObject* rateCard = Child("FireRateButton", host->transform());
        powerHint = Child("PowerHint", host->transform(), false);
        rateHint = Child("RateHint", host->transform(), false);
        GameObject* powerFaceGo = Child("Face", powerCard->transform());
        GameObject* rateFaceGo = Child("Face", rateCard->transform());
        powerFace = powerFaceGo->AddComponent<Image>();
        rateFace = rateFaceGo->AddComponent<Image>();
        powerButton = powerFaceGo->AddComponent<Button>();
        rateButton = rateFaceGo->AddComponent<Button>();
        u = host->AddComponent<UpgradeSystem>();
        u->_yellowColor = kYellow;
        u->_greyColor = kGrey;
        u->_damageButtonImage = powerFace;
        u->_rateButtonImage = rateFace;
        u->_powerText = Child("PowerLevel", powerCard->transform())->AddComponent<Text>();
        u->_rateText = Child("RateLevel", rateCard->transform())->AddComponent<Text>();
        u->_powerMoneyText = Child("PowerPrice", powerCard->transform())->AddComponent<Text>();
        u->_rateMoneyText = Child("RatePrice", rateCard->transform())->AddComponent<Text>();
        u->_coinText = Child("Coins", root)->AddComponent<Text>();
        powerMoney = Child("PowerMoney", powerCard->transform());
        powerReward = Child("PowerReward", powerCard->transform());
        rateMoney = Child("RateMoney", rateCard->transform());
        rateReward = Child("RateReward", rateCard->transform());
        u->_powerMoney = powerMoney;
        u->_powerReward = powerReward;
        u->_rateMoney = rateMoney;
        u->_rateReward = rateReward;
        u->_powerParmak = powerHint;
        u->_rateParmak = rateHint;
        u->kararti = overlay;
        world.EndBatch();
        // Running one frame here means that prices, colours and hints are already settled when
        // Build returns.
        loop.Frame(1.0f / 60.0f, raw);
    }
    int Coin() const { return store->GetInt(Keys::Coin); }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    UpgradeSystem* u = nullptr;
    Button *play = nullptr, *powerButton = nullptr, *rateButton = nullptr;
    Image *powerFace = nullptr, *rateFace = nullptr;
    GameObject *overlay = nullptr, *powerHint = nullptr, *rateHint = nullptr, *powerMoney = nullptr,
               *powerReward = nullptr, *rateMoney = nullptr, *rateReward = nullptr;
};

// Each price is checked twice: as the stored price before the tap and as the coins that the tap
// took. Doubling 12800 would give 25600, so the fire-power price stops at 20000; doubling 6400
// would give 12800, so the fire-rate price stops at 10000. The last price is repeated in each row
// to show that it stays there.
TEST_F(Upgrades, PricesDoubleUpToTheirCeilingAndEveryPurchasePaysOnce) {
    struct Case {
        const char* name;
        bool power;  // the fire-power card, else the fire-rate card
        const char* priceKey;
        const char* countKey;
        std::vector<int> prices;  // price paid by each purchase in turn
    };
    const Case cases[] = {
        {"power", true, Keys::DamagePrice, Keys::DamageCount,
         {400, 800, 1600, 3200, 6400, 12800, 20000, 20000}},
        {"rate", false, Keys::RatePrice, Keys::RateCount,
         {100, 200, 400, 800, 1600, 3200, 6400, 10000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        // Marks both finger hints as already shown, so that neither opens and locks the rest of
        // the screen.
        store->SetInt(Keys::ParmakRate, 1);
        store->SetInt(Keys::ParmakPower, 1);
        // The fire-power count starts at 1 and the fire-rate count is left unset, which is why the
        // expected totals below differ: 1 + 8 = 9 for power and plain 9 for rate.
        store->SetInt(Keys::DamageCount, 1);
        store->SetFloat(Keys::FireRate, 4.0f);
        // More than either row can spend (65200 for power, 32700 for rate), so a purchase is never
        // refused for lack of coins.
        store->SetInt(Keys::Coin, 1000000);
        Build();
        for (size_t k = 0; k < c.prices.size(); ++k) {
            const int before = Coin();
            EXPECT_EQ(store->GetInt(c.priceKey), c.prices[k]) << "purchase " << k;
            if (c.power) u->BuyDamageButton();
            else u->BuyRateButton();
            EXPECT_EQ(before - Coin(), c.prices[k]) << "purchase " << k;
        }
        const int n = static_cast<int>(c.prices.size());
        // countKey is a plain character pointer, so these comparisons look at addresses and not at
        // text. They hold because the table rows took their pointers from the same constants; a
        // key spelled out as a literal in a row could miss its branch.
        EXPECT_EQ(store->GetInt(c.countKey), c.countKey == Keys::DamageCount ? 1 + n : n);
        // Each fire-rate purchase adds 0.1 to the stored rate: nine of them take 4.0 to 4.9. The
        // tolerance absorbs the rounding of repeated float additions.
        if (c.countKey == Keys::RateCount) { EXPECT_NEAR(store->GetFloat(Keys::FireRate), 4.0f + 0.1f * n, 1e-4); }
        // This key still reads 1 after eight or nine purchases, so unlike the count key it is no
        // running total.
        EXPECT_EQ(store->GetInt(c.countKey == Keys::DamageCount ? Keys::Damage : Keys::Rate), 1);
    }
}

TEST_F(Upgrades, ShortCoinsNeverBuyAndNeverGoNegative) {
    store->SetInt(Keys::ParmakRate, 1);
    store->SetInt(Keys::ParmakPower, 1);
    // One coin below the first fire-power price of 400, the tightest case that must still be
    // refused.
    store->SetInt(Keys::Coin, 399);
    // A price already in the store has to survive the start step. Were it reset to the opening
    // 100, the fire-rate tap below would succeed and the balance would no longer be 399.
    store->SetInt(Keys::RatePrice, 500);
    Build();
    EXPECT_FALSE(u->_buyablePower);
    EXPECT_EQ(powerFace->color, kGrey);
    u->BuyDamageButton();
    u->BuyRateButton();
    EXPECT_EQ(Coin(), 399);
    EXPECT_EQ(store->GetInt(Keys::DamagePrice), 400);
    EXPECT_EQ(AdManager::Instance->reward, 0) << "mode 0 never asks for a video";
    // Exactly the price leaves nothing; the next tap buys nothing.
    store->SetInt(Keys::Coin, 400);
    // The coins were written straight to the store, so the cards have to be refreshed by hand
    // before the tap.
    u->RefreshAll();
    u->BuyDamageButton();
    EXPECT_EQ(Coin(), 0);
    u->BuyDamageButton();
    EXPECT_EQ(Coin(), 0);
}

// The rows fit two different rules. Power shows DamageCount - 1 plus the fake addition, but at
// least 1, so counts 1 and 2 both read "1" and 3 with 2 added reads "4". Rate shows RateCount + 1
// plus its addition, so 2 with 3 added reads "6".
TEST_F(Upgrades, LevelTextsHideTheFirstWinsFreeStep) {
    struct Case {
        int damageCount, fakeDamage, rateCount, fakeRate;
        const char *power, *rate;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "1", "1"}, {2, 0, 1, 0, "1", "2"}, {3, 0, 2, 3, "2", "6"}, {3, 2, 0, 0, "4", "1"},
    };
    store->SetInt(Keys::ParmakRate, 1);
    store->SetInt(Keys::ParmakPower, 1);
    Build();
    // One screen serves all rows, which also proves that RefreshAll reads the four keys again each
    // time.
    for (const Case& c : cases) {
        store->SetInt(Keys::DamageCount, c.damageCount);
        store->SetInt(Keys::FakeDamageAdd, c.fakeDamage);
        store->SetInt(Keys::RateCount, c.rateCount);
        store->SetInt(Keys::FakeRateAdd, c.fakeRate);
        u->RefreshAll();
        EXPECT_EQ(u->_powerText->text, c.power) << "DamageCount " << c.damageCount;
        EXPECT_EQ(u->_rateText->text, c.rate) << "RateCount " << c.rateCount;
    }
}

TEST_F(Upgrades, RewardedOfferFollowsTheRemoteMode) {
    // Coins short of the fire-power price in every row.
    struct Case {
        int mode, lastUpgrade;
        bool adShown;
        bool buyable, moneyShown, rewardShown;
    };
    const Case cases[] = {
        {0, 1, false, false, true, false},  // never
        {2, 0, false, true, false, true},   // always
        {2, 1, true, true, false, true},
        {1, 0, false, false, true, false},  // only right after a coin purchase of the same kind
        {1, 2, false, false, true, false},
        {1, 1, false, true, false, true},
        {1, 1, true, false, true, false},  // withdrawn once the rewarded upgrade was paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " last " + std::to_string(c.lastUpgrade));
        store->DeleteAll();
        store->SetInt(Keys::ParmakRate, 1);
        store->SetInt(Keys::ParmakPower, 1);
        // Ten coins are below both opening prices, 400 and 100, so a card that is usable here can
        // only be offering the video.
        store->SetInt(Keys::Coin, 10);
        Remote().Set("UpgradeSystemMode", c.mode);
        Build();
        // A fresh screen has seen no purchase, so the history of the row is planted after Build
        // and RefreshAll decides from it. The value 1 stands for the fire-power card: in mode 1 it
        // brings the offer, while 0 and 2 leave the price showing.
        u->lastUpgrade = c.lastUpgrade;
        u->adShownForDamage = c.adShown;
        u->RefreshAll();
        EXPECT_EQ(u->_buyablePower, c.buyable);
        EXPECT_EQ(powerMoney->activeSelf(), c.moneyShown);
        EXPECT_EQ(powerReward->activeSelf(), c.rewardShown);
        EXPECT_EQ(powerFace->color, c.buyable ? kYellow : kGrey);
        // Planted just before the tap, so a value of -1 afterwards means that no video was
        // requested. In every row the balance must stay at 10, since asking for the video costs no
        // coins.
        AdManager::Instance->reward = -1;
        u->BuyDamageButton();
        EXPECT_EQ(AdManager::Instance->reward, c.buyable ? static_cast<int>(RewardedPlacement::DamageUpgrade) : -1);
        EXPECT_EQ(Coin(), 10);
    }
}

// Reaches the mode 1 offer through a real purchase. No RefreshAll is called here, so
// BuyDamageButton itself has to remember which card was bought and bring both cards up to date.
TEST_F(Upgrades, ModeOneOffersTheVideoAfterACoinPurchaseLeftTheCoinsShort) {
    Remote().Set("UpgradeSystemMode", 1);
    store->SetInt(Keys::ParmakRate, 1);
    store->SetInt(Keys::ParmakPower, 1);
    store->SetInt(Keys::Coin, 500);
    Build();
    EXPECT_TRUE(powerMoney->activeSelf());
    u->BuyDamageButton();  // 500 - 400 = 100, next price 800
    EXPECT_EQ(Coin(), 100);
    EXPECT_TRUE(powerReward->activeSelf());
    EXPECT_FALSE(rateReward->activeSelf()) << "the rate card was not the one bought";
    EXPECT_TRUE(u->_buyableRate) << "100 coins still buy the first fire-rate upgrade";
}

TEST_F(Upgrades, FingerHintsShowOncePerInstallationRateFirst) {
    // Enough for both cards at their opening prices, so it is the order of the hints and not the
    // balance that keeps the power hint closed.
    store->SetInt(Keys::Coin, 1000);
    Build();
    EXPECT_TRUE(u->openRateParmak);
    EXPECT_FALSE(u->openPowerParmak) << "never both in one scene";
    EXPECT_TRUE(rateHint->activeSelf());
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(play->interactable) << "everything but the hinted card waits";
    EXPECT_FALSE(powerButton->interactable);
    EXPECT_TRUE(rateButton->interactable);
    // The key is written when the hint opens, not when the card is tapped, so a player who leaves
    // without buying does not see it again.
    EXPECT_EQ(store->GetInt(Keys::ParmakRate), 1);

    u->BuyRateButton();
    EXPECT_FALSE(rateHint->activeSelf());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(play->interactable);
    EXPECT_TRUE(powerButton->interactable);

    // The next scene: the power hint; the one after: none.
    Build();
    // The first purchase left 900 coins, enough for the 400 of the fire-power card. This hint is
    // never tapped, yet the third Build opens nothing, because showing it was already recorded.
    EXPECT_TRUE(u->openPowerParmak);
    EXPECT_FALSE(u->openRateParmak);
    EXPECT_EQ(store->GetInt(Keys::ParmakPower), 1);
    Build();
    EXPECT_FALSE(u->openPowerParmak || u->openRateParmak);
    EXPECT_FALSE(overlay->activeSelf());
}

// With 50 coins neither opening price can be paid. The key must stay at 0, or the hint would be
// used up on a screen where it could not be followed.
TEST_F(Upgrades, NoHintWhileTheRateCardCannotBeUsed) {
    store->SetInt(Keys::Coin, 50);
    Build();
    EXPECT_FALSE(u->openRateParmak || u->openPowerParmak);
    EXPECT_EQ(store->GetInt(Keys::ParmakRate), 0) << "the hint waits for a scene where it is usable";
}

// A leading 2 is ignored, so "2121" counts as "121" and falls one click short. A repeated 1 does
// not spoil the start, so "11212" still succeeds, and a click after the fourth good one does not
// switch the state off again.
TEST_F(Upgrades, HackNeedsFourAlternatingClicksStartingWithTheFirst) {
    struct Case {
        const char* clicks;  // '1' and '2'
        bool on;
    };
    const Case cases[] = {
        {"1212", true}, {"121", false}, {"2121", false}, {"11212", true}, {"1122", false}, {"12121", true},
    };
    store->SetInt(Keys::ParmakRate, 1);
    store->SetInt(Keys::ParmakPower, 1);
    Build();
    for (const Case& c : cases) {
        // A new object for each row keeps the clicks of one row from counting towards the next.
        Hack* hack = GameObject::Create("Hack", &world)->AddComponent<Hack>();
        store->SetInt(Keys::Coin, 5);
        for (const char* p = c.clicks; *p; ++p) *p == '1' ? hack->Click1() : hack->Click2();
        EXPECT_EQ(hack->hackon, c.on) << c.clicks;
        // This click pays only if the state was on before it. For "121" it completes the sequence
        // and the coins still stay at 5, so switching on and paying take separate clicks. The
        // payout sets the balance to 100000 and does not add to the 5.
        hack->Click2();
        EXPECT_EQ(Coin(), c.on ? 100000 : 5) << c.clicks;
    }
}

}  // namespace
