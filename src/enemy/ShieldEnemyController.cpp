#include "enemy/ShieldEnemyController.h"

#include "boot/object_tags.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/layers.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"

namespace Tolvane::Enemy {

REFLECT(ShieldEnemyController, "ShieldEnemyController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_mainBone, _dummyColl, _meshColider, _anim, _healthUI, _healthText, _healthFill, _standingShadow,
        _finalEnemy, _enemyShield, _animTime, died, shieldForce, shoting, _playerWasted, _healthUIActive);
    REFLECT_METHODS(Fire, Die, ThrowShield);
}

void ShieldEnemyController::Start() {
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
    Body::SetActive(_healthUI, false);
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    fullHealth_ = _health;
    ShowHealth();
}

void ShieldEnemyController::Update() {
    if (died) return;
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    if (_animTime < 1.0f) _animTime += kPhaseStep;
    FireTimeControl();

    const float dz = transform()->position().z - player->transform()->position().z;
    _playerWasted = std::abs(dz) <= kFireDistance;
    if (_playerWasted) {
        if (_animTime >= 1.0f) {
            shoting = !shoting;
            if (_anim) _anim->SetBool("Fire", shoting);
            _animTime = 0.0f;
        }
        if (shoting && _fireTime >= kFireReady) {
            Fire();
            _fireTime = 0.0f;
        }
    }
    if (!_healthUIActive && dz <= kHealthBarDistance) {
        _healthUIActive = true;
        Body::SetActive(_healthUI, true);
    }
}

void ShieldEnemyController::Fire() {
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::EnemyBullet))
        b->FireEnemyForward(transform()->forward());
}

void ShieldEnemyController::OnHit(int damage, eng::Vector3 bulletForward) {
    if (died) return;
    eng::Log::Write("Kalkanliya carpti");
    eng::Haptics::Get().Play(eng::HapticType::Medium);
    _health -= damage;
    ShowHealth();
    if (_health <= 0) {
        Die();
        return;
    }
    if (!shieldForce) {
        EnemyHpManager* hp = EnemyHpManager::Instance.get();
        const int full = hp ? hp->GetHpEnemy(_enemyType, _finalEnemy) : fullHealth_;
        if (full / 5 >= _health) {
            ThrowShield();
            shieldForce = true;
        }
    }
}

// The shield leaves his hands where it is and tumbles away. It falls as debris (it would drop
// through the road on the enemy layer); bullets then pass it and hit the body behind.
void ShieldEnemyController::ThrowShield() {
    eng::GameObject* shield = _enemyShield.get();
    if (!shield) return;
    shield->transform()->SetParent(nullptr, true);
    shield->layer = eng::Layers::NameToLayer("Debris");
    auto* body = shield->GetComponent<eng::Rigidbody>();
    if (auto* collider = shield->GetComponent<eng::Collider>()) collider->SetEnabled(true);
    if (body) {
        body->useGravity = true;
        body->isKinematic = false;
        body->AddForce(eng::Vector3(eng::Random::Range(-5.0f, 5.0f), eng::Random::Range(3.0f, 7.0f),
                                    eng::Random::Range(-2.0f, 2.0f)),
                       eng::ForceMode::Impulse);
        body->AddTorque(eng::Vector3(eng::Random::Range(-20.0f, 20.0f), eng::Random::Range(-10.0f, 10.0f),
                                     eng::Random::Range(-20.0f, 20.0f)),
                        eng::ForceMode::Impulse);
        Body::Remove(_ragdollBodies, static_cast<const eng::Rigidbody*>(body));
    }
}

void ShieldEnemyController::Die() {
    if (died) return;
    died = true;
    if (LeaderBoard* board = LeaderBoard::Instance.get()) ++board->manKilledAmount;
    CountKill(KillKind::Shield);
    Body::SetActive(_healthUI, false);
    if (_anim) _anim->SetTrigger("APose");
    ToggleRagdoll(true);
    Body::Fling(_ragdollBodies, transform()->forward());
    if (!shieldForce) ThrowShield();
    ThrowWeapon();
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
    StartRoutine(Body::SettleCorpse(&_ragdollBodies, &_ragdollColliders));
}

void ShieldEnemyController::ToggleRagdoll(bool state) {
    died = state;
    Body::Enable(_dummyColl, !state);
    Body::Enable(_meshColider, !state);
    Body::Enable(_anim, !state);
    Body::SetActive(_standingShadow, !state);
    Body::SetFallen(_ragdollBodies, &_ragdollColliders, state);
}

void ShieldEnemyController::ShowHealth() { Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_); }

}  // namespace Tolvane::Enemy
