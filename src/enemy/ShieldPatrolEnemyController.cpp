#include "enemy/ShieldPatrolEnemyController.h"

#include "boot/object_tags.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "enemy/ShieldControl.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

#include <algorithm>

namespace Tolvane::Enemy {

REFLECT(ShieldPatrolEnemyController, "ShieldPatrolEnemyController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_mainBone, _dummyColl, _meshColider, _anim, _healthUI, _healthText, _healthFill, _standingShadow,
        _finalEnemy, _enemyShield, died, shieldForce, _healthUIActive, _shieldHealth, shieldOpen, running);
    REFLECT_METHODS(Fire, Die, ThrowShield);
}

void ShieldPatrolEnemyController::Start() {
    _objectPooling = Manager::ObjectPooling::Instance;
    Body::CollectRagdoll(_mainBone.get(), _ragdollBodies, _ragdollColliders);
    ToggleRagdoll(false);
    if (ShieldControl* shield = ShieldControl::Of(_enemyShield)) shield->Hold(_ragdollBodies, _ragdollColliders);
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();

    // Two draws of the health formula: on every fourth level they need not agree. A total
    // under five would leave a fifth of nothing: body and shield keep at least one point each,
    // so the label never reads 0 and the shield still takes a hit before it flies.
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) {
        _shieldHealth = std::max(1, (hp->GetHpEnemy(_enemyType, _finalEnemy) / 5) * 4);
        _health = std::max(1, hp->GetHpEnemy(_enemyType, _finalEnemy) / 5);
    }
    fullHealth_ = _health + _shieldHealth;
    ShowSum();
    Body::SetActive(_healthUI, false);
}

void ShieldPatrolEnemyController::Update() {
    Player::PlayerController* player = _playerController.get();
    if (!player || !player->gameOn || running) return;
    if (transform()->position().z - player->transform()->position().z <= kStartDistance) {
        if (!_healthUIActive) {
            _healthUIActive = true;
            Body::SetActive(_healthUI, true);
        }
        running = true;
        cycle_ = StartRoutine(ApproachCycle());
    }
}

// One cycle lasts 2.3 s and brings him 3 m closer; then the next begins.
eng::Routine ShieldPatrolEnemyController::ApproachCycle() {
    for (;;) {
        if (_anim) _anim->SetBool("Fire", false);
        co_await eng::WaitForSeconds(0.25f);
        if (_anim) _anim->SetBool("ShieldOpen", false);
        shieldOpen = false;
        ShowSum();
        co_await eng::WaitForSeconds(0.0f);
        if (_anim) _anim->SetBool("Run", true);
        eng::Transform* self = transform();
        eng::Tweens::LocalMoveZ(self, self->localPosition().z - kStepLength, 1.0f).SetEase(eng::Ease::Linear);
        co_await eng::WaitForSeconds(1.0f);
        if (_anim) _anim->SetBool("ShieldOpen", true);
        shieldOpen = true;
        ShowSum();
        co_await eng::WaitForSeconds(0.25f);
        if (_anim) _anim->SetBool("Fire", true);
        if (died) co_return;
        co_await eng::WaitForSeconds(0.15f);
        Fire();
        co_await eng::WaitForSeconds(0.3f);
        Fire();
        co_await eng::WaitForSeconds(0.35f);
    }
}

void ShieldPatrolEnemyController::EndCycle() {
    if (cycle_.valid()) StopRoutine(cycle_);
    cycle_ = {};
    eng::Tweens::Kill(static_cast<eng::Object*>(transform()));
}

void ShieldPatrolEnemyController::FireTimeControl() {
    if (_fireTime < 1.0f) _fireTime += kFireStep;
}

void ShieldPatrolEnemyController::Fire() {
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::EnemyBullet))
        b->FireEnemyForward(transform()->forward());
}

void ShieldPatrolEnemyController::ShieldHit(int damage, eng::Vector3 bulletForward) {
    if (shieldOpen) {
        OnHit(damage, bulletForward);
        return;
    }
    eng::Haptics::Get().Play(eng::HapticType::Medium);
    _shieldHealth -= damage;
    ShowSum();
    if (_shieldHealth <= 0) {
        ThrowShield();
        shieldForce = true;
    }
}

void ShieldPatrolEnemyController::OnHit(int damage, eng::Vector3 bulletForward) {
    if (died) return;
    if (Body::Hurt(*this, damage, eng::HapticType::Medium, _healthText.get(), _healthFill.get(), fullHealth_)) {
        _bulletForward = bulletForward;
        Die();
    }
}

// The shield flies off, in pieces when its own health is gone; bullets pass it from now on.
void ShieldPatrolEnemyController::ThrowShield() {
    ShieldControl* shield = ShieldControl::Of(_enemyShield);
    if (!shield || shield->thrown()) return;
    shield->BreakShield = true;
    // Braces: the three draws happen in this order with every compiler.
    shield->Throw(eng::Vector3{eng::Random::Range(-6.0f, 6.0f), eng::Random::Range(2.0f, 6.0f),
                               eng::Random::Range(-2.0f, 2.0f) * 3.0f},
                  _shieldHealth <= 0, _ragdollBodies);
}

void ShieldPatrolEnemyController::Die() {
    died = true;
    Body::SetActive(_healthUI, false);
    EndCycle();
    if (!shieldForce) ThrowShield();
    Body::ShotDown(*this, KillKind::ShieldPatrol, _anim.get(), _ragdollBodies, _bulletForward, nullptr);
}

// The limb colliders stay on throughout and route hits to him; only the standing colliders,
// the animator and the bones' physics switch.
void ShieldPatrolEnemyController::ToggleRagdoll(bool state) {
    EndCycle();
    died = state;
    Body::SetStanding(!state, {_dummyColl.get(), _meshColider.get()}, _anim.get(), _standingShadow.get());
    Body::SetFallen(_ragdollBodies, nullptr, state);
    Body::LinkLimbs(_ragdollColliders, this);
}

void ShieldPatrolEnemyController::ShowSum() {
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health + _shieldHealth, fullHealth_);
}

}  // namespace Tolvane::Enemy
