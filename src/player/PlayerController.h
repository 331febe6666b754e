// The player's soldier: set-up, the per-frame run (input, steering, leaning, forward motion,
// lateral bounds, automatic fire timing, progress and finish checks), tap-to-play, the aim
// clamp of the final stage and the switches that lifts and clamps use.
//
// The soldier stands until PlayButton; then he runs along the track's local +z at
// _forwardSpeed, a horizontal drag moves him sideways (at most one unit per frame) within
// [-4.1, 4] (or a Clamper's bounds), and he leans into the drag.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"

namespace eng {
class Animator;
class Collider;
}

namespace Tolvane::Shop {
class SkinButton;
}
namespace Tolvane::PlayerCamera {
class CameraController;
}

namespace Tolvane::Player {

class WeaponManager;
class ObjectPooling;

enum class GraphicSettings { _low = 0, _high = 1 };

class PlayerController : public eng::Component {
    COMPONENT(PlayerController)
public:
    PlayerController();

    // ---- run state ----
    bool gameOn = false;
    bool control = false;
    bool run = false;
    bool press = false;
    bool _isDead = false;
    bool final = false;
    bool _finalControl = false;
    bool _canMoveFinal = false;
    bool _finalSwipe = false;
    int finalMode = 0;
    bool fireable = true;
    bool _rayable = true;
    bool fearOn = false;
    bool _remoteOtoFire = false;
    bool feverModeSniperScope = false;
    bool feverFire = false;
    bool _egilebilir = false;
    bool _changeClamp = false;
    GraphicSettings _graphicSettings = GraphicSettings::_low;

    // ---- steering ----
    eng::Vector3 lastMousePoint;
    eng::Vector3 difference;
    float _swipeSpeed = 1.0f;       // scene: lateral units per pixel per second
    float _finalSwipeSpeed = 10.0f;  // scene: degrees per pixel per second in final aiming
    float _egilmeSpeed = 0.0f;
    float fixedSwipe = 0.0f;
    float fixedBukulme = 0.0f;
    float _newClampX = 0.0f;
    float _newClampY = 0.0f;

    // ---- speeds and ranges ----
    float _forwardSpeed = 0.0f;
    float _startForwardSpeed = 0.0f;
    float _elevatorForwardSpeed = 0.0f;
    float elevatorCloseRange = 0.0f;
    float feverModeReloadSpeed = 0.0f;
    float distanceSilindir = 0.0f;
    bool ekranKararma = false;

    // ---- fire timing ----
    float _fireRatePerSecond = 0.0f;  // the interval between shots, in seconds
    float _fireTime = 0.0f;           // time since the last shot, counted up to the interval

    // ---- weapon and damage ----
    int WeaponLevel = 0;
    int WeaponItemLevel = 0;
    int _maxLevel = 0;
    int _minLevel = 0;
    int _startLevel = 0;
    int _playerDamage = 0;
    int levelUpCount = 0;
    int levelDownCount = 0;
    float _blendTimePositive = 100.0f;
    float startScale = 0.9875f;

    // ---- references (scene values unless noted) ----
    eng::Ref<WeaponManager> _weaponManager;
    eng::Ref<PlayerCamera::CameraController> _cameraController;
    eng::Ref<eng::GameObject> _finalManager;  // the final stage's manager object
    eng::Ref<ObjectPooling> _objectPooling;   // set on the first frame
    eng::Ref<eng::Animator> _anim;            // set on the first frame
    eng::Ref<eng::Transform> _finishPoint;
    std::vector<eng::Ref<eng::Transform>> finalEnemies;
    std::vector<eng::Ref<Shop::SkinButton>> _skinButtonArray;
    eng::Ref<eng::GameObject> silindirHitParticle;
    eng::Ref<eng::GameObject> askerBacak;
    eng::Ref<eng::GameObject> fakePost;
    eng::Ref<eng::Transform> feverFirePos;
    eng::Ref<eng::GameObject> feverFirePosPrefab;
    eng::Ref<eng::Transform> _hand;
    eng::Vector3 handOriginalPos;
    eng::Ref<eng::GameObject> _laser;
    eng::Ref<eng::GameObject> _crosshair;
    eng::Ref<eng::GameObject> _adManagerPrefab;

    // ---- events ----
    eng::Event<int, bool> onUpgradeWeaponLevel;
    eng::Event<bool> onUpgradeWeaponItem;
    eng::Event<bool> onUpgradeForSilindir;
    eng::Event<> onFeverModeOpen;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // ---- run operations ----
    void PlayButton();
    void ChangeClamp(float x, float y);
    static eng::Quaternion ClampRotation(eng::Quaternion q, eng::Vector3 bounds);
    void setSpeedBackToNormal();
    void CloseCharacterRun() { run = false; }
    void OpenCharacterRun() { run = true; }
    void checkFinalKuklas() {}

    // ---- weapon levels (built with the weapon tiers) ----
    void AdjustStartWeapon();
    void AdjustWeaponStatus();
    void RefreshWeapon();
    void WeaponVisualControl();
    void AdjustWeaponMaterial();
    void LevelUp(int steps);
    void LevelDown();

    // ---- firing and look-ahead (built with the weapons) ----
    void Fire();
    void RayForwardControl();
    void RayFireableControl();
    eng::Transform* GetClosestEnemy(const std::vector<eng::Ref<eng::Transform>>& enemies) const;

    // ---- sequences (built with the result screens) ----
    eng::Routine FinalWinAction();
    void StartPostProcess();

    // Counters the run reports in the exit line.
    int shotsFired = 0;

private:
    void DebugKeys();
    void Steer();
    void AutoFire();
    void CheckProgress();
    // The final stage manager's current target, when the stage has one.
    eng::Transform* CurrentFinalTarget() const;
};

}  // namespace Tolvane::Player
