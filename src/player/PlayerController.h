// The player's soldier: set-up, the per-frame run (input, steering, leaning, forward motion,
// lateral bounds, automatic fire timing, progress and finish checks), tap-to-play, the aim
// clamp of the final stage and the switches that lifts and clamps use.
//
// The soldier stands until PlayButton; then he runs along the track's local +z at
// _forwardSpeed, a horizontal drag moves him sideways (at most one unit per frame) within
// [-4.1, 4] (or a Clamper's bounds), and he leans into the drag.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/routine.h"

namespace eng {
class Animator;
class Collider;
class Material;
class PostProcessVolume;
class SkinnedMeshRenderer;
}

// ---- hit, fail and win sequences ----
namespace eng {
class ParticleSystem;
}
// ---- end of hit, fail and win sequences ----

namespace Tolvane::Shop {
class SkinButton;
}
namespace Tolvane::PlayerCamera {
class CameraController;
}

namespace Tolvane::Manager {
class ObjectPooling;
}

namespace Tolvane::Weapon {
class WeaponManager;
class WeaponItemController;
}

namespace Tolvane::Player {

using Manager::ObjectPooling;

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
    eng::Ref<Weapon::WeaponManager> _weaponManager;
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

    // ---- weapon levels ----
    // The weapon level is the pair (WeaponLevel, WeaponItemLevel): the tier picks the gun (a root
    // of _weapons), the item how many of its attachments show. A tier root's child 0 is the gun
    // body; children 1.. are its items, each with a skinned renderer whose blend shape 0 is the
    // not-yet-grown shape (weight 100) and a WeaponItemController.
    static constexpr int kTierCount = 22;
    static constexpr int kTopTier = kTierCount - 1;

    std::vector<eng::Ref<eng::Transform>> _weapons;                // scene: the 22 tier roots, in tier order
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> _weaponItems;  // the current tier's items
    eng::Ref<eng::SkinnedMeshRenderer> CurrentWeaponRenderer;      // item WeaponItemLevel
    float _blendTimeNegative = 0.0f;  // weight of the running shrink morph (the grow's is _blendTimePositive)

    // Per-tier firing data, refreshed by AdjustWeaponStatus.
    eng::Vector3 firePos;        // where bullets start
    eng::Vector3 kovanPos;       // where casings start
    float dirFirePos = 0.0f;     // the muzzle's distance ahead of the soldier along world z
    std::string bulletName;      // bullet pool tag
    float bulletScale = 0.0f;    // casing scale

    // Scene: the main fire point, and one fire point and one casing point per gun.
    eng::Ref<eng::Transform> _mainFirePoss;
    eng::Ref<eng::Transform> _glockFirePoss, _glockKovanPoss;
    eng::Ref<eng::Transform> _mp5FirePoss, _mp5KovanPoss;
    eng::Ref<eng::Transform> _smg1FirePoss, _smg1KovanPoss;
    eng::Ref<eng::Transform> _p90FirePoss, _p90KovanPoss;
    eng::Ref<eng::Transform> _m7FirePoss, _m7KovanPoss;
    eng::Ref<eng::Transform> _ak47FirePoss, _ak47KovanPoss;
    eng::Ref<eng::Transform> _augFirePoss, _augKovanPoss;
    eng::Ref<eng::Transform> _mtarFirePoss, _mtarKovanPoss;
    eng::Ref<eng::Transform> _rifle5FirePoss, _rifle5KovanPoss;
    eng::Ref<eng::Transform> _rifle4FirePoss, _rifle4KovanPoss;
    eng::Ref<eng::Transform> _rifle7FirePoss, _rifle7KovanPoss;
    eng::Ref<eng::Transform> _scarLFirePoss, _scarLKovanPoss;
    eng::Ref<eng::Transform> _m4a1FirePoss, _m4a1KovanPoss;
    eng::Ref<eng::Transform> _assoultRifle2FirePoss, _assoultRifle2KovanPoss;
    eng::Ref<eng::Transform> _rifle3FirePoss, _rifle3KovanPoss;
    eng::Ref<eng::Transform> _rifle6FirePoss, _rifle6KovanPoss;
    eng::Ref<eng::Transform> _assoultRifle1FirePoss, _assoultRifle1KovanPoss;
    eng::Ref<eng::Transform> _cobraFirePoss, _cobraKovanPoss;
    eng::Ref<eng::Transform> _bandyFirePoss, _bandyKovanPoss;
    eng::Ref<eng::Transform> _m249FirePoss, _m249KovanPoss;
    eng::Ref<eng::Transform> _megagunFirePoss, _megagunKovanPoss;
    eng::Ref<eng::Transform> _minigunFirePoss, _minigunKovanPoss;
    std::vector<eng::Ref<eng::Animator>> _weaponAnimationArray;  // scene: the guns' animators
    std::vector<eng::Ref<eng::GameObject>> _feverWeapons;       // scene: fever weapon i takes skin texture i + 3

    // Flags other sequences set; the weapon steps read them.
    bool fearModeOpened = false;       // the fever chance of this attempt is used
    bool _liftFeverControl = false;    // a lift is ahead: the fever may not open
    bool _finalFinishEnemies = false;  // the final stage's enemies are all gone
    bool _isRunning = false;           // the gun-down sprint is on
    bool _levelDownInGame = false;     // the fail came from losing the last weapon step

    // Post-processing vignette used by the red flash and the fever.
    eng::Ref<eng::PostProcessVolume> _postProcessVolume;  // scene
    eng::Ref<eng::PostProcessVolume> _postVignette;       // set by StartPostProcess

    void AdjustStartWeapon();
    void AdjustWeaponStatus();
    void RefreshWeapon();
    void WeaponVisualControl();
    void AdjustWeaponMaterial();
    void AdjustWeaponMaterial(int skin);
    // Items of the current tier (3 while on tier 0), for the weapon progress bar.
    int WeaponItemLevelCount() const;
    void LevelUp(float upgradeSpeed);
    void LevelDown();
    void WeaponFailEvent();
    void WeaponBlendUpgrade(bool positive, float upgradeSpeed);
    eng::Routine WeaponBlendLevelUP(float blendSpeed);
    eng::Routine WeaponBlendLevelDown(float blendSpeed);
    // Pickup sequences; start them with StartRoutine.
    eng::Routine PickUpWeapon(int levelUps);
    eng::Routine PickUpWeapon();
    eng::Routine PickUpWeaponDoor(int _pickWeaponLevel);
    void CloseAllWeapon();
    void OpenAllWeapon();
    void CloseCurrentWeapon();
    void OpenCurrentWeapon();
    // The tier root of `tier`, or null when the scene has none for it.
    eng::Transform* WeaponRoot(int tier) const;

    // ---- fever mode (PlayerController_fever.cpp) ----
    // On every fourth level the complete top weapon opens a timed power state: a reload on the
    // fever hand, the fever enemy group, then 30 s of five-times fire with a tinted screen, a
    // glowing gun, particles and the fever panel. The fever index is WeaponLevel - 3 (0..18).
    static constexpr int kFeverRows = 19;
    static constexpr float kFeverHold = 30.0f;
    struct FeverRow {
        const char* trigger;  // the fever hand's animator trigger
        std::vector<eng::Ref<eng::SkinnedMeshRenderer>>* meshes;
        std::shared_ptr<eng::Material>* normal;
        std::shared_ptr<eng::Material>* fever;
    };
    // Row i of the fever weapon table, or an empty row (null pointers) outside 0..18.
    FeverRow FeverWeaponRow(int i);

    bool _finalFinishEnemiesFeverOpened = false;  // the final stage's last enemy ended the fever
    bool _lifting = false;                        // riding a lift
    eng::Color _fearColor{1.0f, 0.55f, 0.05f, 0.5f};  // scene: the fever tint
    std::vector<eng::Ref<eng::ParticleSystem>> _fearParticleArray;  // scene: played while the fever is on
    eng::Ref<eng::Animator> _feverAnimController;                   // scene: the fever hand's animator
    eng::Ref<eng::Transform> oldNormalParentCam;  // the camera's parent while it rides elsewhere
    eng::Ref<eng::Transform> transformToSet;      // a turn's camera parent, applied after the sniper view
    eng::RoutineHandle feverRoutine;              // the running fever routine (cancelled by early ends)

// The fever weapon table's stems in fever-index order; each names _<stem>MeshArray,
// _<stem>NormalMaterial and _<stem>FeverMaterial. The scar's mesh array is also the gun that
// melts at the video stop, declared with that sequence.
#define TOLVANE_FEVER_STEMS(X) \
    X(smg1) X(m7) X(ak47) X(aug) X(mtar) X(rifle5) X(rifle8) X(rifle7) X(scar) X(m4a1) X(ar2) X(rifle3) \
    X(rifle6) X(ar1) X(cobra) X(bandy) X(m249) X(megagun) X(minigun)
#define TOLVANE_FEVER_MESH_STEMS(X) \
    X(smg1) X(m7) X(ak47) X(aug) X(mtar) X(rifle5) X(rifle8) X(rifle7) X(m4a1) X(ar2) X(rifle3) \
    X(rifle6) X(ar1) X(cobra) X(bandy) X(m249) X(megagun) X(minigun)
#define TOLVANE_FEVER_MATERIALS(stem) std::shared_ptr<eng::Material> _##stem##NormalMaterial, _##stem##FeverMaterial;
#define TOLVANE_FEVER_MESHES(stem) std::vector<eng::Ref<eng::SkinnedMeshRenderer>> _##stem##MeshArray;
    TOLVANE_FEVER_STEMS(TOLVANE_FEVER_MATERIALS)
    TOLVANE_FEVER_MESH_STEMS(TOLVANE_FEVER_MESHES)
#undef TOLVANE_FEVER_MATERIALS
#undef TOLVANE_FEVER_MESHES

    // Run statistics for the level_end report.
    int feverRuns = 0;          // fevers entered in this attempt
    float feverSeconds = 0.0f;  // game seconds with the fever on
    bool safeOpened = false;    // the bonus safe was shot open
    int turnSide = 0;           // the side track taken: 1 right, -1 left, 0 none
    int knifeKills = 0;         // enemies finished with the knife

    eng::Routine FearModeEnumarator(int i);
    eng::Routine FearModeLiftEnumarator(int i);
    void ApplyFeverMaterials(int i);
    void RestoreNormalMaterials(int i);

    // ---- lifts and scripted runs (PlayerController_runs.cpp) ----
    int _floor = 0;                                  // floors climbed by lift in this run
    std::vector<std::shared_ptr<eng::Material>> skybox;  // scene: the sky list; a lift shows entry 3
    eng::Ref<eng::Animator> _customAnimation;        // scene: the overlay hand ("Jump", "Lift", "Knife")
    eng::Ref<eng::GameObject> _customHand;           // scene: the overlay hand shown by the knife kill
    eng::Ref<eng::Transform> gunHandParent;          // scene: where the guns hang during the sprint
    std::vector<eng::Vector3> GunStartPoses, GunStartRots;
    eng::Vector3 startPosBeforeFinal, startRotBeforeFinal;
    eng::Vector3 _finalRot{-8.0f, 0.0f, 0.0f};        // scene: the lean back while sliding
    bool kasaHit = false;                            // the safe is being shot

    eng::Routine BonusLevelRun(bool start);
    eng::Routine KasaHitHaptic();

    // ---- firing and look-ahead (built with the weapons) ----
    void Fire();
    void RayForwardControl();
    void RayFireableControl();
    eng::Transform* GetClosestEnemy(const std::vector<eng::Ref<eng::Transform>>& enemies) const;

    // ---- sequences (built with the result screens) ----
    eng::Routine FinalWinAction();
    void StartPostProcess();
    void ScreenRedFlash();

    // ---- firing, bullets and triggers ----
    // Fire() (PlayerController_fire.cpp) takes a bullet and a casing from the pool and plays the
    // guns' fire animation; the two look-ahead rays react to what is straight ahead before any
    // contact; OnTriggerEnter (PlayerController_triggers.cpp) turns each track volume the
    // soldier enters into its effect, by the volume's tag, first match wins.
    int _rayTrigger = 0;              // scene: layer mask of both look-ahead rays
    int _jumpCount = 0;               // cylinder jump-backs used in this run
    bool _foundSilindir = false;      // the darkening for a cylinder ahead is on
    bool liftFeverClamped = false;    // the long lift check has fired once
    bool _finalTargetAtadi = false;   // a turn was taken; later turn volumes are ignored
    std::vector<eng::Ref<eng::GameObject>> weaponsToCollect;  // released cylinder weapons still collectable
    std::vector<eng::Ref<eng::GameObject>> _finalKuklas;      // final dummies in reach
    int _whichFinal = 0;              // 1 once the stop final was entered
    bool _finalBool = false;          // the final-stage fail has been triggered
    bool finalFail = false;           // the level was lost in the final stage

    // The trigger vocabulary: a volume's tag and the soldier's reaction to it, in the order the
    // tags are tested (the first match decides). PlayerController_triggers.cpp holds the table.
    struct TriggerReaction {
        std::string_view tag;
        void (PlayerController::*react)(eng::Collider& volume);
    };
    static std::span<const TriggerReaction> TriggerReactions();
    void OnScoreItem(eng::Collider& volume);
    void OnEnvoirmentTrigger(eng::Collider& volume);
    void OnKnifeTrigger(eng::Collider& volume);
    void OnBarrier(eng::Collider& volume);
    void OnRightMove(eng::Collider& volume);
    void OnSilindirWeapon(eng::Collider& volume);
    void OnKapiWeapon(eng::Collider& volume);
    void OnLeftMove(eng::Collider& volume);
    void OnNewFinish(eng::Collider& volume);
    void OnEnemyBullet(eng::Collider& volume);
    void OnClamp(eng::Collider& volume);
    void OnRewardWeapon(eng::Collider& volume);
    void OnJumpWall(eng::Collider& volume);
    void OnKagit(eng::Collider& volume);
    void OnFinalKuklaTrigger(eng::Collider& volume);
    void OnDiken(eng::Collider& volume);
    void OnFinalDuvar(eng::Collider& volume);
    void OnStopFinal(eng::Collider& volume);
    void OnEnemyFireControl(eng::Collider& volume);
    void OnLevel1Final(eng::Collider& volume);
    void OnBonusColider(eng::Collider& volume);
    void OnBonusLevelStarter(eng::Collider& volume);
    void OnFinalRunner(eng::Collider& volume);

    void FireTimeControl();
    void PlayFireAnimationAllWeapon();
    void InstatiateKovan();
    // The direct win at the end dummy and the finish volumes: stop and open the win screen.
    void WinOnTrack();

    // Sequences the look-ahead and the trigger reactions start: the fails, the finish and the
    // video stop (PlayerController_sequences.cpp); the fever stop (PlayerController_fever.cpp);
    // the knife kill and the scripted runs (PlayerController_runs.cpp).
    void HardFail();
    eng::Routine FailGameEvent();
    eng::Routine ScreenRedPauseable(bool active);
    void NewFinishEvent();
    eng::Routine DelayForVideo();
    void stopFever();
    eng::Routine KnifeKill(eng::Ref<eng::Collider> coll);
    eng::Routine TurnWayEnumrator(eng::Ref<eng::Collider> coll);
    eng::Routine JumpWall(eng::Ref<eng::Collider> coll);
    eng::Routine ElevatorRun(bool start);
    eng::Routine alttanGec(eng::Ref<eng::Collider> coll);
    eng::Routine BonusLevelWinEnumarator();
    // ---- end of firing, bullets and triggers ----

    // ---- hit, fail and win sequences ----
    // PlayerController_sequences.cpp: the red flash of a hit and the darkening before a
    // cylinder (vignette on high quality, fakePost on low), the fail sequences, the finish
    // check, the win sequence and the video stop with its melting gun.
    bool failInGame = false;                          // the level was lost on the track, not in the final stage
    eng::Color _oldfearColor{1.0f, 0.0f, 0.0f, 0.35f};  // scene: fakePost colour of a red flash
    eng::Ref<eng::ParticleSystem> _bombParticle;        // scene: explosion of a hard fail
    std::vector<eng::Ref<eng::ParticleSystem>> _confetiArray;  // scene: confetti of a win, played in order
    eng::Ref<eng::GameObject> _feverHand;               // scene: hidden with the hand at the video stop
    eng::Ref<eng::GameObject> _scarWeapon;              // scene: the gun that melts at the video stop
    std::vector<eng::Ref<eng::SkinnedMeshRenderer>> _scarMeshArray;  // scene: its melting parts
    int scaleDown = 0;                                  // melt steps since the gun last shrank

    eng::Routine stopRedFlash(float time);
    eng::Routine ScarLose(eng::Ref<eng::SkinnedMeshRenderer> renderer, float weight);
    // The fever's full exit at once (callers cancel the running fever routine first).
    eng::Routine FeverModeStopManuel(int i);
    // The sniper view's near plane goes back to what it was (once; nothing when it never moved).
    void RestoreScopeNearClip(eng::Transform* cam);
    float scopeNearClip_ = 0.0f;  // the camera's near plane before the sniper view, 0 when not moved
    // ---- end of hit, fail and win sequences ----

    // Counters the run reports in the exit line.
    int shotsFired = 0;

private:
    // The end of a sprint: the gun back in both hands (after the bonus run also the normal speed).
    void SprintStart();
    eng::Routine SprintEnd(bool bonus);
    std::vector<eng::Ref<eng::Transform>> gunStartParents_;  // where each tier root hung before the sprint

    // Losing the last weapon step ends the level.
    void LoseLastStep();
    void FailFromWeapon();
    void RefreshFinalEnemyHealth();
    Weapon::WeaponItemController* ItemController(int item) const;
    bool OnLastItem() const { return WeaponItemLevel >= static_cast<int>(_weaponItems.size()) - 1; }

    void DebugKeys();
    void Steer();
    void AutoFire();
    void CheckProgress();
    // The final stage manager's current target, when the stage has one.
    eng::Transform* CurrentFinalTarget() const;
};

}  // namespace Tolvane::Player
