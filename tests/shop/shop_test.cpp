// The shop: every way an item unlocks (coins, n of m videos, the level gate, unlocked from the
// start), what selecting saves, the pager's swipes and taps, a purchase paid once, and the
// checks the soldier makes of a saved selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/loop.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "repeating_ads.h"
#include "shop/AccessoriesButton.h"
#include "shop/AccessoriesGroup.h"
#include "shop/AccessoriesItem.h"
#include "shop/ShopPages.h"
#include "shop/ShopSelection.h"
#include "shop/ShopWeaponRotate.h"
#include "shop/SkinButton.h"
#include "shop/SkinGroup.h"
#include "shop/WeaponButton.h"
#include "shop/WeaponGroup.h"

namespace {

using namespace eng;
using shop_test::RepeatingAds;
using Tolvane::Player::AccessoriesItem;
using Tolvane::Shop::SkinButton;
using Tolvane::UI::AccessoriesButton;
using Tolvane::UI::AccessoriesGroup;
using Tolvane::UI::ShopItemButton;
using Tolvane::UI::SkinGroup;
using Tolvane::UI::WeaponButton;
using Tolvane::UI::WeaponGroup;
namespace Keys = Tolvane::Keys;

// Builds a small shop screen in a private World and drives it frame by frame against an in-memory
// store. A test writes its saved progress first and then calls Build, which makes the weapon, skin
// and accessory groups with their items. It selects and buys through the groups, then reads the
// result from the buttons and the store. Videos are answered only while frames run, so a rewarded
// purchase needs Run after BuyWeapon. The saved-selection test also calls the selection functions
// directly, and Pager reuses the same world, loop and input for the swipe tests.
class Shop : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        Input::Reset();
        store = ProgressStore::InMemory();
        // The store is handed over as a raw pointer while the fixture keeps ownership, so TearDown
        // must clear it before the member is destroyed.
        SetCurrentStore(store.get());
        Remote().Clear();
        World::SetCurrent(&world);
        world.SetSceneExists([](const std::string&) { return false; });
        // Each video is answered twice, so code that counted answers instead of videos would reach
        // 2 after the first one.
        SetAds(std::make_unique<RepeatingAds>(2));
        // RepeatingAds only keeps the callback in ShowRewarded and calls it from Update. Without
        // this hook no frame would deliver an answer and a rewarded purchase would never finish.
        loop.afterInput = [] { Ads().Update(Time::unscaledDeltaTime); };
        Screen::width = 540;
        Screen::height = 960;
    }
    void TearDown() override {
        SetAds(nullptr);
        SetCurrentStore(nullptr);
        Remote().Clear();
    }

    GameObject* Node(const char* name, Transform* parent) {
        GameObject* go = GameObject::Create(name, &world);
        if (parent) go->transform()->SetParent(parent, false);
        go->AddComponent<RectTransform>();
        return go;
    }
    // Makes one item button under its group with its own label and background. `videos` above 0
    // makes it a rewarded item, otherwise `price` in coins applies. For example Item(weapons, 5,
    // "Mtar", 0, 3, 1) has index 5, costs three videos and has gate 1. The link back to the group
    // is left to the caller, because that field has a different name in each button type.
    template <class B, class G>
    B* Item(G* group, int k, const char* name, int price, int videos, int gate, bool defaultItem = false) {
        GameObject* go = Node(name, group->transform());
        go->AddComponent<Image>();
        B* b = go->AddComponent<B>();
        b->_itemCount = k;
        b->_weaponName = name;
        b->_moneyCount = price;
        b->_isRewarded = videos > 0;
        // An item without videos still gets a count of 1, so the field never holds 0.
        b->_rewardedCount = videos > 0 ? videos : 1;
        b->_openDayLevel = gate;
        b->_defaultSkin = defaultItem;
        b->_rewardedText = Node("Count", go->transform())->AddComponent<Text>();
        b->_backGroundImage = go->GetComponent<Image>();
        return b;
    }
    // The shop screen after a level start: `configure` adds the items before they wake up.
    void Build() {
        // Items, labels and links between the groups are all set while the batch is open, so no
        // component wakes up with half of its fields filled in.
        world.BeginBatch();
        GameObject* canvas = Node("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject* adsGo = Node("Ads", nullptr);
        adsGo->AddComponent<AdManager>();
        weapons = Node("Weapons", canvas->transform())->AddComponent<WeaponGroup>();
        skins = Node("Skins", canvas->transform())->AddComponent<SkinGroup>();
        accs = Node("Accs", canvas->transform())->AddComponent<AccessoriesGroup>();
        // The casts are needed because a braced list must have one element type, and these are
        // pointers to three different classes.
        for (Tolvane::UI::ShopItemGroup* g : {static_cast<Tolvane::UI::ShopItemGroup*>(weapons),
                                              static_cast<Tolvane::UI::ShopItemGroup*>(skins),
                                              static_cast<Tolvane::UI::ShopItemGroup*>(accs)}) {
            GameObject* buy = Node("Buy", g->transform());
            g->_mainButtonBackground = buy->AddComponent<Image>();
            g->_buyButtonText = Node("Count", buy->transform())->AddComponent<Text>();
        }
        // The links are not symmetric: the weapon group knows both others, while skins and
        // accessories know only the weapon group.
        weapons->_skinGroup = skins;
        weapons->_accesGroup = accs;
        skins->_weaponGroup = weapons;
        accs->_weaponGroup = weapons;
        // Weapons: coins, coins behind a gate, three videos.
        coinGun = Item<WeaponButton>(weapons, 3, "Ak", 500, 0, 1);
        // With gate 4 this weapon stays closed at level 4 and opens at level 5.
        gatedGun = Item<WeaponButton>(weapons, 4, "Aug", 100, 0, 4);
        videoGun = Item<WeaponButton>(weapons, 5, "Mtar", 0, 3, 1);
        for (WeaponButton* b : {coinGun, gatedGun, videoGun}) b->_weaponGroup = weapons;
        weapons->_selectedWeaponButton = coinGun;
        // Skins: unlocked from the start, coins from level 3 on, three videos.
        classic = Item<SkinButton>(skins, 0, "Classic", 0, 0, 0, true);
        desert = Item<SkinButton>(skins, 1, "Desert", 600, 0, 3);
        arctic = Item<SkinButton>(skins, 2, "Arctic", 0, 3, 0);
        for (SkinButton* b : {classic, desert, arctic}) b->_skinGroup = skins;
        skins->_selectedSkinButton = classic;
        scope = Item<AccessoriesButton>(accs, 0, "Scope", 400, 0, 0);
        none = Item<AccessoriesButton>(accs, 5, "None", 0, 0, 0, true);
        for (AccessoriesButton* b : {scope, none}) b->_accessoriesGroup = accs;
        accs->_selectedAccessoriesButton = none;
        world.EndBatch();
        Frame();
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    // Adding a half rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames. Without it a
    // product just under a whole number would lose a frame.
    void Run(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) Frame();
    }
    int Coin() const { return store->GetInt(Keys::Coin); }

public:
    // Counts the recorded events whose name matches exactly, so the spelling in a test must be the
    // one the shop sends.
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& e : AnalyticsService().Recent())
            if (e.name == name) ++n;
        return n;
    }

    World world;
    // The loop is built from the world, so `world` has to stay declared above it: members are
    // initialised in the order of their declaration.
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    WeaponGroup* weapons = nullptr;
    SkinGroup* skins = nullptr;
    AccessoriesGroup* accs = nullptr;
    // These members are public because the case table below forms &Shop::coinGun inside a test
    // class derived from Shop, which would not compile for a protected member.
    WeaponButton *coinGun = nullptr, *gatedGun = nullptr, *videoGun = nullptr;
    SkinButton *classic = nullptr, *desert = nullptr, *arctic = nullptr;
    AccessoriesButton *scope = nullptr, *none = nullptr;
};

TEST_F(Shop, WeaponsUnlockForCoinsOnlyAboveTheirLevelGate) {
    struct Case {
        const char* name;
        int level, coins, playerWeapon;
        // A pointer to member rather than a button, since the buttons do not exist until Build
        // runs and every row builds new ones.
        WeaponButton* Shop::*button;
        bool unlocks;
        int coinsAfter, playerWeaponAfter;
    };
    // A purchase needs coins of at least the price and a level strictly above the gate. Row one
    // pays 500 of 500 and leaves 0, while the player's weapon goes from 3 to 4. The gated gun at
    // level 5 takes 100 of 1000 and leaves 900. In the last row the coins are still taken, but the
    // weapon number stays at 18.
    const Case cases[] = {
        {"exactly the price", 2, 500, 3, &Shop::coinGun, true, 0, 4},
        {"short by one", 2, 499, 3, &Shop::coinGun, false, 499, 3},
        {"level equal to the gate", 4, 1000, 3, &Shop::gatedGun, false, 1000, 3},
        {"level above the gate", 5, 1000, 3, &Shop::gatedGun, true, 900, 4},
        {"the weapon count stops at 18", 2, 600, 18, &Shop::coinGun, true, 100, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world lives through the whole table, so the previous row's screen and ad manager
        // must go before Build makes new ones with the same names.
        if (GameObject* old = world.Find("Canvas")) world.DestroyImmediate(old);
        if (GameObject* old = world.Find("Ads")) world.DestroyImmediate(old);
        // Clearing comes before the row's values are written, and both come before Build, so an
        // unlock from an earlier row cannot leak into this screen.
        store->DeleteAll();
        store->SetInt(Keys::Level, c.level);
        store->SetInt(Keys::Coin, c.coins);
        store->SetInt(Keys::PlayerWeapon, c.playerWeapon);
        Build();
        WeaponButton* b = this->*c.button;
        weapons->OnTabSelected(b);
        EXPECT_EQ(b->Buyable(), c.unlocks);
        // The buy button is shown for a locked weapon even when it cannot be bought yet, so this
        // holds in every row.
        EXPECT_EQ(weapons->_mainButtonBackground->gameObject()->activeSelf(), true);
        weapons->BuyWeapon();
        weapons->BuyWeapon();  // a second tap before the screen reacted
        EXPECT_EQ(b->_unlocked, c.unlocks);
        // The gated gun at level 5 is the telling row: 900 coins are left after the first
        // purchase, enough for the second tap to bring them down to 800 if it were charged.
        EXPECT_EQ(Coin(), c.coinsAfter) << "paid once";
        EXPECT_EQ(store->GetInt(Keys::WeaponOpen(b->_itemCount)), c.unlocks ? 1 : 0);
        EXPECT_EQ(store->GetInt(Keys::PlayerWeapon), c.playerWeaponAfter);
        EXPECT_EQ(weapons->_mainButtonBackground->gameObject()->activeSelf(), !c.unlocks)
            << "the buy button goes once the weapon is owned";
    }
}

TEST_F(Shop, RewardedWeaponCountsEachVideoOnceAndUnlocksAndSelectsOnTheLast) {
    // The video gun has gate 1 and weapons must pass their gate, so level 2 is the lowest that
    // allows it.
    store->SetInt(Keys::Level, 2);
    Build();
    weapons->OnTabSelected(videoGun);
    EXPECT_TRUE(videoGun->Buyable()) << "a rewarded weapon needs no coins";
    const char* labels[] = {"1/3", "2/3"};
    for (int v = 0; v < 3; ++v) {
        weapons->BuyWeapon();
        Run(0.1f);  // the video answers twice; one counts
        // The label is checked for the first two videos only, because the third one unlocks the
        // weapon.
        if (v < 2) { EXPECT_EQ(videoGun->_rewardedText->text, labels[v]) << "video " << v + 1; }
        EXPECT_EQ(videoGun->_unlocked, v == 2);
        // The upgrade count rises with every video, not just with the unlock: 1, 2, 3. Two answers
        // to one video still add 1.
        EXPECT_EQ(store->GetInt(Keys::WeaponUpgradeCount), v + 1);
    }
    EXPECT_TRUE(videoGun->_unlocked);
    EXPECT_EQ(store->GetInt(Keys::WeaponOpen(5)), 1);
    // Weapons are saved as index plus one, so index 5 is stored as 6. The unlocking video also
    // selects the weapon without a tap.
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 6);
    EXPECT_EQ(Events("weapon_Mtar_1rw"), 1);
    EXPECT_EQ(Events("weapon_Mtar_2rw"), 1);
    EXPECT_EQ(Events("weapon_Mtar_final_rw"), 1);
    weapons->BuyWeapon();
    // The frames give a wrongly requested video the time to be answered; without them the count
    // would stay at 3 in either case.
    Run(0.1f);
    EXPECT_EQ(store->GetInt(Keys::WeaponUpgradeCount), 3) << "an owned weapon asks for no video";
}

TEST_F(Shop, SelectingAnOwnedWeaponSavesFromTheSecondSelectionOn) {
    // Ownership is keyed by the weapon's index, while the selected weapon is saved as index plus
    // one.
    store->SetInt(Keys::WeaponOpen(3), 1);
    store->SetInt(Keys::WeaponOpen(5), 1);
    store->SetInt(Keys::SelectedWeaponLevel, 1);
    Build();
    weapons->OnTabSelectedFirst(coinGun);
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 1) << "showing the tab saves nothing";
    weapons->OnTabSelected(coinGun);
    // A save here would have written 4, for index 3, so the old value 1 shows that nothing was
    // stored.
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 1) << "the first selection only arms the tab";
    weapons->OnTabSelected(videoGun);
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 6);
    weapons->OnTabSelected(gatedGun);
    // Index 4 was never opened; selecting it would have stored 5.
    EXPECT_EQ(store->GetInt(Keys::SelectedWeaponLevel), 6) << "a locked weapon is shown, not selected";
}

TEST_F(Shop, SkinsAndAccessoriesUnlockAndSelect) {
    store->SetInt(Keys::Level, 3);
    // The coins are measured to end at 0: 600 go to the desert skin and the remaining 400 to the
    // scope.
    store->SetInt(Keys::Coin, 1000);
    Build();
    EXPECT_TRUE(classic->_unlocked) << "unlocked from the start";
    // Skins and accessories keep their unlock under the item's name, unlike weapons, which use the
    // index. An item open from the start gets its key written too.
    EXPECT_EQ(store->GetInt(Keys::ItemUnlock("Classic")), 1);
    EXPECT_TRUE(none->_unlocked);

    // Coins at the gate level (skins reach their gate, weapons must pass it).
    skins->OnTabSelected(desert);
    skins->BuyWeapon();
    EXPECT_TRUE(desert->_unlocked);
    EXPECT_EQ(Coin(), 400);
    // Skins are saved by their plain index, so desert at index 1 is stored as 1, without the added
    // one that weapons and accessories use.
    EXPECT_EQ(store->GetInt(Keys::SelectedSkin), 1);
    EXPECT_EQ(Events("skin_Desert_currency_purchase"), 1);

    // One video of three already dresses the gun in it.
    skins->OnTabSelected(arctic);
    skins->BuyWeapon();
    Run(0.1f);
    EXPECT_FALSE(arctic->_unlocked);
    EXPECT_EQ(arctic->_rewardedText->text, "1/3");
    // The skin is selected by the video itself although it is still locked after one of three.
    EXPECT_EQ(store->GetInt(Keys::SelectedSkin), 2);
    EXPECT_EQ(Events("skin_Arctic_1rw"), 1);

    // Tapping an owned skin selects it; a locked one is only shown.
    classic->Tap();
    EXPECT_EQ(store->GetInt(Keys::SelectedSkin), 0);
    arctic->Tap();
    // The earlier video could select the locked arctic skin, but a tap cannot: the value stays at
    // 0 instead of going back to 2.
    EXPECT_EQ(store->GetInt(Keys::SelectedSkin), 0);

    // Accessories: coins, and the "none" entry at index 5 saves 6.
    accs->OnTabSelected(scope);
    accs->BuyWeapon();
    EXPECT_EQ(Coin(), 0);
    // Accessories are saved as index plus one, so the scope at index 0 becomes 1.
    EXPECT_EQ(store->GetInt(Keys::SelectedAcc), 1);
    EXPECT_EQ(Events("accesory_Scope_currency_purchase"), 1);
    none->Tap();
    EXPECT_EQ(store->GetInt(Keys::SelectedAcc), 6);
}

// A skin dresses the preview gun's lit parts in its texture as it is (white under it), leaves
// the accessories and the glow shell alone, and the classic look (no texture) gives the gun its
// own colours and textures back.
TEST_F(Shop, ASkinDressesTheGunButNotItsAccessoriesAndTheClassicLookComesBack) {
    world.BeginBatch();
    GameObject* gun = GameObject::Create("Gun0", &world);
    // Every part gets a material of its own, so a change to one cannot show up on another through
    // a shared material.
    auto part = [&](const char* name, Transform* parent, Color color) {
        GameObject* go = GameObject::Create(name, &world);
        go->transform()->SetParent(parent, false);
        auto* r = go->AddComponent<MeshRenderer>();
        r->sharedMaterial = std::make_shared<Material>();
        r->sharedMaterial->color = color;
        return r;
    };
    const Color wood(0.6f, 0.4f, 0.2f, 1.0f), lens(0.2f, 0.8f, 1.0f, 1.0f), glow(1.0f, 0.8f, 0.2f, 1.0f);
    MeshRenderer* body = part("Body", gun->transform(), wood);
    GameObject* holder = GameObject::Create("Accessories", &world);
    // The holder and the glow shell both hang under the body, so the skin has to skip them even
    // though they are descendants of a part it does dress.
    holder->transform()->SetParent(body->transform(), false);
    MeshRenderer* scope = part("Scope", holder->transform(), lens);
    MeshRenderer* shell = part("FeverGlow", body->transform(), glow);
    // The preview component is added once the parts are in place, with the batch still open.
    auto* preview = gun->AddComponent<Tolvane::UI::ShopWeaponRotate>();
    world.EndBatch();

    const auto camo = Texture::Checker(4, 4, Color::white(), Color::black());
    preview->ChangeWeaponSprite(camo);
    EXPECT_EQ(body->sharedMaterial->mainTexture, camo);
    EXPECT_EQ(body->sharedMaterial->color, Color::white());
    EXPECT_EQ(scope->sharedMaterial->mainTexture, nullptr);
    EXPECT_EQ(scope->sharedMaterial->color, lens);
    EXPECT_EQ(shell->sharedMaterial->color, glow);

    // No texture stands for the classic look. The body was white a moment ago, so getting wood
    // back needs the original colour to have been kept from before the first skin.
    preview->ChangeWeaponSprite(nullptr);
    EXPECT_EQ(body->sharedMaterial->mainTexture, nullptr);
    EXPECT_EQ(body->sharedMaterial->color, wood);
}

TEST_F(Shop, SavedSelectionsThatNameNothingOwnedFallBackToTheDefault) {
    struct Case {
        int saved, ownedKey;  // ownedKey: the index whose "open" key is written, -1 none
        int weapon;
    };
    // A saved number n counts when it lies within 1 to 21 and the key of index n - 1 is open.
    // Saved 5 with key 4 gives 5, and 21 with key 20 is the upper end. Saved 30 is owned through
    // key 29 but lies above 21, so it gives 0 like the others.
    const Case cases[] = {{0, -1, 0}, {5, 4, 5}, {5, -1, 0}, {30, 29, 0}, {-2, -1, 0}, {21, 20, 21}};
    for (const Case& c : cases) {
        store->DeleteAll();
        store->SetInt(Keys::SelectedWeaponLevel, c.saved);
        if (c.ownedKey >= 0) store->SetInt(Keys::WeaponOpen(c.ownedKey), 1);
        EXPECT_EQ(Tolvane::Shop::SelectedWeapon(21), c.weapon) << "saved " << c.saved;
    }

    store->DeleteAll();
    Build();
    // The saved skin is a position in this list, so the order must follow the item indices 0, 1,
    // 2.
    std::vector<Ref<SkinButton>> list{classic, desert, arctic};
    struct SkinCase {
        int saved;
        bool ownDesert;
        int skin;
    };
    // Saved 1 gives desert only while it is owned. Numbers outside the three entries, 7 and -1,
    // give 0, the classic skin.
    const SkinCase skinCases[] = {{1, true, 1}, {1, false, 0}, {7, true, 0}, {-1, true, 0}, {0, false, 0}};
    for (const SkinCase& c : skinCases) {
        store->SetInt(Keys::SelectedSkin, c.saved);
        // The key is written in every row, as 0 too, so ownership from the row before does not
        // carry over.
        store->SetInt(Keys::ItemUnlock("Desert"), c.ownDesert ? 1 : 0);
        EXPECT_EQ(Tolvane::Shop::SelectedSkin(list), c.skin) << "saved " << c.saved;
    }

    // The gun's accessory: a number naming none, or the scope while it is not owned, shows
    // none (the shop has no button for accessory 1: nothing says it is not owned).
    struct AccCase {
        int saved;
        bool ownScope;
        int shown;  // index of the one accessory shown, -1 none
    };
    // Saved n shows accessory n - 1. Saved 2 shows index 1, saved 1 shows index 0 only with the
    // scope owned, and 6 would be index 5, past the five on the gun, so nothing shows.
    const AccCase accCases[] = {{0, true, -1}, {6, true, -1}, {2, false, 1}, {9, true, -1},
                                {-3, true, -1}, {1, false, -1}, {1, true, 0}};
    for (const AccCase& c : accCases) {
        store->SetInt(Keys::SelectedAcc, c.saved);
        store->SetInt(Keys::ItemUnlock("Scope"), c.ownScope ? 1 : 0);
        // Each row makes a new gun after its selection has been written, then runs a frame before
        // looking at what is shown.
        world.BeginBatch();
        GameObject* go = Node("Gun", nullptr);
        auto* item = go->AddComponent<AccessoriesItem>();
        item->_accessoery = Node("Holder", go->transform());
        for (int k = 0; k < 5; ++k) item->_accessoeryArray.emplace_back(Node("Acc", item->_accessoery->transform()));
        world.EndBatch();
        Frame();
        EXPECT_EQ(item->_accessoery->activeSelf(), c.shown >= 0) << "saved " << c.saved;
        // This checks each accessory's own flag, so all five must be off themselves when none is
        // shown, not merely hidden by their holder.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(item->_accessoeryArray[k]->activeSelf(), k == c.shown) << "saved " << c.saved;
        world.DestroyImmediate(go);
    }
}

// The pager of three pages of 1080 units, one dot per page, and an item button on page 0.
class Pager : public Shop {
protected:
    void BuildPager() {
        world.BeginBatch();
        GameObject* canvas = Node("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();  // 540 wide: one pixel is two canvas units
        GameObject* pagesGo = Node("Pages", canvas->transform());
        for (int p = 0; p < 3; ++p) {
            GameObject* page = Node(("Page" + std::to_string(p)).c_str(), pagesGo->transform());
            // The pages start at 0, 1080 and 1080. The last two share a place on purpose, so that
            // the pager has to move the third one itself.
            page->GetComponent<RectTransform>()->anchoredPosition.x = 1080.0f * std::min(p, 1);
        }
        pager = pagesGo->AddComponent<ShopPages>();
        for (int p = 0; p < 3; ++p) {
            GameObject* dot = Node("Dot", canvas->transform());
            dot->AddComponent<Image>();
            // Dots are added in page order, since a dot's position in the list is the page it
            // marks.
            pager->dots.emplace_back(dot);
        }
        left = Node("Left", canvas->transform())->AddComponent<Image>();
        right = Node("Right", canvas->transform())->AddComponent<Image>();
        pager->leftArrow = left->gameObject();
        pager->rightArrow = right->gameObject();
        world.EndBatch();
        Frame();
        Frame();
    }
    using PageSwipeResult = Tolvane::UI::PageSwipe::Result;
    // A press at x0 and a release at x1 (pixels) on an item button of the page.
    PageSwipeResult Swipe(float x0, float x1) {
        // No frame runs between press and release, so the result depends only on the two positions
        // and the active page. Moving left, x0 above x1, asks for the next page.
        button.swipe.Down({x0, 400});
        return button.swipe.Up({x1, 400}, true);
    }
    struct Holder {
        Tolvane::UI::PageSwipe swipe;
    } button;
    ShopPages* pager = nullptr;
    Image *left = nullptr, *right = nullptr;
};

TEST_F(Pager, SwipesChangePageFromOneHundredAndFiftyPixels) {
    BuildPager();
    ASSERT_EQ(ShopPages::Instance.get(), pager);
    EXPECT_FLOAT_EQ(pager->page2possX, 2160.0f) << "the third page is placed after the second";

    EXPECT_EQ(Swipe(400, 250), PageSwipeResult::Next);  // exactly 150 to the left
    Run(0.4f);
    EXPECT_EQ(pager->activePage, 1);
    EXPECT_FLOAT_EQ(ShopPages::LocalX(pager->gameObject()), -1080.0f);
    // The active page's dot grows to 1.4 and the one left behind returns to 1.0, both once the
    // slide has run.
    EXPECT_NEAR(pager->dots[1]->transform()->localScale().x, 1.4f, 1e-3);
    EXPECT_NEAR(pager->dots[0]->transform()->localScale().x, 1.0f, 1e-3);
    EXPECT_EQ(left->color, Color::white());
    // On the middle page both arrows are white, since there is a page on either side.
    EXPECT_EQ(right->color, Color::white());

    EXPECT_EQ(Swipe(400, 251), PageSwipeResult::SlideBack);  // 149
    EXPECT_EQ(pager->activePage, 1);
    EXPECT_EQ(Swipe(100, 400), PageSwipeResult::Previous);
    // The active page changes at the release itself; only the movement needs frames. That is why
    // the swipes below can follow each other without Run.
    EXPECT_EQ(pager->activePage, 0);
    EXPECT_EQ(Swipe(100, 400), PageSwipeResult::SlideBack) << "nothing before the first page";
    EXPECT_EQ(Swipe(400, 200), PageSwipeResult::Next);
    EXPECT_EQ(Swipe(400, 200), PageSwipeResult::Next);
    EXPECT_EQ(pager->activePage, 2);
    EXPECT_EQ(Swipe(400, 200), PageSwipeResult::SlideBack) << "nothing after the last page";
    Run(0.4f);
    EXPECT_EQ(right->color, pager->transparetWhite);
    EXPECT_EQ(Swipe(100, 400), PageSwipeResult::Previous);
    EXPECT_EQ(pager->activePage, 1);
}

TEST_F(Pager, ShortPressIsATapAndThePagesFollowTheFinger) {
    BuildPager();
    EXPECT_EQ(Swipe(300, 315), PageSwipeResult::Tap) << "15 pixels apart";
    EXPECT_EQ(pager->activePage, 0);
    // While the finger is down the pages move with it (pixels to canvas units).
    button.swipe.Down({300, 400});
    button.swipe.Drag({260, 400});
    // The finger moved 260 - 300 = -40 pixels, which is -80 canvas units at two units per pixel.
    EXPECT_FLOAT_EQ(ShopPages::LocalX(pager->gameObject()), -80.0f);
    button.swipe.Up({260, 400}, true);
    // Forty pixels are too few for a page change. The run covers 9 frames, 0.15 s, a little longer
    // than the slide back takes.
    Run(0.15f);
    EXPECT_FLOAT_EQ(ShopPages::LocalX(pager->gameObject()), 0.0f) << "a short drag slides back in 0.1 s";
}

}  // namespace
