#include "enemy/ShieldPatrolEnemyController.h"

#include "boot/object_tags.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "enemy/ShieldControl.h"
#include "platform/animator.h"
#include "platform/layers.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"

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
    if (eng::GameObject* shield = _enemyShield.get()) {
        auto* collider = shield->GetComponent<eng::Collider>();
        if (collider) collider->SetEnabled(true);
        Body::Remove(_ragdollBodies, static_cast<const eng::Rigidbody*>(shield->GetComponent<eng::Rigidbody>()));
        Body::Remove(_ragdollColliders, static_cast<const eng::Collider*>(collider));
    }
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();

    // Two draws of the health formula: on every fourth level they need not agree.
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) {
        _shieldHealth = (hp->GetHpEnemy(_enemyType, _finalEnemy) / 5) * 4;
        _health = hp->GetHpEnemy(_enemyType, _finalEnemy) / 5;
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
    eng::Haptics::Get().Play(eng::HapticType::Medium);
    _health -= damage;
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_);
    if (_health <= 0) {
        _bulletForward = bulletForward;
        Die();
    }
}

// The broken shield flies off; bullets pass it from now on.
void ShieldPatrolEnemyController::ThrowShield() {
    eng::GameObject* shield = _enemyShield.get();
    if (!shield || shield->transform()->parent() == nullptr) return;
    shield->transform()->SetParent(nullptr, true);
    shield->layer = eng::Layers::NameToLayer("Debris");
    if (auto* control = shield->GetComponent<ShieldControl>()) control->BreakShield = true;
    auto* body = shield->GetComponent<eng::Rigidbody>();
    if (auto* collider = shield->GetComponent<eng::Collider>()) collider->SetEnabled(true);
    if (body) {
        body->useGravity = true;
        body->isKinematic = false;
        body->AddForce(eng::Vector3(eng::Random::Range(-6.0f, 6.0f), eng::Random::Range(2.0f, 6.0f),
                                    eng::Random::Range(-2.0f, 2.0f) * 3.0f),
                       eng::ForceMode::Impulse);
        body->AddTorque(eng::Vector3(eng::Random::Range(-20.0f, 20.0f), eng::Random::Range(-10.0f, 10.0f),
                                     eng::Random::Range(-20.0f, 20.0f)),
                        eng::ForceMode::Impulse);
        Body::Remove(_ragdollBodies, static_cast<const eng::Rigidbody*>(body));
    }
}

void ShieldPatrolEnemyController::Die() {
    died = true;
    if (LeaderBoard* board = LeaderBoard::Instance.get()) ++board->manKilledAmount;
    CountKill(KillKind::ShieldPatrol);
    Body::SetActive(_healthUI, false);
    EndCycle();
    if (_anim) _anim->SetTrigger("APose");
    ToggleRagdoll(true);
    Body::Fling(_ragdollBodies, _bulletForward);
    if (!shieldForce) ThrowShield();
    ThrowWeapon();
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
    StartRoutine(Body::SettleCorpse(&_ragdollBodies, nullptr));
}

// The limb colliders stay on throughout and route hits to him; only the standing colliders,
// the animator and the bones' physics switch.
void ShieldPatrolEnemyController::ToggleRagdoll(bool state) {
    EndCycle();
    died = state;
    Body::Enable(_dummyColl, !state);
    Body::Enable(_meshColider, !state);
    Body::Enable(_anim, !state);
    Body::SetActive(_standingShadow, !state);
    Body::SetFallen(_ragdollBodies, nullptr, state);
    Body::LinkLimbs(_ragdollColliders, this);
}

void ShieldPatrolEnemyController::ShowSum() {
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health + _shieldHealth, fullHealth_);
}

}  // namespace Tolvane::Enemy
