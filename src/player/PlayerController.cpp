/*
 * Runs the soldier from set-up to the end of the track. Awake and Start load saved progress and
 * remote tuning, and nothing moves until PlayButton sets gameOn, run and control. Each Update then
 * steers, fires, steps forward, clamps the sideways position and checks progress, in that order.
 * The fire timer is shared by automatic fire and the debug key, and the last mouse point turns the
 * pointer's position into a drag per frame. Reaching the end clears gameOn and starts the win
 * routine.
 */
#include "player/PlayerController.h"

#include <cmath>
#include <limits>

#include "ads/AdManager.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/track_bounds.h"
#include "boot/tuning_keys.h"
#include "final/FinalManager.h"
#include "final/FinalTargetController.h"
#include "player/CameraController.h"
#include "player/ObjectPooling.h"
#include "player/WeaponManager.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/input.h"
#include "platform/remote.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "shop/SkinButton.h"
#include "ui/UIManager.h"

using namespace eng;

REFLECT_ENUM(Tolvane::Player::GraphicSettings, {{"_low", 0}, {"_high", 1}});

namespace Tolvane::Player {

REFLECT(PlayerController, "PlayerController") {
    REFLECT_FIELDS(_swipeSpeed, _finalSwipeSpeed, _weaponManager, _cameraController, _finalManager, _finishPoint,
        silindirHitParticle, askerBacak, feverFirePosPrefab, _hand, _laser, _crosshair, _adManagerPrefab,
        _graphicSettings);
    REFLECT_METHODS(PlayButton, setSpeedBackToNormal, CloseCharacterRun, OpenCharacterRun, FinalWinAction);
}

PlayerController::PlayerController() = default;

// ---- creation ----

void PlayerController::Awake() {
    ProgressStore& store = Prefs();
    // A stored damage of 0 means it was never set.
    if (store.GetInt(Keys::DamageCount) == 0) store.SetInt(Keys::DamageCount, 1);
    if (!silindirHitParticle) silindirHitParticle = const_cast<GameObject*>(Resources::Load("SilindirHitParticle"));
    Input::multiTouchEnabled = false;
    _egilebilir = true;
    _skinButtonArray.clear();
    if (askerBacak) askerBacak->SetActive(false);
    _egilmeSpeed = Remote().GetFloat(Tuning::EgilmeSpeed, 1.0f);

    if (GameObject* skinPanel = world()->FindWithTag(Tags::SkinPanel)) {
        std::vector<Shop::SkinButton*> buttons;
        skinPanel->GetComponentsInChildren<Shop::SkinButton>(buttons);
        for (auto* b : buttons) _skinButtonArray.emplace_back(b);
        // Hidden only after the buttons are collected, since that search does not ask for inactive
        // objects.
        skinPanel->SetActive(false);
    }

    AdManager::EnsureExists(*world(), _adManagerPrefab.get());
    gameOn = false;
    AdjustStartWeapon();
}

// ---- first frame ----

void PlayerController::Start() {
    ProgressStore& store = Prefs();
    RemoteSettings& remote = Remote();
    // A stored rate of 0 is replaced first, because the next step divides by it. The result is the
    // time between shots in seconds: a rate of 4 gives 0.25.
    if (store.GetFloat(Keys::FireRate) == 0.0f)
        store.SetFloat(Keys::FireRate, remote.GetFloat(Tuning::StartFireRate, Tuning::kStartFireRate));
    _fireRatePerSecond = 1.0f / store.GetFloat(Keys::FireRate);

    finalMode = remote.GetInt(Tuning::FinalModeGunGang, 0);
    ekranKararma = remote.GetBool(Tuning::SilindirCloseEkran, true);
    distanceSilindir = remote.GetFloat(Tuning::SilindirDistance, 3.5f);

    if (Manager::UIManager::Instance) {
        Transform* ui = Manager::UIManager::Instance->transform();
        if (ui->childCount() > 0) {
            fakePost = ui->GetChild(0)->gameObject();
            fakePost->SetActive(false);
        }
    }
    Haptics::Get().SetEnabled(true);

    AdjustWeaponStatus();
    if (_weaponManager) {
        _weaponManager->AdjustFireDelay();
        // The timer starts at the weapon's delay, which counts towards the first interval.
        _fireTime = _weaponManager->fireDelay;
    }
    _objectPooling = ObjectPooling::Instance;
    _anim = GetComponent<Animator>();
    if (!_anim) _anim = GetComponentInChildren<Animator>();

    // With a stored damage of 1 this gives 2, or 3 while the stored level is 1.
    _playerDamage = store.GetInt(Keys::DamageCount) + 1;
    if (store.GetInt(Keys::Level, 0) == 1) _playerDamage += 1;

    RefreshWeapon();
    WeaponVisualControl();
    AdjustWeaponMaterial();
    onUpgradeWeaponLevel.Invoke(WeaponLevel, true);

    _forwardSpeed = _startForwardSpeed = remote.GetFloat(Tuning::ForwardSpeed, Tuning::kForwardSpeed);
    feverModeReloadSpeed = remote.GetFloat(Tuning::FeverModeReloadSpeed, 2.0f);
    _elevatorForwardSpeed = remote.GetFloat(Tuning::ElevatorForwardSpeed, 13.0f);
    elevatorCloseRange = remote.GetFloat(Tuning::ElevatorRunRange, 15.0f);
    feverModeSniperScope = remote.GetBool(Tuning::FeverModeSniperScope, false);

    if (_hand) handOriginalPos = _hand->localPosition();

    if (feverModeSniperScope && feverFirePosPrefab) {
        GameObject* pos = Instantiate(feverFirePosPrefab.get());
        feverFirePos = pos->transform();
        feverFirePos->SetLocalScale(Vector3::zero());
        feverFirePos->SetParent(transform());
        // Set in world space after the parenting, so the point starts ten units ahead whatever the
        // parenting did to its place. As a child it then travels with him.
        feverFirePos->SetPosition(transform()->position() + transform()->forward() * 10.0f);
    }
    _remoteOtoFire = remote.GetBool(Tuning::OtoFire, true);
}

// ---- tap to play ----

void PlayerController::PlayButton() {
    // A second tap during a run must not report the level start again.
    if (gameOn) return;
    control = gameOn = run = true;
    if (_anim) _anim->SetBool("Run", true);
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->StartButton();
    AnalyticsService().LevelStarted(Prefs().GetInt(Keys::Level, 1));
    // Without this the first drag would be measured from an old pointer position.
    lastMousePoint = Input::mousePosition();
}

// ---- per frame ----

void PlayerController::Update() {
    DebugKeys();

    if (feverModeSniperScope && feverFire && feverFirePos) {
        // LookAt points it at the soldier, and the half turn added to the yaw swings it round to
        // face away from him.
        feverFirePos->LookAt(transform()->position());
        Vector3 e = feverFirePos->localEulerAngles();
        feverFirePos->SetLocalEulerAngles({e.x, e.y + 180.0f, e.z});
        if (_laser) _laser->SetActive(false);
    }

    const float dt = Time::deltaTime;
    if (gameOn) {
        if (Input::GetMouseButtonDown(0)) {
            if (control) lastMousePoint = Input::mousePosition();
            press = true;
        }
        if (control) {
            Steer();
            AutoFire();
        }
        // Handled after Steer, so the movement of the release frame still counts.
        if (Input::GetMouseButtonUp(0)) press = false;

        if (run) {
            Vector3 p = transform()->localPosition();
            p += Vector3::forward() * _forwardSpeed * dt;
            transform()->SetLocalPosition(p);
        }

        // Read again after steering and running, so the clamp sees both. The two stored values are
        // the lower and upper limit of x: with -1 and 1, an x of 1.4 becomes 1.
        Vector3 p = transform()->localPosition();
        const float lo = _changeClamp ? _newClampX : Track::kLeftBound;
        const float hi = _changeClamp ? _newClampY : Track::kRightBound;
        if (p.x < lo || p.x > hi) {
            p.x = Mathf::Clamp(p.x, lo, hi);
            transform()->SetLocalPosition(p);
        }

        // The ray checks still run in the frame where CheckProgress clears gameOn.
        CheckProgress();
        RayForwardControl();
        RayFireableControl();
    } else if (Input::GetMouseButtonDown(0)) {
        press = true;
    }

    // The timer stops growing once an interval has passed, so a long pause earns one shot and not
    // a burst. It also runs while gameOn is false.
    if (_fireTime < _fireRatePerSecond) _fireTime += dt;
    if (fearOn && feverRuns > 0) feverSeconds += dt;
}

void PlayerController::Steer() {
    Transform* t = transform();
    const float dt = Time::deltaTime;

    if (_finalControl && !_canMoveFinal && finalMode == 3) {
        if (Transform* enemy = GetClosestEnemy(finalEnemies)) {
            Vector3 target = enemy->position();
            // Levelled to his own height, so he turns sideways without tilting up or down.
            target.y = t->position().y;
            Tweens::LookAt(t, target, 0.2f);
        }
    }

    if (press) {
        difference = Input::mousePosition() - lastMousePoint;
        if (!_finalControl) {
            Vector3 p = t->localPosition();
            if (feverModeSniperScope) {
                p.x += difference.x * dt * _swipeSpeed;
                t->SetLocalPosition(p);
            } else {
                // At most one unit per frame either way, so a fast flick cannot throw him across
                // the track.
                fixedSwipe = Mathf::Clamp(dt * difference.x * _swipeSpeed, -1.0f, 1.0f);
                p.x += fixedSwipe;
                t->SetLocalPosition(p);
                // He leans into the drag, rolling about the track's forward axis: the lean is
                // taken in his parent's frame, so on a turned side track he keeps facing along it.
                if (_egilebilir && _egilmeSpeed != 0.0f) {
                    // The share of the lean taken this frame, at most 0.02. With a speed of 1, a
                    // frame of 0.01 s gives 0.01 and one of 0.05 s gives 0.02.
                    fixedBukulme = Mathf::Clamp(dt * _egilmeSpeed, 0.0f, 0.02f);
                    if (difference.x != 0.0f) {
                        // The drag distance serves as the roll in degrees: a drag of 30 aims at 30
                        // degrees, of which a share of 0.02 adds about 0.6 this frame when he
                        // stands upright.
                        t->SetLocalRotation(
                            Quaternion::Lerp(t->localRotation(), Quaternion::Euler(0, 0, difference.x), fixedBukulme));
                    } else {
                        // A still finger straightens him ten times as fast as he leans, by up to
                        // 0.2 of the way per frame.
                        t->SetLocalRotation(Quaternion::Lerp(t->localRotation(), Quaternion::identity(), 10.0f * fixedBukulme));
                    }
                }
            }
        } else if (!_canMoveFinal) {
            // In final mode 2 he still slides sideways; in modes 0 and 1 the drag turns him on the
            // spot.
            if (finalMode == 2) {
                Vector3 p = t->localPosition();
                p.x += difference.x * dt * _swipeSpeed;
                t->SetLocalPosition(p);
            } else if ((finalMode == 0 || finalMode == 1) && !_finalSwipe) {
                Vector3 e = t->localEulerAngles();
                if (Remote().GetInt(Tuning::CanMoveVertical, 0) == 0) e.x -= difference.y * dt * _finalSwipeSpeed;
                e.y += difference.x * dt * _finalSwipeSpeed;
                // Pitch stays within 30 degrees and yaw within 40, and a bound of 0 removes the
                // roll.
                t->SetLocalRotation(ClampRotation(Quaternion::Euler(e), Vector3{30, 40, 0}));
            }
        }
        // Moved on every pressed frame, so the next difference covers one frame and not the whole
        // drag.
        lastMousePoint = Input::mousePosition();
    } else if (!_finalControl && _egilmeSpeed != 0.0f && _egilebilir) {
        // After release he straightens by the share left from the last frame that leaned him.
        t->SetLocalRotation(Quaternion::Lerp(t->localRotation(), Quaternion::identity(), 10.0f * fixedBukulme));
    }
}

void PlayerController::AutoFire() {
    if (fearOn) {
        // Fever fires five times as fast: an interval of 0.25 s becomes 0.05 s. It returns before
        // the remote switch for automatic fire is read, so that switch does not affect it.
        if (_fireTime >= _fireRatePerSecond / 5.0f && fireable) {
            Fire();
            _fireTime = 0.0f;
        }
        return;
    }
    if (!_remoteOtoFire) return;
    // A soldier on tier 0 at item 0 or 1, or one who started on tier 1 and is still at its
    // item 0, does not fire yet.
    const bool armed = WeaponLevel != 0 || WeaponItemLevel > 1;
    const bool freshTierOne = WeaponLevel == 1 && _startLevel == 1 && WeaponItemLevel == 0;
    if (armed && _fireTime >= _fireRatePerSecond && fireable && !freshTierOne) {
        Fire();
        _fireTime = 0.0f;
    }
}

// Gives null when the manager or its current target is absent, which CheckProgress takes as a win
// once the final has begun.
Transform* PlayerController::CurrentFinalTarget() const {
    if (!_finalManager) return nullptr;
    auto* manager = _finalManager->GetComponent<Final::FinalManager>();
    if (!manager || !manager->_currentFinalTarget) return nullptr;
    return manager->_currentFinalTarget->transform();
}

void PlayerController::CheckProgress() {
    if (!final) {
        if (Manager::UIManager::Instance) Manager::UIManager::Instance->AdjustmentLevelBar(transform(), _finishPoint.get());
        return;
    }
    if (Transform* target = CurrentFinalTarget()) {
        // Passed along the track he runs on (his parent's z axis), which is the world's z
        // unless he turned into a side track.
        const Transform* track = transform()->parent();
        // His localPosition is in the parent's frame, so the target is brought into that frame
        // before the two z values are compared.
        const float targetZ = track ? track->InverseTransformPoint(target->position()).z : target->position().z;
        if (transform()->localPosition().z > targetZ) {
            Log::Write("asdasd win");
            // Cleared before the routine starts, so Update does not come back here and start a
            // second one.
            gameOn = run = false;
            StartRoutine(FinalWinAction());
        }
    } else {
        Log::Write("win");
        gameOn = run = false;
        StartRoutine(FinalWinAction());
    }
}

void PlayerController::DebugKeys() {
    if (Input::GetKeyDown(Key::Y))
        Log::Write("asdasd = " + std::to_string(Prefs().GetInt(Keys::SelectedWeaponLevel)));
    if (Input::GetKeyDown(Key::S)) Log::Write(std::to_string(Prefs().GetInt(Keys::TargetCount)));
    if (Input::GetKeyDown(Key::O)) {
        if (_anim) _anim->SetBool("Run", false);
        gameOn = false;
        if (Manager::UIManager::Instance) {
            Manager::UIManager::Instance->normalFail = false;
            Manager::UIManager::Instance->OpenFailUI();
        }
    }
    if (Input::GetKeyDown(Key::V)) {
        if (_anim) _anim->SetBool("Run", false);
        gameOn = false;
        if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenWinUI();
    }
    // Space ignores fireable and the weapon tier but keeps to the normal interval, even in fever.
    if (Input::GetKey(Key::Space) && _fireTime >= _fireRatePerSecond) {
        Fire();
        _fireTime = 0.0f;
    }
    if (Input::GetKeyDown(Key::D)) LevelUp(5);
    if (Input::GetKeyDown(Key::F)) LevelDown();
}

// ---- operations ----

void PlayerController::ChangeClamp(float x, float y) {
    // Only stores the limits; they take effect while _changeClamp is set. The smaller one goes
    // first.
    _newClampX = x;
    _newClampY = y;
}

Quaternion PlayerController::ClampRotation(Quaternion q, Vector3 bounds) {
    // Per axis: the angle whose half-tangent the component holds, clamped to +-bound.
    float comps[3] = {q.x, q.y, q.z};
    for (int a = 0; a < 3; ++a) {
        // The factor is 360 / pi, turning a half angle in radians into a full angle in degrees.
        // For a pure yaw of 60, y / w is 0.577, which gives 60; a bound of 40 cuts it, and the
        // tangent of 20 degrees, 0.364, goes back. Dividing by w also makes 350 degrees read as
        // -10.
        float angle = 114.59156f * std::atan(comps[a] / q.w);
        angle = Mathf::Clamp(angle, -bounds[a], bounds[a]);
        comps[a] = std::tan(0.008726646f * angle);
    }
    // With w at 1 the components are the half-tangents themselves, so the rotation lies in their
    // ratio to w and the length is generally not 1.
    return {comps[0], comps[1], comps[2], 1.0f};
}

// Reads the same setting and fallback as Start, not the speed saved there.
void PlayerController::setSpeedBackToNormal() { _forwardSpeed = Remote().GetFloat(Tuning::ForwardSpeed, Tuning::kForwardSpeed); }


// The weapon tiers, firing, the look-ahead rays and the result sequences arrive with their
// own features; the soldier already calls them at the right moments.

}  // namespace Tolvane::Player
