/*
 * The Fire methods only set up flight state; Update then moves the bullet and, for the soldier's
 * shots, casts both rays from the position before the step. A hit picks its reaction by the
 * target's tag, and most reactions switch the bullet's object off, which clears fireON through
 * OnDisable and leaves it ready for another shot. _finish and _isTriggerPaper limit repeated hits
 * within one flight and are reset by FireShot. Bullet holes and cylinder effects come from the
 * shared InstanceRings, so targets keep references to ring objects.
 */
#include "player/BulletController.h"

#include "barrier/Barrel.h"
#include "barrier/PaperController.h"
#include "barrier/SilindirController.h"
#include "barrier/Wall.h"
#include "boot/object_tags.h"
#include "boot/sound_names.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyColliderParent.h"
#include "enemy/ScoutTowerController.h"
#include "enemy/ShieldControl.h"
#include "enemy/ShieldEnemyController.h"
#include "enemy/ShieldPatrolEnemyController.h"
#include "final/FinalTargetController.h"
#include "platform/audio.h"
#include "platform/instance_ring.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "player/PlayerController.h"
#include "shop/WeaponChess.h"
#include "ui/NotificationManager.h"

using namespace eng;

namespace Tolvane::Weapon {

REFLECT(BulletController, "BulletController") {
    REFLECT_FIELDS(_enemyMask, _wallMask, _shieldImpact, _bulletHolePrefab, bulletSpeed, _enemyBulletSpeed);
    REFLECT_METHODS(SetActiveFalse);
}

void BulletController::Awake() {
    _playerController = world()->FindObjectOfType<Player::PlayerController>();
    // Holes and cylinder hit effects come from rings made with the level (the first bullet of
    // the pool makes them), so a running level allocates nothing for them.
    auto& rings = world()->Get<InstanceRings>();
    if (_bulletHolePrefab) rings.Prepare(_bulletHolePrefab.get(), kHoleRing);
    if (_playerController && _playerController->silindirHitParticle)
        rings.Prepare(_playerController->silindirHitParticle.get(), kHitEffectRing);
}

// Update returns at once while this is false, so a bullet switched on again stays where it is put
// until a Fire method runs.
void BulletController::OnDisable() { fireON = false; }

// ---- shots ----

void BulletController::FireShot(int dmg, Vector3 target, bool feverBullet, float spreadYMin, float spreadYMax) {
    // The same object may have flown as an enemy bullet before, so the flag has to be reset for
    // the soldier's shot.
    _enemyBullet = false;
    const float dx = Random::Range(-0.01f, 0.01f);
    const float dy = Random::Range(spreadYMin, spreadYMax);
    // The spread is added on the world x and y axes, and the sum is not normalised. The length of
    // `target` therefore scales the speed: a length of 2 doubles it.
    _randDirection = target + Vector3{dx, dy, 0.0f};
    damage = dmg;
    // The model faces the aim without the spread. A zero vector has no facing, so the old rotation
    // stays.
    if (target.sqrMagnitude() > 0.0f) transform()->SetRotation(Quaternion::LookRotation(target));
    // The range is measured from here, so the bullet must be placed at its starting point before
    // Fire is called.
    startPosZ = transform()->position().z;
    _finish = false;
    _isTriggerPaper = false;
    fireON = true;
    _feverBullet = feverBullet;
}

void BulletController::Fire(int dmg, Vector3 target, bool feverBullet) { FireShot(dmg, target, feverBullet, -0.015f, 0.015f); }

void BulletController::FireMinigun(int dmg, Vector3 target, bool feverBullet) {
    // Both limits are positive, so the stream climbs: for an aim of (0, 0, 1) it is 0.6 to 1.1
    // units higher after 20 units.
    FireShot(dmg, target, feverBullet, 0.03f, 0.055f);
}

// Sets neither rotation, damage nor startPosZ; the enemy branch of Update uses none of them.
void BulletController::FireEnemyShot(Vector3 target) {
    const float dx = Random::Range(-0.01f, 0.01f);
    const float dy = Random::Range(-0.015f, 0.015f);
    _randDirection = target + Vector3{dx, dy, 0.0f};
    fireON = true;
    _enemyBullet = true;
    _finish = false;
}

void BulletController::SetActiveFalse() { gameObject()->SetActive(false); }

// The reference is taken by value because the routine outlives the call, and it is tested after
// the wait in case the object was destroyed meanwhile.
Routine BulletController::setActiveFalse(Ref<GameObject> obj, float delay) {
    co_await WaitForSeconds(delay);
    if (obj) obj->SetActive(false);
}

// ---- flight ----

void BulletController::Update() {
    if (!fireON) return;
    Transform* t = transform();
    const float dt = Time::deltaTime;
    if (_enemyBullet) {
        t->SetPosition(t->position() + _randDirection * _enemyBulletSpeed * dt);
        return;
    }
    // Both tests run even when the wall test has already retired the bullet.
    WallHoleControl();
    // A bullet stopped by a wall can thus still hit an enemy in ray reach during the same frame.
    RayControl();
    // With an aim of length 1 at 145 units per second, a 1/60 s frame moves about 2.4 units, less
    // than the 3.5 unit ray, so successive rays overlap. Raising bulletSpeed eats into that
    // overlap.
    const Vector3 p = t->position() + _randDirection * bulletSpeed * dt;
    t->SetPosition(p);
    // Only forward z counts: a bullet fired at z = 12 retires on reaching 52.
    if (p.z - startPosZ >= kRange) gameObject()->SetActive(false);
}

GameObject* BulletController::MakeHole(const Vector3& point, const Vector3& normal, Transform* onto) {
    if (!_bulletHolePrefab) return nullptr;
    const Quaternion facing = normal.sqrMagnitude() > 0.0f ? Quaternion::LookRotation(normal) : Quaternion::identity();
    // As a child of `onto`, the hole moves with its target. The result can be null, so callers
    // test it before listing it.
    return world()->Get<InstanceRings>().Take(_bulletHolePrefab.get(), point, facing, onto);
}

void BulletController::WallHoleControl() {
    auto hit = Physics::Raycast(*world(), transform()->position(), _randDirection, kRayLength,
                                static_cast<uint32_t>(_wallMask));
    if (!hit) return;
    GameObject* obj = hit->collider->gameObject();

    if (obj->CompareTag(Tags::Wall)) {
        auto* wall = obj->GetComponent<Barrier::Wall>();
        if (_feverBullet) {
            if (wall) wall->DestroyWall();
        } else {
            GameObject* hole = MakeHole(hit->point, hit->normal, obj->transform());
            Sound::PlayAt(Sounds::HitConcrete, hit->point);
            if (wall) {
                if (hole) wall->_bulletHoleList.emplace_back(hole);
                wall->_bulletCount += 1;
                // Hits are counted even when no hole was made. The tenth brings the count to 10,
                // which exceeds 9, and breaks the wall.
                if (wall->_bulletCount > kHolesToBreakWall - 1) wall->DestroyWall();
            }
        }
        gameObject()->SetActive(false);
    } else if (obj->CompareTag(Tags::Silindir)) {
        Haptics::Get().Play(HapticType::Medium);
        Sound::PlayAt(Sounds::HitGlass, hit->point);
        if (_playerController && _playerController->silindirHitParticle) {
            if (GameObject* fx = world()->Get<InstanceRings>().Take(_playerController->silindirHitParticle.get(),
                                                                    hit->point, Quaternion::identity())) {
                if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->Play();
                // The effect owns its own timer: this bullet is switched off right below, which
                // would end a sequence it owned.
                fx->transform()->StartRoutine(setActiveFalse(Ref<GameObject>(fx), 1.0f));
            }
        }
        GameObject* hole = MakeHole(hit->point, hit->normal, obj->transform());
        if (auto* cylinder = obj->GetComponent<Barrier::SilindirController>()) {
            if (hole) cylinder->_bulletList.emplace_back(hole);
            cylinder->OnHit(damage);
        }
        gameObject()->SetActive(false);
    } else if (obj->CompareTag(Tags::FinalKukla)) {
        auto* dummy = obj->GetComponent<Final::FinalTargetController>();
        // A dummy that is not fireable lets the bullet fly on, with no sound, hole or damage.
        if (dummy && dummy->_fireable) {
            Haptics::Get().Play(HapticType::Medium);
            Sound::PlayAt(Sounds::HitWood, hit->point);
            // Moves the hole 0.1 towards lower z, the side from which a bullet flying along +z
            // arrives.
            GameObject* hole = MakeHole(hit->point + Vector3{0.0f, 0.0f, -0.1f}, hit->normal, obj->transform());
            if (hole) dummy->_bulletHoleList.emplace_back(hole);
            dummy->OnHit(damage);
            gameObject()->SetActive(false);
        }
    }
}

void BulletController::RayControl() {
    // Reset only by a new shot, so one flight cannot pass its damage on twice after a consuming
    // hit.
    if (_finish) return;
    auto hit = Physics::Raycast(*world(), transform()->position(), _randDirection, kRayLength,
                                static_cast<uint32_t>(_enemyMask));
    if (!hit) return;
    GameObject* obj = hit->collider->gameObject();
    auto consume = [this] {
        gameObject()->SetActive(false);
        _finish = true;
    };

    if (obj->CompareTag(Tags::Enemy)) {
        // The tagged collider sits on a child and the enemy component on its parent. The bullet is
        // used up even when no such component is found.
        Transform* parent = obj->transform()->parent();
        if (auto* enemy = parent ? parent->gameObject()->GetComponent<Enemy::AbstractEnemy>() : nullptr)
            enemy->OnHit(damage, _randDirection);
        consume();
    } else if (obj->CompareTag(Tags::EnemyAir)) {
        auto* limb = obj->GetComponent<Enemy::EnemyColliderParent>();
        // A limb collider passes the hit on to the enemy it belongs to.
        if (limb && limb->_boneAbstractParent) limb->_boneAbstractParent->OnHit(damage, _randDirection);
        consume();
    } else if (obj->CompareTag(Tags::Barrel)) {
        Haptics::Get().Play(HapticType::Heavy);
        if (UI::NotificationManager::Instance) UI::NotificationManager::Instance->OpenNotification();
        // Switched off before the blast, so the barrel takes no second hit through this box.
        if (auto* box = obj->GetComponentInChildren<BoxCollider>()) box->SetEnabled(false);
        if (auto* barrel = obj->GetComponent<Barrier::Barrel>()) barrel->Detonate();
        consume();
    } else if (obj->CompareTag(Tags::Finish)) {
        consume();
    } else if (obj->CompareTag(Tags::BombTower)) {
        Sound::PlayAt(Sounds::HitMetal, hit->point);
        consume();
        if (auto* tower = obj->GetComponent<Enemy::ScoutTowerController>()) tower->OnHit();
    } else if (obj->CompareTag(Tags::Kalkan)) {
        auto* shield = obj->GetComponent<Enemy::ShieldControl>();
        if (shield && shield->BreakShield) return;  // a thrown-off shield lets the bullet through
        Sound::PlayAt(Sounds::HitMetal, hit->point);
        if (shield && shield->_parentEnemy) shield->_parentEnemy->OnHit(damage, _randDirection);
        // A shield may belong to either kind of enemy, so each link is tested by itself; the
        // patrol enemy has its own ShieldHit.
        if (shield && shield->_parentPatrolEnemy) shield->_parentPatrolEnemy->ShieldHit(damage, _randDirection);
        if (_shieldImpact) {
            if (GameObject* fx = Instantiate(_shieldImpact.get(), hit->point, Quaternion::identity()))
                fx->transform()->SetParent(obj->transform(), true);
        }
        gameObject()->SetActive(false);
    } else if (obj->CompareTag(Tags::KagitFireTrigger)) {
        // Paper does not stop the bullet, and the ray can meet the same sheet on several frames.
        // The flag limits a flight to one paper hit, which also covers a second door behind the
        // first.
        if (_isTriggerPaper) return;
        Sound::PlayAt(Sounds::HitPaper, hit->point);
        if (auto* paper = obj->GetComponent<Barrier::PaperController>())
            paper->InstantiateFlagBullet(hit->point, damage, _randDirection);
        _isTriggerPaper = true;
    } else if (obj->CompareTag(Tags::Sandik)) {
        Sound::PlayAt(Sounds::HitWood, hit->point);
        // The chest is told only that it was hit; the bullet's damage is not passed.
        if (auto* chest = obj->GetComponent<WeaponChess>()) chest->OnHit();
        gameObject()->SetActive(false);
    }
}

}  // namespace Tolvane::Weapon
