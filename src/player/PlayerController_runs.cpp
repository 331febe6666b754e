// The soldier's scripted runs: the gun-down sprint before a lift and in the bonus run, the wall
// vault, the slide under the spikes into the final stage, the turn into a side track, the stop
// at the bonus safe, and the knife kill. Each is a timed sequence started by a trigger
// reaction, a look-ahead ray, the win sequence or a track object; its first step runs at once.
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/AbstractEnemy.h"
#include "final/DoubleFinalController.h"
#include "final/FinalManager.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "player/BonusLevelCollider.h"
#include "player/CameraController.h"
#include "player/KasaController.h"
#include "player/KnifeTrigger.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

REFLECT_MORE(PlayerController) {
    REFLECT_FIELDS(skybox, _customAnimation, _customHand, gunHandParent, _finalRot);
}

namespace {

constexpr float kSprintEndWait = 0.5f;
constexpr float kSprintRestoreWait = 0.22f;
constexpr float kHolsterSwing = 0.25f;  // the guns' swing from the hand down to the holster

const Vector3 kCameraEuler{16.37f, 5.9f, 0.0f};  // the follow camera's usual tilt

Animator* HandAnimator(const PlayerController& p) {
    return p._hand ? p._hand->gameObject()->GetComponent<Animator>() : nullptr;
}

Animator* TierAnimator(const Ref<Transform>& root) {
    return root ? root->gameObject()->GetComponent<Animator>() : nullptr;
}

void Show(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

Transform* CameraOf(PlayerController& p) {
    return p._cameraController ? p._cameraController->transform() : nullptr;
}

Collider* BodyCollider(PlayerController& p) {
    if (auto* box = p.GetComponent<BoxCollider>()) return box;
    return p.GetComponent<Collider>();
}

bool SniperFiring(const PlayerController& p) { return p.feverModeSniperScope && p.feverFire; }

}  // namespace

// ---- gun-down sprint ----

Routine PlayerController::ElevatorRun(bool start) {
    co_await NextFrame();
    if (start) SprintStart();
    else co_await SprintEnd(false);
}

Routine PlayerController::BonusLevelRun(bool start) {
    co_await NextFrame();
    if (start) {
        SprintStart();
        _forwardSpeed = Remote().GetFloat(Tuning::FinalRunSpeed, 12.0f);
    } else {
        co_await SprintEnd(true);
    }
}

void PlayerController::SprintStart() {
    _isRunning = true;
    Show(_laser, false);
    fireable = false;
    // Asked for in every frame a lift is in range: only the first call of a sprint finds the
    // guns still in the hands and records where they hung.
    if (gunStartParents_.size() < _weapons.size()) {
        gunStartParents_.resize(_weapons.size());
        GunStartPoses.resize(_weapons.size());
        GunStartRots.resize(_weapons.size());
    }
    for (size_t k = 0; k < _weapons.size(); ++k) {
        Transform* root = _weapons[k].get();
        if (!root) continue;
        if (Animator* a = TierAnimator(_weapons[k])) a->SetEnabled(false);
        if (!gunHandParent || root->parent() == gunHandParent.get()) continue;
        gunStartParents_[k] = root->parent();
        GunStartPoses[k] = root->localPosition();
        GunStartRots[k] = root->localEulerAngles();
        root->SetParent(gunHandParent.get(), true);
        // From where it hung in his hand the gun swings down into the holster.
        Tweens::LocalMove(root, Vector3::zero(), kHolsterSwing);
        Tweens::LocalRotateQuaternion(root, Quaternion::identity(), kHolsterSwing);
    }
    if (_anim) _anim->SetEnabled(false);
    if (Animator* hand = HandAnimator(*this)) {
        hand->SetEnabled(true);
        hand->SetBool("Run", true);
    }
}

Routine PlayerController::SprintEnd(bool bonus) {
    fireable = true;
    _forwardSpeed = _startForwardSpeed;
    if (Animator* hand = HandAnimator(*this)) hand->SetBool("Run", false);
    co_await WaitForSeconds(kSprintEndWait);

    if (Animator* hand = HandAnimator(*this)) hand->SetEnabled(false);
    if (_hand) _hand->SetLocalPosition(handOriginalPos);
    if (_anim) {
        _anim->SetEnabled(true);
        _anim->SetBool("Run", run);  // he runs on in his run cycle, or stands when he stopped
    }
    if (bonus) _forwardSpeed = _startForwardSpeed;
    // The guns go back where they hung in his hands.
    for (size_t k = 0; k < _weapons.size(); ++k) {
        Transform* root = _weapons[k].get();
        if (!root || !gunHandParent || root->parent() != gunHandParent.get()) continue;
        Transform* home = k < gunStartParents_.size() && gunStartParents_[k] ? gunStartParents_[k].get() : transform();
        Tweens::Kill(root);
        root->SetParent(home, true);
        root->SetLocalPosition(GunStartPoses[k]);
        root->SetLocalEulerAngles(GunStartRots[k]);
    }
    co_await WaitForSeconds(kSprintRestoreWait);

    for (const auto& root : _weapons)
        if (Animator* a = TierAnimator(root)) a->SetEnabled(true);
    _isRunning = false;
    Show(_laser, true);
}

// ---- wall vault ----

Routine PlayerController::JumpWall(Ref<Collider> coll) {
    if (Collider* body = BodyCollider(*this)) body->SetEnabled(false);
    if (coll) coll->SetEnabled(false);
    co_await NextFrame();

    fireable = false;
    control = false;
    const float groundY = transform()->position().y;
    Transform* cam = CameraOf(*this);
    const bool moveCamera = !SniperFiring(*this) && cam;
    if (moveCamera) {
        oldNormalParentCam = cam->parent();
        cam->SetParent(transform(), true);
        Tweens::LocalRotate(cam, {0.0f, 0.0f, -10.0f}, 0.3f).SetEase(Ease::Linear);
        _cameraController->closeCam = true;
    }
    if (_customAnimation) _customAnimation->SetTrigger("Jump");
    Tweens::Move(transform(), transform()->position() + transform()->forward() * 1.0f, 0.2f);
    co_await WaitForSeconds(0.22f);

    Ref<PlayerController> self(this);
    Tweens::Jump(transform(), transform()->position() + transform()->forward() * 4.0f, 2.0f, 1, 0.8f)
        .SetEase(Ease::Linear)
        .OnComplete([self, groundY] {
            if (!self) return;
            Vector3 p = self->transform()->position();
            p.y = groundY;
            self->transform()->SetPosition(p);
        });
    co_await WaitForSeconds(0.4f);

    if (!feverFire && (cam = CameraOf(*this))) Tweens::LocalRotate(cam, kCameraEuler, 0.4f).SetEase(Ease::Linear);
    co_await WaitForSeconds(0.4f);

    if (!SniperFiring(*this) && (cam = CameraOf(*this))) {
        _cameraController->closeCam = false;
        cam->SetParent(oldNormalParentCam.get(), true);
        oldNormalParentCam = nullptr;
    }
    if (!_finalFinishEnemies) fireable = true;
    control = true;
    WeaponVisualControl();
    if (Collider* body = BodyCollider(*this)) body->SetEnabled(true);
}

// ---- slide under the spikes into the final stage ----

Routine PlayerController::alttanGec(Ref<Collider> coll) {
    transform()->SetRotation(Quaternion::identity());
    Log::Write("alttangecElevatorRun");
    StartRoutine(ElevatorRun(false));
    Show(_crosshair, false);
    if (coll) coll->SetEnabled(false);
    co_await NextFrame();

    if (askerBacak) {
        askerBacak->SetActive(true);
        Vector3 p = askerBacak->transform()->localPosition();
        askerBacak->transform()->SetLocalPosition({p.x, p.y, p.z - 5.0f});
    }
    fireable = false;
    control = false;
    const Vector3 lp = transform()->localPosition();
    startPosBeforeFinal = {0.0f, lp.y, lp.z};
    startRotBeforeFinal = transform()->localEulerAngles();
    Transform* cam = CameraOf(*this);
    if (!SniperFiring(*this) && cam) {
        oldNormalParentCam = cam->parent();
        cam->SetParent(transform(), true);
        _cameraController->closeCam = true;
    }
    _forwardSpeed *= 2.0f;
    Tweens::Kill(transform());
    Tweens::LocalMoveY(transform(), lp.y - 1.0f, 0.4f);
    if (askerBacak) Tweens::LocalMoveZ(askerBacak->transform(), 0.0f, 0.5f);
    Tweens::LocalRotate(transform(), _finalRot, 0.4f);
    // The gun's return started above resumes after this sequence in this same frame and puts
    // the running speed back; the slide takes its double speed from the next frame on.
    co_await NextFrame();
    _forwardSpeed = 2.0f * _startForwardSpeed;
    co_await WaitForSeconds(1.0f - Time::deltaTime);

    Tweens::Kill(transform());
    Log::Write("1snGecti");
    Tweens::LocalMoveX(transform(), 0.0f, 0.4f);
    if (askerBacak) Tweens::LocalMoveZ(askerBacak->transform(), -5.0f, 0.5f);
    Tweens::LocalMoveY(transform(), startPosBeforeFinal.y, 0.4f);
    Tweens::LocalRotate(transform(), startRotBeforeFinal, 0.4f);
    co_await WaitForSeconds(0.4f);

    if (askerBacak) {
        askerBacak->SetActive(false);
        Vector3 p = askerBacak->transform()->localPosition();
        askerBacak->transform()->SetLocalPosition({p.x, p.y, p.z + 5.0f});
    }
    _forwardSpeed = _startForwardSpeed;
    if (_cameraController) _cameraController->closeCam = false;
    if ((cam = CameraOf(*this))) {
        cam->SetParent(oldNormalParentCam.get(), true);
        oldNormalParentCam = nullptr;
    }
    _finalControl = true;
    fireable = true;
    control = true;
    if (_finalFinishEnemiesFeverOpened && Prefs().GetInt(Keys::Level, 0) % 4 == 0)
        feverRoutine = StartRoutine(FearModeEnumarator(WeaponLevel - 3));
    Show(_crosshair, Remote().GetBool(Tuning::LevelEndCroshair, true));
    Show(_laser, Remote().GetBool(Tuning::LevelEndLazer, true));
}

// ---- the bonus safe ----

Routine PlayerController::BonusLevelWinEnumarator() {
    co_await NextFrame();
    if (_isRunning) StartRoutine(BonusLevelRun(false));
    if (_anim) _anim->SetBool("Run", false);
    run = false;
    fearOn = true;  // five shots for one while he shoots the safe open
    co_await WaitForSeconds(0.15f);

    kasaHit = true;
    StartRoutine(KasaHitHaptic());
    if (KasaController::instance) KasaController::instance->PlayHitAnim();
    co_await WaitForSeconds(2.0f);

    kasaHit = false;
    gameOn = false;
    if (fearOn) {
        StopRoutine(feverRoutine);
        StartRoutine(FeverModeStopManuel(WeaponLevel - 3));
    }
    Show(_laser, false);
    if (!KasaController::instance) co_return;
    KasaController::instance->PlayAnim();
    safeOpened = true;
    co_await WaitForSeconds(1.0f);

    if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenWinUI();
}

Routine PlayerController::KasaHitHaptic() {
    co_await NextFrame();
    while (kasaHit) {
        Haptics::Get().Play(HapticType::Light);
        co_await WaitForSeconds(0.1f);
    }
}

// ---- knife kill ----

Routine PlayerController::KnifeKill(Ref<Collider> coll) {
    co_await NextFrame();
    Show(_customHand, true);
    if (_customAnimation) _customAnimation->SetTrigger("Knife");
    co_await WaitForSeconds(0.4f);

    if (coll) {
        auto* knife = coll->gameObject()->GetComponent<KnifeTrigger>();
        if (knife && knife->_abstractEnemy) {
            Enemy::AbstractEnemy* enemy = knife->_abstractEnemy.get();
            enemy->OnHit(10000, enemy->transform()->forward());
            ++knifeKills;
        }
    }
    co_await WaitForSeconds(0.6f);
}

// ---- turn into a side track ----

Routine PlayerController::TurnWayEnumrator(Ref<Collider> coll) {
    fireable = false;
    _egilebilir = false;
    Tweens::Kill(transform());
    auto* side = coll ? coll->gameObject()->GetComponent<Final::DoubleFinalController>() : nullptr;
    if (side && side->_finalManager) _finalManager = side->_finalManager->gameObject();
    if (coll) coll->SetEnabled(false);
    Transform* parent = side ? side->_parent.get() : nullptr;
    if (SniperFiring(*this)) transformToSet = parent;
    else if (Transform* cam = CameraOf(*this); cam && parent) cam->SetParent(parent, true);
    co_await WaitForSeconds(0.2f);

    // He runs along his parent's z axis: under the turned section he runs along it.
    if ((parent = side ? side->_parent.get() : nullptr)) {
        transform()->SetParent(parent, true);
        Ref<PlayerController> self(this);
        Tweens::LocalRotateQuaternion(transform(), Quaternion::identity(), 1.0f).SetEase(Ease::Linear).OnComplete([self] {
            if (self) self->fireable = true;
        });
    } else {
        fireable = true;
    }
    co_await WaitForSeconds(1.0f);
    _egilebilir = true;
}

}  // namespace Tolvane::Player
