// The level's screen flow: which panels show before the run, in the shop, during the run and
// on the result screens. Opening a result screen ends the run; the bookkeeping, earnings and
// result panels are filled in by the result screens.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace eng {
class Text;
class Image;
}  // namespace eng

namespace Tolvane::Player {
class PlayerController;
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
    eng::Ref<eng::GameObject> _tapToPlayUI;
    eng::Ref<eng::GameObject> _coinBarUI;
    eng::Ref<eng::GameObject> _progressBar;
    eng::Ref<eng::GameObject> _weaponBar;
    eng::Ref<eng::GameObject> _crosshairUI;
    eng::Ref<eng::GameObject> _fearModeUI;
    eng::Ref<eng::GameObject> _shopButonUI, _shopPanelUI;
    eng::Ref<eng::GameObject> _adBoostUI;
    eng::Ref<eng::Text> _coinText;
    eng::Ref<eng::Text> _currentDayText;
    eng::Ref<eng::GameObject> _winUI, _failUI;
    bool _failInGame = false;

    int manKilledForCoin = 0;
    int varilKilledForCoin = 0;
    int bossKilledForCoin = 0;
    int _nextWeapon = 0;
    int currentWeaponCollectLevel = 0;
    bool _status = false;

    void Awake() override;
    void Start() override;

    // Layouts.
    void OpenGameUI();
    void OpenShopUI();
    void StartButton();
    void OpenWinUI();
    void OpenFailUI();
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

    bool resultShown() const { return resultShown_; }

private:
    void EmitLevelEnd(const char* result);
    bool resultShown_ = false;
};

}  // namespace Tolvane::Manager
