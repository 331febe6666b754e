// The level's screen flow: which panels show before the run, in the shop, during the run and
// on the result screens. Opening a result screen ends the run in the saved progress: a win
// advances the level and every per-level counter, and both results work out the level's
// earnings ("AddMoney"), which the result screens then pay. It also requests the level-end
// interstitial, shows the no-ad notice for the ads layer and tells the social service that the
// app is active.
//
// Machine output: one {"event":"level_end",...} line per level, printed at the end of the frame
// in which the level's earnings were first paid (plain claim, restart, or a rewarded claim,
// whose coin burst reports it), so the line carries the coins paid and the balance after. A
// level left or quit before anything was paid prints its line then, with what was paid.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "enemy/kill_kinds.h"
#include "platform/component.h"

namespace eng {
class Text;
class Image;
class RectTransform;
}  // namespace eng

namespace Tolvane::Player {
class PlayerController;
}
namespace Tolvane::Shop {
class SkinButton;
}
namespace Tolvane::UI {
class FailUI;
}

namespace Tolvane::Manager {

class UIManager : public eng::Component {
    COMPONENT(UIManager)
public:
    static inline eng::Ref<UIManager> Instance;

    eng::Ref<eng::GameObject> scopeCanvas;
    eng::Ref<eng::GameObject> noAdAvailableButton;
    std::vector<eng::Color> scopeColors;
    bool colored = false;
    bool normalFail = false;
    eng::Ref<Player::PlayerController> player;

    eng::Ref<eng::GameObject> _firstUI, _secondUI;
    eng::Ref<eng::GameObject> _firstUIWinHolder, _secondUIWinHolder;
    eng::Ref<eng::GameObject> _firstUILoseHolder, _secondUILoseHolder;
    eng::Ref<eng::GameObject> _normalClaimButton, _normalDynamicClaimButton;
    std::vector<eng::Ref<Shop::SkinButton>> _skinButtonArray;
    eng::Ref<eng::GameObject> _tapToPlayUI;
    eng::Ref<eng::GameObject> _coinBarUI;
    eng::Ref<eng::GameObject> _progressBar;
    eng::Ref<eng::GameObject> _weaponBar;
    eng::Ref<eng::GameObject> _crosshairUI;
    eng::Ref<eng::GameObject> _fearModeUI;
    eng::Ref<eng::GameObject> _shopButonUI, _shopPanelUI;
    eng::Ref<eng::GameObject> _adBoostUI;
    // Scene references that the screen flow does not drive.
    eng::Ref<eng::Image> _levelBarFill;
    eng::Ref<eng::RectTransform> _levelBarSeperator;
    eng::Ref<eng::Text> _currentLevelText, _nextLevelText, _collectCoinText;
    eng::Ref<eng::Text> _coinText;
    eng::Ref<eng::GameObject> _winUI, _failUI;
    eng::Ref<eng::Text> _currentDayText;
    bool _failInGame = false;
    eng::Ref<UI::FailUI> _failUIManager;
    // Amounts of the first result panel: the plain earnings (fixed and moving-arrow layouts) and
    // five times the earnings.
    eng::Ref<eng::Text> failNormalCoin, failDynamicNormalCoin, failMultiCoin;

    int manKilledForCoin = 0;
    int varilKilledForCoin = 0;
    int doorsPassed = 0;  // weapon door pairs the soldier ran through (for the level report)
    Enemy::KillCounts killsByKind{};  // kills by enemy kind, for the result line
    int bossKilledForCoin = 0;
    // Run statistics for the level_end report (they pay nothing).
    int wallsBroken = 0;   // walls shot down or broken by a thrown body (jump walls never break)
    int barrelsBlown = 0;  // barrels that went off
    int _nextWeapon = 0;
    int currentWeaponCollectLevel = 0;
    bool _status = false;  // true = won, once a result screen opened

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Layouts.
    void OpenGameUI();
    void OpenShopUI();
    void StartButton();
    void OpenWinUI();
    void OpenFailUI();
    void OpenSecondUI();
    void CloseSecondWinUI();
    void OpenFearUI();
    void CloseFearUI();
    void scopeMode(bool fever);
    void AdjustCoinText();
    // The level progress is drawn by the progress bar widget; this hook has no effect.
    void AdjustmentLevelBar(eng::Transform* player, eng::Transform* finish) {}

    // Leaving the level: back to the boot scene, which loads the next one.
    void RestartLevel();
    void closeShop() { RestartLevel(); }
    void shopExitButton() { RestartLevel(); }
    // The restart button: the level-end interstitial when it was not shown on opening, then leave.
    void RestartButton();

    // Timed sequences handed to the caller (the ads layer starts the notice on its own object).
    eng::Routine showNoAdAvailableText();
    eng::Routine NormalClaimButtonDelay();

    // The level's earnings are worked out when a result screen opens; win selects the win rules.
    void Earnings(bool win);

    // The result screens and the coin burst report that the level's earnings were paid; the
    // level_end line goes out at the end of that frame.
    void LevelEndPaid();

    bool resultShown() const { return resultShown_; }
    // level_end lines sent in this process, by every UIManager so far.
    static long LevelEndCount() { return levelEndCount_; }

private:
    void LevelEndInterstitial(const char* event);
    void Entrance(eng::GameObject* panel, std::function<void()> done);
    void ActivateSocial();
    void EmitLevelEnd();
    eng::Routine EmitLevelEndAtFrameEnd();

    bool resultShown_ = false;
    bool levelEndSent_ = false;
    bool levelEndPending_ = false;
    static inline long levelEndCount_ = 0;
    int playedLevel_ = 1;      // the level whose result opened
    int coinsAtResult_ = 0;    // the balance when the result opened, to tell what was paid
    std::string sceneName_;
};

}  // namespace Tolvane::Manager
