/*
 * Drives the screens of a level by switching groups of objects on and off: menu, shop, run, and
 * the result panels. Awake settles the level number, then Start fills other empty store values and
 * opens the menu. The first win or fail closes the resultShown_ gate, updates the progress store,
 * starts the entrance of the first panel and works out the earnings; the claim button follows the
 * entrance. LevelEndPaid, quitting and destruction all lead to the same machine line, which goes
 * out at most once.
 */
#include "ui/UIManager.h"

#include <cmath>

#include "ads/AdManager.h"
#include "boot/Kontrol.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "final/FinalManager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/service_settings.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "shop/SkinButton.h"
#include "shop/WeaponChess.h"
#include "ui/FailUI.h"
#include "ui/WinUI.h"

using namespace eng;

namespace Tolvane::Manager {

REFLECT(UIManager, "UIManager") {
    REFLECT_FIELDS(scopeCanvas, noAdAvailableButton, scopeColors, colored, normalFail, _firstUI, _secondUI,
        _firstUIWinHolder, _secondUIWinHolder, _firstUILoseHolder, _secondUILoseHolder, _normalClaimButton,
        _normalDynamicClaimButton, _skinButtonArray, _tapToPlayUI, _coinBarUI, _progressBar, _weaponBar,
        _crosshairUI, _fearModeUI, _shopButonUI, _shopPanelUI, _adBoostUI, _levelBarFill, _levelBarSeperator,
        _currentLevelText, _nextLevelText, _collectCoinText, _coinText, _winUI, _failUI, _currentDayText,
        _failInGame, _failUIManager, failNormalCoin, failDynamicNormalCoin, failMultiCoin);
    REFLECT_METHODS(OpenGameUI, OpenShopUI, StartButton, OpenWinUI, OpenFailUI, OpenSecondUI, CloseSecondWinUI,
        OpenFearUI, CloseFearUI, AdjustCoinText, RestartLevel, RestartButton, closeShop, shopExitButton,
        showNoAdAvailableText);
}

namespace {

// Unset references are skipped, so the layouts below also work in a scene that lacks some panels.
void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
void HideIfShown(const Ref<GameObject>& o) {
    if (o && o->activeSelf()) o->SetActive(false);
}
void ShowDayText(const Ref<Text>& t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}
int Level() { return Prefs().GetInt(Keys::Level, 1); }

// The anchored position of a UI object, or its local position for other objects.
float LocalY(Transform* t) {
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt->anchoredPosition.y;
    return t->localPosition().y;
}
// Changes y alone and keeps the other coordinates. It must use the same space as LocalY, because
// the tweens read with one and write with the other.
void SetLocalY(Transform* t, float y) {
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
        rt->anchoredPosition.y = y;
        return;
    }
    Vector3 p = t->localPosition();
    p.y = y;
    t->SetLocalPosition(p);
}
void SetLocalXY(Transform* t, float x, float y) {
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) {
        rt->anchoredPosition = {x, y};
        return;
    }
    t->SetLocalPosition({x, y, 0});
}

// The height of the screen in the units the panel is laid out in.
float ScreenHeightFor(GameObject* panel) {
    // Canvas units come first because Entrance uses the height as an anchored offset. Screen
    // pixels serve when the panel has no rectangle or canvas.
    if (auto* rt = panel->GetComponent<RectTransform>())
        if (Canvas* c = rt->canvas()) return c->size().y;
    return static_cast<float>(Screen::height);
}

}  // namespace

void UIManager::Awake() {
    Instance = this;
    Show(noAdAvailableButton, false);
    player = world()->FindObjectOfType<Player::PlayerController>(true);
    if (scopeCanvas) {
        if (auto* img = scopeCanvas->GetComponent<Image>(); img && !scopeColors.empty()) img->color = scopeColors[0];
        scopeCanvas->SetActive(false);
    }
    Time::targetFrameRate = 60;
    ActivateSocial();
    sceneName_ = world()->sceneName();
    // The level number must be valid before any first-frame step reads it (the soldier's
    // damage bonus on level 1 does): a new store holds 0 until now.
    if (Prefs().GetInt(Keys::Level) == 0) Prefs().SetInt(Keys::Level, 1);
}

// Runs from Awake and again on each return from pause. If the service is not initialised yet,
// activation waits for the completion callback.
void UIManager::ActivateSocial() {
    Social& social = Social::Get();
    if (social.initialized()) social.ActivateApp();
    else social.Initialize([] { Social::Get().ActivateApp(); });
}

void UIManager::OnApplicationPause(bool paused) {
    if (!paused) ActivateSocial();
}

// Zero counts as not yet saved: the fire-power price, level and coins each get a starting value
// here. The price has to be there before Earnings takes a fifth of it as the cap, and the coins
// before AdjustCoinText shows them.
void UIManager::Start() {
    ProgressStore& store = Prefs();
    if (store.GetInt(Keys::DamagePrice) == 0)
        store.SetInt(Keys::DamagePrice, Remote().GetInt(Tuning::StartPriceFireDamage, 400));
    Log::Write("DamageCount_" + std::to_string(store.GetInt(Keys::DamageCount)));
    _nextWeapon = store.GetInt(Keys::NextWeapon);
    currentWeaponCollectLevel = store.GetInt(Keys::WeaponCollectLevel);
    OpenGameUI();
    if (store.GetInt(Keys::Level) == 0) store.SetInt(Keys::Level, 1);
    if (_currentDayText) _currentDayText->text = "Day " + std::to_string(store.GetInt(Keys::Level));
    if (store.GetInt(Keys::Coin) == 0) store.SetInt(Keys::Coin, Keys::kStartCoins);
    AdjustCoinText();
    // Moving the marker from 1 to 2 keeps the shop from opening by itself again on later levels.
    // The method is given as text, so renaming it means changing this string too.
    if (store.GetInt(Keys::FirsEntry) == 1 && Remote().GetInt(Tuning::ShopBooster, 0) == 1) {
        Invoke("OpenShopUI", 0.2f);
        store.SetInt(Keys::FirsEntry, 2);
    }
}

// ---- layouts ----

void UIManager::OpenGameUI() {
    // Each layout sets the whole group of panels, not just the differences, so it does not depend
    // on which layout came before. This one leaves _adBoostUI as it is, while the shop and the run
    // hide it.
    Sound::Music(Sounds::MusicMenu);
    Show(_tapToPlayUI, true);
    Show(_coinBarUI, true);
    Show(_progressBar, true);
    Show(_weaponBar, false);
    Show(_winUI, false);
    Show(_failUI, false);
    Show(_crosshairUI, false);
    Show(_shopButonUI, true);
    Show(_shopPanelUI, false);
    ShowDayText(_currentDayText, false);
}

void UIManager::OpenShopUI() {
    Show(_tapToPlayUI, false);
    Show(_coinBarUI, true);
    Show(_progressBar, false);
    Show(_weaponBar, false);
    Show(_winUI, false);
    Show(_failUI, false);
    Show(_crosshairUI, false);
    Show(_shopButonUI, false);
    Show(_shopPanelUI, true);
    ShowDayText(_currentDayText, false);
    HideIfShown(_adBoostUI);
}

// Only this layout turns on the weapon bar, the crosshair and the day label; both result screens
// turn them off again.
void UIManager::StartButton() {
    Sound::Music(Sounds::MusicRun);
    Show(_tapToPlayUI, false);
    Show(_coinBarUI, true);
    Show(_progressBar, false);
    Show(_weaponBar, true);
    Show(_winUI, false);
    Show(_failUI, false);
    Show(_crosshairUI, true);
    Show(_shopButonUI, false);
    Show(_shopPanelUI, false);
    ShowDayText(_currentDayText, true);
    HideIfShown(_adBoostUI);
}

void UIManager::OpenFearUI() { Show(_fearModeUI, true); }
void UIManager::CloseFearUI() { Show(_fearModeUI, false); }
void UIManager::scopeMode(bool fever) { Show(scopeCanvas, fever); }

void UIManager::AdjustCoinText() {
    if (_coinText) _coinText->text = std::to_string(Prefs().GetInt(Keys::Coin, 0));
}

// ---- result screens ----

void UIManager::LevelEndInterstitial(const char* event) {
    // Tests the level stored at the moment of the call, so OpenWinUI has to call this before
    // raising the level. With the default setting of 2, level 1 passes no test, while level 2 and
    // later ones pass one. The event is sent even without an ad manager.
    const int L = Level();
    const int S = Remote().GetInt(Tuning::InterBaslamaLevel, 2);
    AdManager* ads = AdManager::Instance.get();
    // Three independent tests; at most one holds for a given level.
    const bool conditions[] = {L == 1 && S == 1, L == 2 && S == 2, L > 2};
    for (bool holds : conditions) {
        if (!holds) continue;
        AnalyticsService().Event(event, L);
        if (ads) ads->CallInterstital(InterstitialPlacement::Plain);
    }
}

void UIManager::OpenWinUI() {
    // One result per level: a second win (or a win after a fail) would advance the level twice.
    if (resultShown_) return;
    resultShown_ = true;
    Sound::Music("");
    Sound::Play(Sounds::WinFanfare);
    ProgressStore& store = Prefs();
    // Both values are kept for the machine line: the stored level is about to change, and the
    // payment is later measured against this coin balance.
    playedLevel_ = Level();
    coinsAtResult_ = store.GetInt(Keys::Coin);
    if (player) player->gameOn = player->run = false;

    UI::WinUI* win = UI::WinUI::Instance.get();
    if (win) win->startAnim = true;
    store.SetInt(Keys::Rate, 0);
    store.SetInt(Keys::Damage, 0);
    store.SetInt(Keys::FailCount, 0);
    store.SetInt(Keys::WeaponRewardWatched, 0);
    if (Remote().GetBool(Tuning::ReklamWinUiOnce, true)) LevelEndInterstitial("winden_nce_inter");

    // The milestones are levels 10, 20, 30, 40 and 50, looked up as "level10" and so on. They
    // refer to the level just won, so it is read before the raise below.
    const int played = Level();
    if (played % 10 == 0 && played >= 10 && played <= 50) {
        const auto& tokens = CurrentServiceSettings().attributionEvents;
        if (auto it = tokens.find("level" + std::to_string(played)); it != tokens.end())
            AttributionService().TrackEvent(it->second);
        else
            Log::Write("no attribution token for level " + std::to_string(played));
    }
    AnalyticsService().LevelCompleted(played);

    // From here on Level() is the next level. The tests below and Earnings(true) count on that, so
    // the raise cannot move behind them.
    store.SetInt(Keys::Level, Level() + 1);
    const int L = store.GetInt(Keys::Level);
    store.SetInt(Keys::DamageForLevel, store.GetInt(Keys::DamageForLevel) + 1);
    store.SetFloat(Keys::RateForLevel, store.GetFloat(Keys::RateForLevel) + 0.12f);
    // The level was at least 1 before the raise, so this holds only after a win on level 1.
    if (L <= 2) {
        store.SetInt(Keys::DamageCount, store.GetInt(Keys::DamageCount) + 1);
        store.SetFloat(Keys::FireRate, store.GetFloat(Keys::FireRate) + 0.1f);
    }
    store.SetInt(Keys::WeaponCollectLevel, store.GetInt(Keys::WeaponCollectLevel) + 1);
    // Every third win brings the next weapon: a counter of 2 becomes 3, NextWeapon goes up by one
    // and the counter returns to 0. Once NextWeapon is 18 it stops, and the counter simply keeps
    // growing.
    if (store.GetInt(Keys::NextWeapon) <= 17 && store.GetInt(Keys::WeaponCollectLevel) >= 3) {
        store.SetInt(Keys::NextWeapon, store.GetInt(Keys::NextWeapon) + 1);
        store.SetInt(Keys::WeaponCollectLevel, 0);
    }
    store.SetInt(Keys::FinalEnemyCount, store.GetInt(Keys::FinalEnemyCount) + 1);
    store.SetInt(Keys::SceneIndex, store.GetInt(Keys::SceneIndex) + 1);
    // The level is already raised, so the first win that counts here is the one on level 2.
    if (Level() >= 3) store.SetFloat(Keys::Multi, store.GetFloat(Keys::Multi) + 0.3f);

    _status = true;
    Show(_weaponBar, false);
    ShowDayText(_currentDayText, false);
    Show(_firstUI, true);
    Show(_secondUI, false);
    Show(_firstUIWinHolder, true);
    if (Remote().GetBool(Tuning::DynamicClaim, false) && win) win->StartArrow();
    Show(_normalClaimButton, false);
    Show(_normalDynamicClaimButton, false);
    Show(_crosshairUI, false);
    HideIfShown(_adBoostUI);

    if (_firstUI) {
        // Runs once the panel has its full scale, so the coin bar does not join it while it is
        // still growing from zero. Earnings(true) below has finished long before, so the amount is
        // set when the chest card fills.
        Entrance(_firstUI.get(), [this] {
            if (_coinBarUI && _firstUI) _coinBarUI->transform()->SetParent(_firstUI->transform(), true);
            StartRoutine(NormalClaimButtonDelay());
            // The chest card fills once the panel is in.
            if (UI::WinUI* w = UI::WinUI::Instance.get()) w->IncreaseWinUI();
        });
    }
    Earnings(true);
    store.Checkpoint();  // the win's bookkeeping is saved; keep a good copy of it
}

void UIManager::OpenFailUI() {
    if (resultShown_) return;
    resultShown_ = true;
    Sound::Music("");
    Sound::Play(Sounds::FailSting);
    ProgressStore& store = Prefs();
    playedLevel_ = Level();
    coinsAtResult_ = store.GetInt(Keys::Coin);
    if (player) player->gameOn = player->run = false;

    // A fail leaves the level alone. The fail count grows with each one until a win sets it back
    // to 0.
    store.SetInt(Keys::FailCount, store.GetInt(Keys::FailCount) + 1);
    if (Remote().GetBool(Tuning::ReklamWinUiOnce, true)) LevelEndInterstitial("fail_buton_nce_inter");

    _status = false;
    Show(_weaponBar, false);
    ShowDayText(_currentDayText, false);
    Show(_firstUI, true);
    Show(_secondUI, false);
    Show(_firstUILoseHolder, true);
    Show(_normalClaimButton, false);
    Show(_normalDynamicClaimButton, false);
    Show(_crosshairUI, false);
    HideIfShown(_adBoostUI);

    if (_firstUI) Entrance(_firstUI.get(), [this] { StartRoutine(NormalClaimButtonDelay()); });
    AnalyticsService().LevelFailed(Level());
    if (Remote().GetBool(Tuning::DynamicClaim, false))
        if (UI::WinUI* win = UI::WinUI::Instance.get()) win->StartArrow();
    Earnings(false);
    store.Checkpoint();
}

// Works out the coins of the run from the kills, then adjusts them by bonus, cap, minimum and
// top-ups, in that order. After a win L is already the next level, after a fail it is the played
// one, so winning level 5 pays with the factor of level 6. The result goes to AddMoney in the
// store, the win screen and the fail labels; the coin balance itself is not changed here.
void UIManager::Earnings(bool win) {
    ProgressStore& store = Prefs();
    const RemoteSettings& remote = Remote();
    const int L = store.GetInt(Keys::Level, 1);

    const float A = remote.GetFloat(Tuning::ParaArtis, 2.0f);
    float F;
    if (L < 6) F = 2.0f;
    else if (L <= 9) F = A + 2.0f;
    else if (L <= 14) F = 2.0f * A + 2.0f;
    else if (L <= 19) F = 3.0f * A + 2.0f;
    else F = 4.0f * A + 2.0f;

    const float Mm = remote.GetFloat(Tuning::ManMultiplier, 1.0f);
    const float Mc = remote.GetFloat(Tuning::VarilMultiplier, 5.0f);
    const int Mb = remote.GetInt(Tuning::BossMultiplier, 5);
    // Only the track enemies are scaled by F, and the fraction of the sum is cut off. With the
    // default settings and L at 5, 20 enemies, 3 barrels and 1 final enemy give 40 + 15 + 5 = 60.
    int E = static_cast<int>(F * (Mm * static_cast<float>(manKilledForCoin)) +
                             Mc * static_cast<float>(varilKilledForCoin) +
                             static_cast<float>(bossKilledForCoin * Mb));

    // The level just played is a multiple of four: barrels pay again.
    const bool multipleOfFour = win ? (L - 1) % 4 == 0 : L % 4 == 0;
    // In the same example, a win on level 4 adds another 15 for the barrels, which makes 75. With
    // 100 coins and a price of 400 the sum of 175 falls short, so E becomes (400 - 100 + 50) / 5 =
    // 70.
    if (multipleOfFour) {
        const float B = remote.GetFloat(Tuning::BonusVarilMultiplier, 1.0f);
        E += static_cast<int>(Mc * static_cast<float>(varilKilledForCoin) * B);
        if (win && E + store.GetInt(Keys::Coin) < store.GetInt(Keys::DamagePrice))
            E = (store.GetInt(Keys::DamagePrice) - store.GetInt(Keys::Coin) + 50) / 5;
    }

    // The cap is a fifth of the price, 80 at a price of 400. The steps further down can still lift
    // E above it.
    if (E > store.GetInt(Keys::DamagePrice) / 5) E = store.GetInt(Keys::DamagePrice) / 5;

    UI::WinUI* winUI = UI::WinUI::Instance.get();
    if (AdManager* ads = AdManager::Instance.get()) ads->multipleGold = 5;
    if (win && winUI) winUI->_addMoney = E;
    store.SetInt(Keys::AddMoney, E);
    // The minimum comes after the cap and wins over it: a price of 40 caps E at 8, and this makes
    // it 10.
    if (store.GetInt(Keys::AddMoney) <= 9) {
        store.SetInt(Keys::AddMoney, 10);
        E = 10;
    }

    // Until the first rewarded claim was watched, five times the earnings reach the next
    // fire-power price.
    if (store.GetInt(Keys::FirstMoneyRewardedWatched) == 0) {
        if (store.GetInt(Keys::DamagePrice) == 0)
            store.SetInt(Keys::DamagePrice, remote.GetInt(Tuning::StartPriceFireDamage, 400));
        // Adding K before the integer division keeps five times E from ending below the missing
        // amount. With 20 coins and a price of 400, a win gives (380 + 50) / 5 = 86 and a fail
        // (380 + 5) / 5 = 77; even the smaller one reaches 20 + 385 = 405.
        const int K = win ? 50 : 5;
        if (store.GetInt(Keys::Coin) + 5 * E < store.GetInt(Keys::DamagePrice))
            E = (store.GetInt(Keys::DamagePrice) - store.GetInt(Keys::Coin) + K) / 5;
    }
    // Since L is the next level after a win, this covers wins on levels 1 to 4. For fails it
    // covers the levels below the remote limit, 7 by default.
    const bool early = win ? L <= 5 : L < remote.GetInt(Tuning::HangiLevelaKadarBesteBiri, 7);
    if (early && store.GetInt(Keys::Coin) + 5 * E < store.GetInt(Keys::DamagePrice))
        E = (store.GetInt(Keys::DamagePrice) - store.GetInt(Keys::Coin) + 5) / 5;

    if (winUI) winUI->_addMoney = E;
    store.SetInt(Keys::AddMoney, E);
    if (failNormalCoin) failNormalCoin->text = std::to_string(E);
    if (failDynamicNormalCoin) failDynamicNormalCoin->text = std::to_string(E);
    if (failMultiCoin) failMultiCoin->text = std::to_string(5 * E);
}

// The laid-out y and scale are the tween targets, so they must be read before the panel is moved
// down by a screen height and shrunk to zero. Call this on a panel at rest, or half-way values
// would be taken as its layout. The move takes 0.6 seconds and the scale 0.8, so done hangs on the
// one that ends last; it may be empty.
void UIManager::Entrance(GameObject* panel, std::function<void()> done) {
    Transform* t = panel->transform();
    const float laidY = LocalY(t);
    const Vector3 laidScale = t->localScale();
    SetLocalY(t, -ScreenHeightFor(panel));
    Tweens::To(t, [t] { return LocalY(t); }, [t](float y) { SetLocalY(t, y); }, laidY, 0.6f).SetEase(Ease::InOutBack);
    t->SetLocalScale(Vector3(0, 0, 0));
    Tween scale = Tweens::Scale(t, laidScale, 0.8f).SetEase(Ease::InOutBack);
    if (done) scale.OnComplete(std::move(done));
}

// The button is set to 0.3 of its size during the wait, then shown and grown to full size. It is
// tested again after the two seconds because the object may be gone by then.
Routine UIManager::NormalClaimButtonDelay() {
    co_await WaitForSeconds(0.0f);
    Ref<GameObject> button =
        Remote().GetBool(Tuning::DynamicClaim, false) ? _normalDynamicClaimButton : _normalClaimButton;
    if (!button) co_return;
    button->transform()->SetLocalScale(Vector3(0.3f, 0.3f, 0.3f));
    co_await WaitForSeconds(2.0f);
    if (!button) co_return;
    button->SetActive(true);
    Tweens::Scale(button->transform(), 1.0f, 0.25f);
}

// The coin bar usually sits under the first panel, which is hidden here, so it has to change
// parents to stay visible. It moves before Entrance and therefore comes in with the second panel.
// _status, set by the win or fail screen, picks the half to show.
void UIManager::OpenSecondUI() {
    Sound::Music(Sounds::MusicMenu);
    Show(_firstUI, false);
    Show(_secondUI, true);
    if (_coinBarUI && _secondUI) _coinBarUI->transform()->SetParent(_secondUI->transform(), true);
    Show(_secondUIWinHolder, _status);
    Show(_secondUILoseHolder, !_status);
    if (_secondUI) Entrance(_secondUI.get(), nullptr);
}

void UIManager::CloseSecondWinUI() {
    Show(_firstUI, false);
    Show(_secondUI, false);
    Show(_coinBarUI, false);
}

// The ads layer starts this on its own object, which outlives the level: every step checks
// that the notice still exists.
Routine UIManager::showNoAdAvailableText() {
    // The steps after each wait use this local reference and no member, because the manager may be
    // gone while the routine goes on. The rise of 0.3 seconds and the growth of 0.5 both fit into
    // the wait of 0.6, so the shrinking starts from a settled notice.
    Ref<GameObject> notice = noAdAvailableButton;
    co_await WaitForSeconds(0.0f);
    if (!notice) co_return;
    Transform* t = notice->transform();
    notice->SetActive(true);
    Log::Write("NoAdAvailable");
    t->SetLocalScale(Vector3(0.7f, 0.7f, 0.7f));
    Tweens::Scale(t, 1.0f, 0.5f);
    SetLocalXY(t, 0.0f, -300.0f);
    Tweens::To(t, [t] { return LocalY(t); }, [t](float y) { SetLocalY(t, y); }, 0.0f, 0.3f);
    co_await WaitForSeconds(0.6f);
    if (!notice) co_return;
    Tweens::Scale(notice->transform(), 0.0f, 0.2f);
    co_await WaitForSeconds(0.2f);
    if (!notice) co_return;
    notice->SetActive(false);
}

// The remote switch chooses between two moments for the ad: when the result opens, which is the
// default, or here. After a win the stored level is already the next one, and that is the level
// tested here.
void UIManager::RestartButton() {
    if (!Remote().GetBool(Tuning::ReklamWinUiOnce, true)) LevelEndInterstitial("fail_buton_sonra_inter");
    SceneManager::LoadScene(kBootScene);
}

void UIManager::RestartLevel() { SceneManager::LoadScene(kBootScene); }

// ---- machine output ----

void UIManager::LevelEndPaid() {
    // Calls are dropped before a result, while a line is pending and after it was sent. Waiting
    // for the end of the frame lets coin changes made later in the same frame still count.
    if (!resultShown_ || levelEndSent_ || levelEndPending_) return;
    levelEndPending_ = true;
    StartRoutine(EmitLevelEndAtFrameEnd());
}

Routine UIManager::EmitLevelEndAtFrameEnd() {
    co_await EndOfFrame();
    EmitLevelEnd();
}

// Covers a game closed on the result screen before the payment was reported. If OnDestroy follows,
// the flag in EmitLevelEnd stops a second line.
void UIManager::OnApplicationQuit() {
    if (resultShown_) EmitLevelEnd();
}

void UIManager::OnDestroy() {
    if (!resultShown_) return;
    EmitLevelEnd();
    // Leaving a finished level: whatever its result screens saved since is kept too.
    Prefs().Checkpoint();
}

void UIManager::EmitLevelEnd() {
    if (levelEndSent_) return;
    levelEndSent_ = true;
    ++levelEndCount_;
    const ProgressStore& store = Prefs();
    const int coins = store.GetInt(Keys::Coin);
    // Written field by field into a kept line: the result screen allocates nothing for it.
    MachineLine& o = MachineLine::Begin("level_end");
    // The level is the remembered one, as the store holds the next level after a win. The paid
    // amount is the change in balance since the result opened: 120 coins then and 470 now give
    // 350.
    o.Int("level", playedLevel_)
        .String("scene", sceneName_)
        .String("result", _status ? "win" : "fail")
        .Int("AddMoney", store.GetInt(Keys::AddMoney))
        .Int("paid", coins - coinsAtResult_)
        .Int("coins", coins)
        .Number("game_seconds", std::round(Time::time * 1000.0) / 1000.0);
    // Without a player these fields are left out of the line altogether. Position and fever time
    // are rounded to two decimals.
    if (player) {
        o.Int("weapon_tier", player->WeaponLevel)
            .Int("weapon_item", player->WeaponItemLevel)
            .Int("shots", player->shotsFired)
            .Int("levelUpCount", player->levelUpCount)
            .Int("levelDownCount", player->levelDownCount)
            .Number("z", std::round(player->transform()->position().z * 100.0) / 100.0)
            .Bool("fever", player->feverRuns > 0)
            .Number("fever_seconds", std::round(player->feverSeconds * 100.0) / 100.0)
            .Bool("safe_opened", player->safeOpened)
            .String("turn", player->turnSide > 0 ? "right" : player->turnSide < 0 ? "left" : "none")
            .Int("knife_kills", player->knifeKills);
    }
    o.Int("kills", manKilledForCoin + bossKilledForCoin)
        .String("final", Final::FinalManager::StageKind(*world()))
        .Int("dummies_killed", Final::FinalManager::DummiesDown(*world()))
        .Int("final_enemies_killed", bossKilledForCoin)
        .Int("doors_passed", doorsPassed)
        .Int("cylinders_burst", varilKilledForCoin)
        .Int("barrels", varilKilledForCoin);
    o.Object("kills_by_kind");
    // Names and counters are matched by index, so kKillKindNames needs an entry for each slot of
    // killsByKind, in the same order.
    for (size_t k = 0; k < killsByKind.size(); ++k) o.Int(Enemy::kKillKindNames[k], killsByKind[k]);
    o.End();
    o.Int("walls_destroyed", wallsBroken).Int("barrels_destroyed", barrelsBlown);
    const auto* chest = world()->FindObjectOfType<Weapon::WeaponChess>();  // the one on the track in chest mode
    o.Int("chest_hits", chest ? chest->_hitCount : 0).Bool("chest_opened", chest && chest->opened());
    // The earnings are paid: the good copy of the store holds them before the line goes out.
    Prefs().Checkpoint();
    o.Emit();
}

}  // namespace Tolvane::Manager
