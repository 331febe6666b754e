#include "ui/FailUI.h"

#include "ads/AdManager.h"
#include "boot/Kontrol.h"
#include "boot/progress_keys.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "shop/CoinExplotion.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::UI {

REFLECT(FailUI, "FailUI") {
    REFLECT_FIELDS(_addMoney, startAnim, clicked, arrow, multipleGold, _multipleCoin, normalText, rewardedFail,
        normalFail, failInGame);
    REFLECT_METHODS(ClickMultipleGold, RestartButton);
}

namespace {
int Level() { return Prefs().GetInt(Keys::Level, 1); }
}  // namespace

void FailUI::Awake() {
    instance = this;
    multipleGold = 5;
}

void FailUI::Start() {
    startAnim = true;
}

void FailUI::Update() {
    // The arrow swings over zones, but a lost level always pays five times.
    if (startAnim) multipleGold = 5;
}

void FailUI::ClickMultipleGold() {
    Log::Write("Butona tikladi");
    AnalyticsService().Event("fail_multiple_coin_rewarded", Level());
    if (clicked) return;
    Log::Write("Butona tikladi true");
    AnalyticsService().Event("lvl_end_multi_rw", Level());
    AdManager* ads = AdManager::Instance.get();
    if (ads) ads->multipleGold = 5;
    if (arrow)
        if (auto* anim = arrow->GetComponent<Animator>()) anim->SetEnabled(false);
    startAnim = false;
    if (ads) ads->CallRewarded(RewardedPlacement::FailMultiple);
}

void FailUI::RestartButton() {
    AnalyticsService().Event("_final_fail_butondan_sonra_interstital", Level());
    if (CoinExplotion* burst = CoinExplotion::Instance.get()) burst->AddMoneyExplotion();
    Log::Write("InterCalled");
    StartRoutine(CallInter(1.5f));
    // The earnings are paid once per screen, however often the button is pressed before the
    // level reloads: deliberately, since each press paying would let a double tap pay twice.
    if (restartPaid_) return;
    restartPaid_ = true;
    ProgressStore& store = Prefs();
    store.SetInt(Keys::Coin, store.GetInt(Keys::Coin) + store.GetInt(Keys::AddMoney));
    if (Manager::UIManager* ui = Manager::UIManager::Instance.get()) ui->LevelEndPaid();
}

Routine FailUI::CallInter(float delay) {
    co_await WaitForSeconds(delay);
    if (AdManager* ads = AdManager::Instance.get()) ads->CallInterstital(InterstitialPlacement::Plain);
    SceneManager::LoadScene(kBootScene);
}

}  // namespace Tolvane::UI
