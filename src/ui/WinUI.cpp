/*
 * Runs the claim buttons of the win screen, the chest card and the new-weapon reward screen. Start
 * draws the chest from the saved count before the level is won, and IncreaseWinUI later animates
 * it by one third. A plain claim adds _addMoney to the saved balance through Pay, while a
 * multiplied claim sets a multiplier on the AdManager and asks it for a rewarded video. After a
 * claim, the code goes on to an interstitial, the leaderboard or the boot scene, depending on
 * remote settings, the level and whether a weapon is due. The flags clicked, clickedNormal,
 * _weaponFull and _openWeapon carry that state between the buttons, and RewardedWin clears the
 * first three for the reward screen.
 */
#include "ui/WinUI.h"

#include "ads/AdManager.h"
#include "boot/Kontrol.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shop/CoinExplotion.h"
#include "ui/LeaderBoard.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Manager::UIManager;

namespace Tolvane::UI {

REFLECT(WinUI, "WinUI") {
    REFLECT_FIELDS(_collectSprites, _weaponImage, _weaponBlackImage, _starImage, _starBlackImage, _bgImage,
        _bgBlackImage, _normalButton, _successWeapon, _normalWinButton, _rewardWinButton, _normalWinGiftAmoutText,
        _rewardWinGiftAmoutText, _normalCoinArray, _multipleCoin, _addMoney, _complateWeapon, _delayOpenText,
        _RemoteOpen, _RemoteFalse, _backGround, _backGroundColor, _weaponBGSprites, _weaponFull, _sunRotate, winBg,
        guns3D, _coinBarText, clicked, clickedNormal, _openWeapon, multipleGold, clickCountonFullWeapon, arrow,
        prefMoneyArttirdi, _newGunOpened, startAnim, _normalMoneyTranform, _multiMoneyTranform, startLevel,
        _dynamicClaim, _arrowStart, _arrow, _dynamicText, _normalModeClaim, _dynamicModeClaim, _firstClaimClickBool,
        _firstClaimSeenBool, _arrowLeft, delayTime);
    REFLECT_METHODS(StartArrow, RewardedWin, NextLevel, ClickMultipleGold, ClickNormalGold, NewMultipleClick,
        NewNormalClick, ContinueButtonClick, ClickWeaponReward, IncreaseWinUI, AdjustWeaponImage, DelayRewarded,
        NormalWin, CollectWeapon, CallInter, LeaderBoardOpen, RewardedUIAdjust, OpenWinUIDelay);
}

namespace {

constexpr const char* kInterAfterButton = "win_butondan_sonra_interstital";

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// Switches the whole object that carries the component, children included, not just the component.
template <class T>
void ShowObjectOf(const Ref<T>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
// Reads the saved level afresh on each call, so after a win it gives the next level, while
// startLevel keeps the one played.
int Level() { return Prefs().GetInt(Keys::Level, 1); }
void Interstitial(InterstitialPlacement code) {
    if (AdManager* ads = AdManager::Instance.get()) ads->CallInterstital(code);
}
void Rewarded(RewardedPlacement code) {
    if (AdManager* ads = AdManager::Instance.get()) ads->CallRewarded(code);
}
void SetAdMultiplier(int m) {
    if (AdManager* ads = AdManager::Instance.get()) ads->multipleGold = m;
}

}  // namespace

// The zones mirror each other around the middle: 2, 3, 5, 3, 2. A border belongs to the zone on
// its right, so -285 gives 3 and 285 gives 2, and both ends at -350 and 350 still count as 2.
int WinUI::ArrowZoneMultiplier(float x) {
    if (x < -350.0f || x > 350.0f) return 0;
    if (x < -285.0f) return 2;
    if (x < -96.0f) return 3;
    if (x < 96.0f) return 5;
    if (x < 285.0f) return 3;
    return 2;
}

void WinUI::Awake() { Instance = this; }

void WinUI::Start() {
    // Must be read before the win advances the saved level; ContinueButtonClick depends on the
    // played level.
    startLevel = Level();
    ChestDisplay();
    // The chest card shows the weapon it is filling towards.
    AdjustWeaponImage();
    clickCountonFullWeapon = 0;
    // These items stay hidden until OpenWinUIDelay brings them in.
    for (const auto& o : _delayOpenText) Show(o, false);
    _dynamicClaim = Remote().GetBool(Tuning::DynamicClaim, false);
    Show(_dynamicModeClaim, _dynamicClaim);
    Show(_normalModeClaim, !_dynamicClaim);
}

void WinUI::ChestDisplay() {
    // The count as stored when the level started (the win adds to it later).
    const int W = Prefs().GetInt(Keys::WeaponCollectLevel);
    const bool withAd = Remote().GetBool(Tuning::SilahAlReklamla, true);
    if (withAd) Log::Write("reklamli silah acmada");
    Show(_RemoteOpen, withAd);
    Show(_RemoteFalse, !withAd);
    auto fill = [this](float f) {
        if (_weaponImage) _weaponImage->SetFillAmount(f);
    };
    auto normalText = [this](const char* s) {
        if (_normalWinGiftAmoutText) _normalWinGiftAmoutText->text = s;
    };
    // Each stored win is worth a third of the chest. With two stored, the next win completes it,
    // so _weaponFull is already set here and the claim buttons can take the new-weapon path.
    switch (W) {
        case 0:
            normalText("%0");
            fill(0.0f);
            NormalWin();
            if (withAd) Log::Write("0 yapti");
            break;
        case 1:
            normalText("%33");
            fill(0.33f);
            NormalWin();
            if (withAd) Log::Write("33 yapti");
            break;
        case 2:
            normalText("%66");
            fill(0.66f);
            NormalWin();
            _weaponFull = true;
            if (withAd) {
                // Written once: a value that is already non-zero is left alone.
                if (Prefs().GetInt(Keys::FirsEntry) == 0) Prefs().SetInt(Keys::FirsEntry, 1);
                Log::Write("66 yapti");
            }
            break;
        default:
            if (_rewardWinGiftAmoutText) _rewardWinGiftAmoutText->text = "%100";
            fill(1.0f);
            NormalWin();
            _weaponFull = true;
            break;
    }
    if (!withAd || W > 2) Log::Write("100 yapti");
}

// Prefers the anchored position and falls back to the local one. SetArrowX makes the same choice,
// so the tween and the zone check work in the same coordinate.
float WinUI::ArrowX() const {
    if (!_arrow) return 0.0f;
    if (auto* rt = _arrow->gameObject()->GetComponent<RectTransform>()) return rt->anchoredPosition.x;
    return _arrow->localPosition().x;
}

void WinUI::SetArrowX(float x) {
    if (!_arrow) return;
    if (auto* rt = _arrow->gameObject()->GetComponent<RectTransform>()) {
        rt->anchoredPosition.x = x;
        return;
    }
    Vector3 p = _arrow->localPosition();
    p.x = x;
    _arrow->SetLocalPosition(p);
}

void WinUI::Update() {
    if (!_dynamicClaim || !_arrowStart) return;
    // The arrow also runs over the fail screen, but its zones price wins only: a lost level's
    // video claim pays the five times its button promises (FailUI sets that multiplier).
    if (const Manager::UIManager* ui = Manager::UIManager::Instance.get(); ui && ui->resultShown() && !ui->_status)
        return;
    const int m = ArrowZoneMultiplier(ArrowX());
    // Outside the bar the last multiplier and amount stay in force.
    if (m == 0) return;
    SetAdMultiplier(m);
    multipleGold = m;
    // With earnings of 120, an arrow at x = 0 offers 600 and one at x = 300 offers 240.
    const int amount = _addMoney * m;
    if (_dynamicText && amount != shownDynamicAmount_) {
        shownDynamicAmount_ = amount;
        _dynamicText->text = std::to_string(amount);
    }
}

void WinUI::StartArrow() {
    _arrowStart = true;
    if (!_arrow) return;
    Transform* t = _arrow.get();
    // Out to the right end first, then end to end until the claim stops it.
    Tweens::To(t, [this] { return ArrowX(); }, [this](float x) { SetArrowX(x); }, 350.0f, 0.4f)
        .SetEase(Ease::Linear)
        .OnComplete([this, t] {
            // One sweep over the 700 units takes 0.75 seconds; -1 repeats it without end, turning
            // round at each end.
            Tweens::To(t, [this] { return ArrowX(); }, [this](float x) { SetArrowX(x); }, -350.0f, 0.75f)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo);
        });
}

// ---- paying and the steps after the buttons ----

void WinUI::Pay() {
    // The plain earnings go into the balance once per screen, whichever button asks. RewardedWin
    // does not clear this flag, so a later claim on the reward screen adds nothing here.
    if (prefMoneyArttirdi) return;
    prefMoneyArttirdi = true;
    Prefs().SetInt(Keys::Coin, Prefs().GetInt(Keys::Coin) + _addMoney);
    // Reported after the balance is written, because the level_end line carries the balance after
    // payment.
    if (UIManager* ui = UIManager::Instance.get()) ui->LevelEndPaid();
}

void WinUI::Burst(Transform* from) {
    CoinExplotion* burst = CoinExplotion::Instance.get();
    if (!burst) return;
    if (from) burst->AddMoneyExplotion(from);
    else burst->AddMoneyExplotion();
}

void WinUI::OpenLeaderBoardNow() {
    if (LeaderBoard* board = LeaderBoard::Instance.get()) board->LeaderBoardOn();
}

void WinUI::ClickMultipleGold() {
    Log::Write("Butona tikladi");
    if (clicked) return;
    Log::Write("Butona tikladi true");
    if (_weaponFull) {
        _openWeapon += 1;
        AnalyticsService().Event("lvl_end_multi_rw", Level());
        // The multiplier has to be in place before the video is requested. This button uses a
        // fixed five, unlike the arrow layout.
        SetAdMultiplier(5);
        startAnim = false;
        Rewarded(RewardedPlacement::WinMultipleNewWeapon);
    } else {
        AnalyticsService().Event("lvl_end_multi_rw", Level());
        SetAdMultiplier(5);
        Rewarded(RewardedPlacement::WinMultiple);
    }
}

void WinUI::NewMultipleClick() {
    if (clicked) return;
    // Set before the video is requested, so a second press cannot request another one.
    clicked = true;
    if (_dynamicClaim && _arrow) Tweens::Kill(_arrow->gameObject());
    AnalyticsService().Event("lvl_end_multi_rw", startLevel);
    SetAdMultiplier(5);  // the zone under the stopped arrow replaces it on the next frame
    Rewarded(RewardedPlacement::WinMultiple);
}

void WinUI::NewNormalClick() {
    if (clickedNormal) return;
    // Pays and starts the coin burst but opens no interstitial or leaderboard; ContinueButtonClick
    // has those steps.
    Burst(_normalMoneyTranform.get());
    Pay();
    clickedNormal = true;
}

// Works in two parts: the first may start an interstitial or the leaderboard when no interstitial
// was shown on opening, the second pays in each of its branches and picks the next step. Example:
// level 1 is won, so L is 2; with S at 2 the burst and CallInter start, then the last branch pays.
// With S at 3 the leaderboard opens instead and the payment follows.
void WinUI::ClickNormalGold() {
    if (clickedNormal) return;
    const bool interOnOpen = Remote().GetBool(Tuning::ReklamWinUiOnce, true);
    const int S = Remote().GetInt(Tuning::InterBaslamaLevel, 2);
    const int L = Level();  // already advanced by the win
    if (!interOnOpen && _openWeapon == 0) {
        if (L == 2) {
            if (S == 2) {
                AnalyticsService().Event(kInterAfterButton, L);
                Burst();
                StartRoutine(CallInter());
            } else {
                OpenLeaderBoardNow();
            }
        } else if (L >= 3) {
            // From the second level played on, S no longer matters.
            AnalyticsService().Event(kInterAfterButton, L);
            Burst();
            // With a weapon due, the leaderboard started further down takes the place of the
            // interstitial.
            if (!_weaponFull) {
                Log::Write("InterCalled");
                StartRoutine(CallInter());
            }
        }
    }
    if (_weaponFull) {
        Prefs().SetInt(Keys::NextLevelLeader, 2);  // the leaderboard leads on to the reward screen
        _openWeapon += 1;
        Pay();
        Burst();
        StartRoutine(LeaderBoardOpen());
        // A claim on the reward screen lands in the next branch: _weaponFull has been cleared by
        // then, but _openWeapon still counts the earlier claim.
        Log::Write("AdFinishedClaim");
    } else if (_openWeapon != 0) {
        Interstitial(InterstitialPlacement::Restart);
        Pay();
        NextLevel();
    } else {
        Pay();
        if (interOnOpen) {
            Burst();
            StartRoutine(LeaderBoardOpen());
        }
    }
    clickedNormal = true;
}

// Decides by the level played, not the advanced one. After level 2 a start level of 2 gives the
// interstitial and 3 gives the leaderboard; from level 3 on the interstitial is called whatever
// the setting. The second result panel is closed in each case.
void WinUI::ContinueButtonClick() {
    const int S = Remote().GetInt(Tuning::InterBaslamaLevel, 2);
    const int played = startLevel;
    auto interOrBoard = [&](bool inter) {
        if (inter) {
            AnalyticsService().Event(kInterAfterButton, played);
            StartRoutine(CallInter());
        } else {
            OpenLeaderBoardNow();
        }
    };
    if (played == 1) interOrBoard(S == 1);
    if (played == 2) interOrBoard(S == 2);
    if (played >= 3) interOrBoard(true);
    if (UIManager* ui = UIManager::Instance.get()) ui->CloseSecondWinUI();
}

Routine WinUI::CallInter() {
    co_await NextFrame();
    if (Remote().GetBool(Tuning::LeaderBoard, true)) {
        // A win waits the full delay and uses the leaderboard placement. A loss, or no UIManager,
        // waits half of it, 0.25 seconds by default, and uses the restart placement.
        if (UIManager::Instance && UIManager::Instance->_status) {
            co_await WaitForSeconds(delayTime);
            Interstitial(InterstitialPlacement::LeaderBoard);
        } else {
            co_await WaitForSeconds(delayTime * 0.5f);
            Interstitial(InterstitialPlacement::Restart);
        }
    } else {
        co_await WaitForSeconds(delayTime * 0.5f);
        Interstitial(InterstitialPlacement::Restart);
    }
}

Routine WinUI::LeaderBoardOpen() {
    co_await WaitForSeconds(delayTime);
    OpenLeaderBoardNow();
}

void WinUI::NextLevel() {
    Log::Write("Next levele gecti");
    SceneManager::LoadScene(kBootScene);
}

// ---- the new-weapon reward screen ----

void WinUI::RewardedWin() {
    Show(_normalWinButton, false);
    Show(_rewardWinButton, true);
    // The buttons must work again on the reward screen, so the claim flags are cleared.
    // _openWeapon and prefMoneyArttirdi keep their values, which is how ClickNormalGold tells this
    // second claim from the first.
    _weaponFull = clicked = clickedNormal = false;
    StartRoutine(RewardedUIAdjust());
}

Routine WinUI::DelayRewarded() {
    co_await WaitForSeconds(delayTime);
    RewardedWin();
}

Routine WinUI::RewardedUIAdjust() {
    co_await NextFrame();
    if (_bgImage) _bgImage->SetEnabled(false);
    StartRoutine(OpenWinUIDelay());
    if (_backGround) _backGround->color = _backGroundColor;
    if (_weaponImage) _weaponImage->SetEnabled(false);
    if (_weaponBlackImage) _weaponBlackImage->SetEnabled(false);
    if (UIManager* ui = UIManager::Instance.get(); ui && ui->_winUI)
        if (auto* img = ui->_winUI->GetComponent<Image>()) img->SetEnabled(false);

    ProgressStore& store = Prefs();
    const int next = store.GetInt(Keys::NextWeapon, 0);
    // Weapon 1 is at index 0, so a next weapon of 0 shows no model.
    for (size_t i = 0; i < guns3D.size(); ++i) Show(guns3D[i], next == static_cast<int>(i) + 1);
    // This sprite, picked by weapon index, remains only when the saved background below is out of
    // range.
    if (next >= 0 && next < static_cast<int>(_weaponBGSprites.size()) && _backGround)
        _backGround->sprite = _weaponBGSprites[static_cast<size_t>(next)];
    // Each weapon keeps the background drawn the first time its card is shown.
    const std::string key = Keys::WeaponCardBackground(next);
    int bg = store.GetInt(key, -1);
    // -1 means that no background has been drawn for this weapon; the draw is saved so that later
    // visits show the same one.
    if (bg == -1) {
        bg = Random::Range(0, 9);
        store.SetInt(key, bg);
    }
    if (bg >= 0 && bg < static_cast<int>(_weaponBGSprites.size()) && _backGround)
        _backGround->sprite = _weaponBGSprites[static_cast<size_t>(bg)];
}

// Each run first hides the items and shrinks them to 0.3, because both IncreaseWinUI and
// RewardedUIAdjust start it and the items may already be showing. After two seconds they appear
// and grow to full size in a quarter of a second.
Routine WinUI::OpenWinUIDelay() {
    for (const auto& o : _delayOpenText) {
        if (!o) continue;
        o->SetActive(false);
        o->transform()->SetLocalScale(Vector3(0.3f, 0.3f, 0.3f));
    }
    co_await WaitForSeconds(2.0f);
    for (const auto& o : _delayOpenText) {
        if (!o) continue;
        o->SetActive(true);
        Tweens::Scale(o->transform(), 1.0f, 0.25f);
    }
}

void WinUI::ClickWeaponReward() {
    if (clicked) return;
    Log::Write("Basti");
    // On this path no weapon is granted here and weaponTaken_ stays false; the method only
    // requests the video.
    if (Remote().GetBool(Tuning::SilahAlReklamla, false)) {
        AnalyticsService().Event("level_sonu_slah_buy_rw", Level());
        Rewarded(RewardedPlacement::WinWeapon);
        return;
    }
    // One free weapon per screen, however often the button is pressed before the level loads.
    if (weaponTaken_) return;
    weaponTaken_ = true;
    ProgressStore& store = Prefs();
    // The saved weapon stops at 18: 17 becomes 18, and 18 stays as it is.
    if (store.GetInt(Keys::PlayerWeapon) <= 17) store.SetInt(Keys::PlayerWeapon, store.GetInt(Keys::PlayerWeapon) + 1);
    if (AdManager* ads = AdManager::Instance.get()) ads->StartRoutine(ads->WeaponCollectDelay());
}

// ---- the chest card ----

void WinUI::IncreaseWinUI() {
    StartRoutine(OpenWinUIDelay());
    const bool withAd = Remote().GetBool(Tuning::SilahAlReklamla, true);
    Log::Write(withAd ? "True" : "False");
    const int C = UIManager::Instance ? UIManager::Instance->currentWeaponCollectLevel : 0;
    // Shared by both branches below for the win that fills the chest. Each run raises the two
    // saved counters, so it must run once per completed weapon.
    auto completion = [this] {
        _complateWeapon = true;
        // The weapon completed on this win: the unlock bar after the coin burst claims it.
        _firstClaimSeenBool = true;
        StartRoutine(AdjustChest(66.0f, 100.0f));
        ProgressStore& store = Prefs();
        store.SetInt(Keys::SkyboxCount, store.GetInt(Keys::SkyboxCount) + 1);
        store.SetInt(Keys::KuklaMaterial, store.GetInt(Keys::KuklaMaterial) + 1);
    };
    if (withAd) {
        switch (C) {
            case 0: CollectWeapon(); break;
            case 1: StartRoutine(AdjustChest(0.0f, 33.0f)); break;
            case 2: StartRoutine(AdjustChest(33.0f, 66.0f)); break;
            case 3: completion(); break;
            default: CollectWeapon(); break;
        }
    } else {
        // The same three steps as above, but for counts one lower: here 2 completes the chest,
        // while with the ad it only moves it from 33 to 66.
        switch (C) {
            case 0: StartRoutine(AdjustChest(0.0f, 33.0f)); break;
            case 1: StartRoutine(AdjustChest(33.0f, 66.0f)); break;
            case 2:
                Log::Write("Yapti");
                completion();
                break;
            default: CollectWeapon(); break;
        }
    }
}

void WinUI::SetChestTexts(int percent) {
    std::string s = "%" + std::to_string(percent);
    if (_normalWinGiftAmoutText) _normalWinGiftAmoutText->text = s;
    if (_rewardWinGiftAmoutText) _rewardWinGiftAmoutText->text = s;
}

// Moves the text and the fill together by 30 points a second, so a third of the chest takes about
// 1.1 seconds. It is built for rising values: with a target below the start, the difference is
// negative and the chest jumps to the target on the first step.
Routine WinUI::AdjustChest(float current, float target) {
    for (;;) {
        co_await NextFrame();
        current = Mathf::MoveTowards(current, target, 30.0f * Time::deltaTime);
        // Within 0.05 of the end the exact target is set, so the text, which drops decimals, ends
        // on 33 and not 32.
        if (target - current > 0.05f) {
            SetChestTexts(static_cast<int>(current));
            if (_weaponImage) _weaponImage->SetFillAmount(current / 100.0f);
            continue;
        }
        SetChestTexts(static_cast<int>(target));
        if (_weaponImage) _weaponImage->SetFillAmount(target / 100.0f);
        // The exact comparison holds because the target is passed in as 100 and not changed.
        if (target == 100.0f) CollectWeapon();
        co_return;
    }
}

// Swaps the black star and background for the shown pair. Besides a full chest, IncreaseWinUI
// comes here directly for counts without a fill step.
void WinUI::CollectWeapon() {
    ShowObjectOf(_starImage, true);
    ShowObjectOf(_bgImage, true);
    ShowObjectOf(_starBlackImage, false);
    ShowObjectOf(_bgBlackImage, false);
}

void WinUI::NormalWin() {
    Show(_normalWinButton, true);
    Show(_rewardWinButton, false);
}

void WinUI::AdjustWeaponImage() {
    const int n = Prefs().GetInt(Keys::NextWeapon, 0);
    // Both sprites of the pair must exist: weapon 3 uses entries 6 and 7 and so needs at least 8.
    // Otherwise the card keeps the sprites it has.
    if (n < 0 || 2 * n + 1 >= static_cast<int>(_collectSprites.size())) return;
    if (_weaponImage) _weaponImage->sprite = _collectSprites[static_cast<size_t>(2 * n)];
    if (_weaponBlackImage) _weaponBlackImage->sprite = _collectSprites[static_cast<size_t>(2 * n + 1)];
}

}  // namespace Tolvane::UI
