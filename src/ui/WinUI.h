// The win screen's content: the claim of the level's earnings (a multiplied claim through a
// rewarded video and a plain claim, on the fixed five-times layout or the moving-arrow layout),
// the interstitial and leaderboard steps after the buttons, the weapon-unlock chest card and the
// new-weapon reward screen that follows a win which completed a weapon.
//
// Lives on the level canvas's object next to the UIManager; the screen flow writes _addMoney
// and startAnim and starts the arrow, the ads layer reads and writes the claim flags.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace eng {
class Image;
class Text;
class Sprite;
}  // namespace eng

namespace Tolvane::UI {

class WinUI : public eng::Component {
    COMPONENT(WinUI)
public:
    static inline eng::Ref<WinUI> Instance;

    // Chest card: two sprites per weapon index n, [2n] coloured and [2n + 1] its silhouette.
    std::vector<std::shared_ptr<eng::Sprite>> _collectSprites;
    eng::Ref<eng::Image> _weaponImage, _weaponBlackImage;
    eng::Ref<eng::Image> _starImage, _starBlackImage, _bgImage, _bgBlackImage;
    eng::Ref<eng::GameObject> _normalButton, _successWeapon;      // not driven
    eng::Ref<eng::GameObject> _normalWinButton, _rewardWinButton;  // normal content / reward screen
    eng::Ref<eng::Text> _normalWinGiftAmoutText, _rewardWinGiftAmoutText;
    std::vector<eng::Ref<eng::Text>> _normalCoinArray;  // not driven
    eng::Ref<eng::Text> _multipleCoin;                  // not driven
    int _addMoney = 0;  // the level earnings, written by the screen flow
    bool _complateWeapon = false;
    std::vector<eng::Ref<eng::GameObject>> _delayOpenText;  // reward-screen items that pop in late
    eng::Ref<eng::GameObject> _RemoteOpen, _RemoteFalse;    // weapon taken with an ad / for free
    eng::Ref<eng::Image> _backGround;                       // background of the new-weapon card
    eng::Color _backGroundColor = eng::Color::white();
    std::vector<std::shared_ptr<eng::Sprite>> _weaponBGSprites;
    bool _weaponFull = false;  // this win completes the chest: a new weapon is due
    eng::Ref<eng::Image> _sunRotate, winBg;  // not driven
    std::vector<eng::Ref<eng::GameObject>> guns3D;  // index 0 shows weapon 1
    eng::Ref<eng::Text> _coinBarText;  // written by the coin burst
    bool clicked = false;        // a multiplied claim is under way or done
    bool clickedNormal = false;  // the plain claim was used
    int _openWeapon = 0;         // claims made while a new weapon was due
    int multipleGold = 5;        // multiplier under the moving arrow
    int clickCountonFullWeapon = 0;
    eng::Ref<eng::GameObject> arrow;  // the fixed layout's animated arrow (carries an Animator)
    bool prefMoneyArttirdi = false;   // the plain earnings were added to the balance
    bool _newGunOpened = false;
    bool startAnim = false;
    eng::Ref<eng::Transform> _normalMoneyTranform, _multiMoneyTranform;  // coin burst start points
    int startLevel = 1;  // the level being played
    bool _dynamicClaim = false;
    bool _arrowStart = false;
    eng::Ref<eng::Transform> _arrow;  // the moving arrow
    eng::Ref<eng::Text> _dynamicText;
    eng::Ref<eng::GameObject> _normalModeClaim, _dynamicModeClaim;
    bool _firstClaimClickBool = false, _firstClaimSeenBool = false;  // the weapon-unlock screen's flags
    bool _arrowLeft = false;
    float delayTime = 0.5f;

    // The multiplier of the zone the moving arrow's local x lies in, or 0 outside the bar.
    static int ArrowZoneMultiplier(float x);

    void Awake() override;
    void Start() override;
    void Update() override;

    // Called from code.
    void StartArrow();
    void RewardedWin();
    void NextLevel();

    // Buttons and animation events.
    void ClickMultipleGold();
    void ClickNormalGold();
    void NewMultipleClick();
    void NewNormalClick();
    void ContinueButtonClick();
    void ClickWeaponReward();
    void IncreaseWinUI();
    void AdjustWeaponImage();
    eng::Routine DelayRewarded();
    void NormalWin();
    void CollectWeapon();

    // Timed sequences started on this component.
    eng::Routine CallInter();
    eng::Routine LeaderBoardOpen();
    eng::Routine RewardedUIAdjust();
    eng::Routine OpenWinUIDelay();
    eng::Routine AdjustChest(float current, float target);

private:
    void ChestDisplay();
    void Pay();
    void OpenLeaderBoardNow();
    void Burst(eng::Transform* from = nullptr);
    void SetChestTexts(int percent);
    float ArrowX() const;
    void SetArrowX(float x);

    bool weaponTaken_ = false;  // the free new weapon was granted (one per screen)
    int shownDynamicAmount_ = -1;  // what _dynamicText shows, so it is only rewritten on change
};

}  // namespace Tolvane::UI
