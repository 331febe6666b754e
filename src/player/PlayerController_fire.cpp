// The soldier's shots and his look-ahead. Fire takes a bullet and a casing from the pool, aims
// the bullet along the soldier's forward direction (the camera's in the sniper-scope fever) and
// plays the guns' fire animation. Two rays cast every frame of the run react to what is right
// in front of him before any contact: walls and cylinders end the run (a cylinder first knocks
// him back once), the end dummy wins, the video stop starts its melt, and a lift ahead makes
// him lower his gun and sprint.
#include <limits>

#include "barrier/LiftController.h"
#include "barrier/SilindirController.h"
#include "barrier/Wall.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "player/BulletController.h"
#include "player/CasingController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

// The fields and methods of this part of the soldier, added to his reflection record.
REFLECT_MORE(PlayerController) {
    REFLECT_FIELDS(_rayTrigger);
    REFLECT_METHODS(Fire, PlayFireAnimationAllWeapon, InstatiateKovan, HardFail, NewFinishEvent, DelayForVideo,
        FailGameEvent, stopFever, BonusLevelWinEnumarator);
}

namespace {
constexpr int kMinigunTier = 21;
constexpr int kM249Tier = 19;
constexpr float kForwardRayExtra = 0.2f;
constexpr float kLiftRayRaise = 1.0f;
constexpr float kLongLiftRange = 60.0f;
constexpr float kJumpBack = 10.0f;
// A casing of mass 1 pushed by a force over one physics step (0.02 s): its speed in units per
// second per unit of force.
constexpr float kCasingKick = 0.02f;

Manager::ObjectPooling* Pool(const Ref<Manager::ObjectPooling>& own) {
    return own ? own.get() : Manager::ObjectPooling::Instance.get();
}
}  // namespace

// ---- shots ----

void PlayerController::Fire() {
    ++shotsFired;
    AdjustWeaponStatus();

    Vector3 start = firePos;
    Vector3 direction = transform()->forward();
    bool minigun = WeaponLevel == kMinigunTier;
    if (feverModeSniperScope && feverFire) {
        if (Camera* cam = Camera::MainIn(*world())) {
            start = cam->transform()->position();
            direction = cam->transform()->forward();
        }
    } else if (WeaponLevel == kMinigunTier) {
        if (_minigunFirePoss) start.y = _minigunFirePoss->position().y;
    } else if (WeaponLevel == kM249Tier) {
        if (_m249FirePoss) start.y = _m249FirePoss->position().y;
    }

    if (Manager::ObjectPooling* pool = Pool(_objectPooling)) {
        const std::string_view tag = bulletName.empty() ? PoolTags::HeawyBullet : std::string_view(bulletName);
        if (GameObject* bullet = pool->SpawnFromPool(tag, start, Quaternion::identity())) {
            if (auto* b = bullet->GetComponent<Weapon::BulletController>()) {
                if (minigun) b->FireMinigun(_playerDamage, direction, fearOn);
                else b->Fire(_playerDamage, direction, fearOn);
            }
        }
    }
    PlayFireAnimationAllWeapon();
    InstatiateKovan();
    eng::Sound::Play(Sounds::ShotFor(WeaponLevel));
}

void PlayerController::PlayFireAnimationAllWeapon() {
    for (const auto& anim : _weaponAnimationArray)
        if (anim && anim->gameObject()->activeInHierarchy()) anim->SetTrigger("Fire");
}

void PlayerController::InstatiateKovan() {
    Manager::ObjectPooling* pool = Pool(_objectPooling);
    if (!pool) return;
    GameObject* casing = pool->SpawnFromPool(PoolTags::BosKovan, kovanPos, Quaternion::identity());
    if (!casing) return;
    casing->transform()->SetLocalScale(Vector3{bulletScale, bulletScale, bulletScale});
    eng::Sound::Play(Sounds::Casing);
    if (auto* flight = casing->GetComponent<Weapon::CasingController>()) {
        // The kick of a unit force over one physics step (0.02 s), out to the right, up and
        // forward.
        const float right = Random::Range(40.0f, 150.0f), up = Random::Range(80.0f, 120.0f),
                    forward = Random::Range(80.0f, 120.0f);
        flight->Throw(Vector3{right, up, forward} * kCasingKick);
    }
}

void PlayerController::FireTimeControl() {
    if (_fireTime < _fireRatePerSecond) _fireTime += Time::deltaTime;
}

// ---- look-ahead ----

void PlayerController::WinOnTrack() {
    if (_anim) _anim->SetBool("Run", false);
    gameOn = false;
    if (feverModeSniperScope) stopFever();
    AnalyticsService().Event(std::to_string(levelUpCount) + "_level_up_count_on_win", Prefs().GetInt(Keys::Level, 1));
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->OpenWinUI();
}

void PlayerController::RayForwardControl() {
    Transform* t = transform();
    const Vector3 origin = t->position();
    const Vector3 forward = t->forward();
    const uint32_t mask = static_cast<uint32_t>(_rayTrigger);
    auto hit = Physics::Raycast(*world(), origin, forward, dirFirePos + kForwardRayExtra, mask);
    if (!hit || !_rayable) return;

    Collider* coll = hit->collider;
    GameObject* obj = coll->gameObject();
    if (obj->CompareTag(Tags::Wall)) {
        coll->SetEnabled(false);
        if (auto* wall = obj->GetComponent<Barrier::Wall>()) wall->DestroyWall();
        HardFail();
    } else if (obj->CompareTag(Tags::Silindir)) {
        if (Prefs().GetInt(Keys::Level, 1) != 1) {
            if (Remote().GetBool(Tuning::SilindirJump, true) && _jumpCount <= 0) {
                // Knocked back once: the soldier bounces off the cylinder and runs on.
                run = false;
                _rayable = false;
                Vector3 back = t->localPosition();
                back.z -= kJumpBack;
                Tweens::LocalJump(t, back, 2.0f, 1, 0.7f).SetEase(Ease::OutSine).OnComplete([this] {
                    run = true;
                    _rayable = true;
                    _jumpCount += 1;
                });
            } else {
                coll->SetEnabled(false);
                HardFail();
            }
        }
    } else if (obj->CompareTag(Tags::KuklaTrigger)) {
        WinOnTrack();
    } else if (obj->CompareTag(Tags::Video)) {
        gameOn = false;
        StartRoutine(DelayForVideo());
    }

    // Darkening of the screen edges while a cylinder is close ahead; once per cylinder.
    if (!ekranKararma) return;
    auto ahead = Physics::Raycast(*world(), origin, forward, distanceSilindir + dirFirePos, mask);
    if (ahead) {
        if (ahead->collider->gameObject()->CompareTag(Tags::Silindir)) {
            auto* cylinder = ahead->collider->gameObject()->GetComponent<Barrier::SilindirController>();
            if (cylinder && !cylinder->vignetteOpen) {
                Log::Write("acti");
                _foundSilindir = true;
                StartRoutine(ScreenRedPauseable(true));
                cylinder->vignetteOpen = true;
            }
        }
    } else if (_foundSilindir) {
        _foundSilindir = false;
        StartRoutine(ScreenRedPauseable(false));
        Log::Write("Kapadi");
    }
}

void PlayerController::RayFireableControl() {
    Transform* t = transform();
    const Vector3 origin = t->position() + Vector3{0.0f, kLiftRayRaise, 0.0f};
    const Vector3 forward = t->forward();
    const uint32_t mask = static_cast<uint32_t>(_rayTrigger);

    auto near = Physics::Raycast(*world(), origin, forward, elevatorCloseRange, mask);
    if (near && near->collider->gameObject()->CompareTag(Tags::EnvoirmentTriggerTag)) {
        // Asked for in every frame the lift is in range: a gun raised again while the lift is
        // still ahead goes down again.
        fireable = false;
        StartRoutine(ElevatorRun(true));
        Log::Write("elevatorBeforeElevatorRun");
        _forwardSpeed = _elevatorForwardSpeed;
        Log::Write("Deydi");
    }

    if (liftFeverClamped) return;
    auto far = Physics::Raycast(*world(), origin, forward, kLongLiftRange, mask);
    if (far && far->collider->gameObject()->CompareTag(Tags::EnvoirmentTriggerTag)) {
        if (auto* liftCtrl = far->collider->gameObject()->GetComponent<Barrier::LiftController>())
            liftCtrl->PlayerFearableControl();
        liftFeverClamped = true;
    }
}

Transform* PlayerController::GetClosestEnemy(const std::vector<Ref<Transform>>& enemies) const {
    Transform* best = nullptr;
    float bestDist = std::numeric_limits<float>::infinity();
    const Vector3 me = transform()->position();
    for (const auto& e : enemies) {
        if (!e || !e->gameObject()->GetComponent<BoxCollider>()) continue;
        const float d = (e->position() - me).sqrMagnitude();
        if (d < bestDist) {  // strictly nearer: on equal distances the earlier entry stays
            bestDist = d;
            best = e.get();
        }
    }
    return best;
}

}  // namespace Tolvane::Player
