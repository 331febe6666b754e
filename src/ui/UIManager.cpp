#include "ui/UIManager.h"

#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Manager {

REFLECT(UIManager, "UIManager") {
    r.field("scopeCanvas", &UIManager::scopeCanvas);
    r.field("noAdAvailableButton", &UIManager::noAdAvailableButton);
    r.field("scopeColors", &UIManager::scopeColors);
    r.field("colored", &UIManager::colored);
    r.field("_firstUI", &UIManager::_firstUI);
    r.field("_secondUI", &UIManager::_secondUI);
    r.field("_firstUIWinHolder", &UIManager::_firstUIWinHolder);
    r.field("_secondUIWinHolder", &UIManager::_secondUIWinHolder);
    r.field("_firstUILoseHolder", &UIManager::_firstUILoseHolder);
    r.field("_secondUILoseHolder", &UIManager::_secondUILoseHolder);
    r.field("_normalClaimButton", &UIManager::_normalClaimButton);
    r.field("_normalDynamicClaimButton", &UIManager::_normalDynamicClaimButton);
    r.field("_tapToPlayUI", &UIManager::_tapToPlayUI);
    r.field("_coinBarUI", &UIManager::_coinBarUI);
    r.field("_progressBar", &UIManager::_progressBar);
    r.field("_weaponBar", &UIManager::_weaponBar);
    r.field("_crosshairUI", &UIManager::_crosshairUI);
    r.field("_fearModeUI", &UIManager::_fearModeUI);
    r.field("_shopButonUI", &UIManager::_shopButonUI);
    r.field("_shopPanelUI", &UIManager::_shopPanelUI);
    r.field("_adBoostUI", &UIManager::_adBoostUI);
    r.field("_coinText", &UIManager::_coinText);
    r.field("_currentDayText", &UIManager::_currentDayText);
    r.field("_winUI", &UIManager::_winUI);
    r.field("_failUI", &UIManager::_failUI);
    r.method("OpenGameUI", &UIManager::OpenGameUI);
    r.method("OpenShopUI", &UIManager::OpenShopUI);
    r.method("StartButton", &UIManager::StartButton);
    r.method("RestartLevel", &UIManager::RestartLevel);
    r.method("closeShop", &UIManager::closeShop);
    r.method("shopExitButton", &UIManager::shopExitButton);
}

namespace {
void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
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
    Social& social = Social::Get();
    if (social.initialized()) social.ActivateApp();
    else social.Initialize([] { Social::Get().ActivateApp(); });
    // The level number must be valid before any first-frame step reads it (the soldier's
    // damage bonus on level 1 does): a new store holds 0 until now.
    if (Prefs().GetInt(Keys::Level) == 0) Prefs().SetInt(Keys::Level, 1);
}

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
    if (store.GetInt(Keys::FirsEntry) == 1 && Remote().GetInt(Tuning::ShopBooster, 0) == 1) {
        Invoke("OpenShopUI", 0.2f);
        store.SetInt(Keys::FirsEntry, 2);
    }
}

void UIManager::OpenGameUI() {
    Show(_tapToPlayUI, true);
    Show(_coinBarUI, true);
    Show(_progressBar, true);
    Show(_weaponBar, false);
    Show(_winUI, false);
    Show(_failUI, false);
    Show(_crosshairUI, false);
    Show(_shopButonUI, true);
    Show(_shopPanelUI, false);
    if (_currentDayText) _currentDayText->gameObject()->SetActive(false);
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
    if (_currentDayText) _currentDayText->gameObject()->SetActive(false);
    if (_adBoostUI && _adBoostUI->activeSelf()) _adBoostUI->SetActive(false);
}

void UIManager::StartButton() {
    Show(_tapToPlayUI, false);
    Show(_coinBarUI, true);
    Show(_progressBar, false);
    Show(_weaponBar, true);
    Show(_winUI, false);
    Show(_failUI, false);
    Show(_crosshairUI, true);
    Show(_shopButonUI, false);
    Show(_shopPanelUI, false);
    if (_currentDayText) _currentDayText->gameObject()->SetActive(true);
    if (_adBoostUI && _adBoostUI->activeSelf()) _adBoostUI->SetActive(false);
}

void UIManager::OpenWinUI() {
    if (resultShown_) return;
    resultShown_ = true;
    _status = true;
    Show(_weaponBar, false);
    Show(_crosshairUI, false);
    if (_currentDayText) _currentDayText->gameObject()->SetActive(false);
    if (_adBoostUI && _adBoostUI->activeSelf()) _adBoostUI->SetActive(false);
    Show(_firstUI, true);
    Show(_secondUI, false);
    Show(_firstUIWinHolder, true);
    Show(_normalClaimButton, false);
    Show(_normalDynamicClaimButton, false);
    if (player) player->gameOn = player->run = false;
    EmitLevelEnd("win");
}

void UIManager::OpenFailUI() {
    if (resultShown_) return;
    resultShown_ = true;
    _status = false;
    Show(_weaponBar, false);
    Show(_crosshairUI, false);
    if (_currentDayText) _currentDayText->gameObject()->SetActive(false);
    if (_adBoostUI && _adBoostUI->activeSelf()) _adBoostUI->SetActive(false);
    Show(_firstUI, true);
    Show(_secondUI, false);
    Show(_firstUILoseHolder, true);
    Show(_normalClaimButton, false);
    Show(_normalDynamicClaimButton, false);
    if (player) player->gameOn = player->run = false;
    EmitLevelEnd("fail");
}

void UIManager::OpenFearUI() { Show(_fearModeUI, true); }
void UIManager::CloseFearUI() { Show(_fearModeUI, false); }
void UIManager::scopeMode(bool fever) { Show(scopeCanvas, fever); }

void UIManager::AdjustCoinText() {
    if (_coinText) _coinText->text = std::to_string(Prefs().GetInt(Keys::Coin, 0));
}

void UIManager::RestartLevel() { SceneManager::LoadScene("Kontrol"); }

void UIManager::EmitLevelEnd(const char* result) {
    JsonValue o = JsonValue::Object();
    o.Set("event", JsonValue::String("level_end"));
    o.Set("level", JsonValue::Int(Prefs().GetInt(Keys::Level, 1)));
    o.Set("scene", JsonValue::String(world()->sceneName()));
    o.Set("result", JsonValue::String(result));
    o.Set("game_seconds", JsonValue::Number(std::round(Time::time * 1000.0) / 1000.0));
    if (player) {
        o.Set("weapon_tier", JsonValue::Int(player->WeaponLevel));
        o.Set("weapon_item", JsonValue::Int(player->WeaponItemLevel));
        o.Set("shots", JsonValue::Int(player->shotsFired));
        o.Set("levelUpCount", JsonValue::Int(player->levelUpCount));
        o.Set("levelDownCount", JsonValue::Int(player->levelDownCount));
        o.Set("z", JsonValue::Number(std::round(player->transform()->position().z * 100.0) / 100.0));
    }
    o.Set("kills", JsonValue::Int(manKilledForCoin + bossKilledForCoin));
    o.Set("coins", JsonValue::Int(Prefs().GetInt(Keys::Coin)));
    MachineOutput::Emit(o);
}

}  // namespace Tolvane::Manager
