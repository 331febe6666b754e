/*
 * Runs a stationary enemy who fires timed bursts from behind a shield. Start builds the ragdoll
 * lists, stands him up, puts the shield in his hands and reads his health. Each Update then moves
 * the burst phase on and shoots while the soldier is in range. OnHit takes damage, throws the
 * shield once health is low, and passes to Die on the last hit. Die hands the rest to
 * Body::ShotDown, which calls back into ToggleRagdoll to let him fall.
 */
#include "enemy/ShieldEnemyController.h"

#include "boot/object_tags.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/ShieldControl.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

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

    // Must come after ToggleRagdoll(false), which switches off every collected collider, the
    // shield's too if it hangs under the bone. Hold switches that one back on and takes it out of
    // the lists, so later ragdoll switches leave it alone.
    if (ShieldControl* shield = ShieldControl::Of(_enemyShield)) shield->Hold(_ragdollBodies, _ragdollColliders);

    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
    Body::SetActive(_healthUI, false);
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    fullHealth_ = _health;
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_);
}

void ShieldEnemyController::Update() {
    if (died) return;
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    // The phase fills out of range as well, so after a long approach the first frame in range
    // flips shoting at once.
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
    // dz is signed here, so a soldier who has already run past also counts. Once shown, the bar
    // stays until Die hides it.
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
    if (Body::Hurt(*this, damage, eng::HapticType::Medium, _healthText.get(), _healthFill.get(), fullHealth_)) {
        Die();
        return;
    }
    if (!shieldForce) {
        EnemyHpManager* hp = EnemyHpManager::Instance.get();
        const int full = hp ? hp->GetHpEnemy(_enemyType, _finalEnemy) : fullHealth_;
        // Integer division: with a full health of 100 the shield goes at 20 or less, not at 21.
        // Below 5 the threshold is 0, which no living enemy reaches, so the shield then stays
        // until Die.
        if (full / 5 >= _health) {
            ThrowShield();
            shieldForce = true;
        }
    }
}

// The shield leaves his hands where it is and tumbles away, whole; bullets then pass it and
// hit the body behind.
void ShieldEnemyController::ThrowShield() {
    if (ShieldControl* shield = ShieldControl::Of(_enemyShield))
        // Braces: the three draws happen in this order with every compiler.
        shield->Throw(eng::Vector3{eng::Random::Range(-5.0f, 5.0f), eng::Random::Range(3.0f, 7.0f),
                                   eng::Random::Range(-2.0f, 2.0f)},
                      false, _ragdollBodies);
}

void ShieldEnemyController::Die() {
    if (died) return;
    died = true;
    Body::SetActive(_healthUI, false);
    // A killing hit returns from OnHit before the threshold check, so he can die with the shield
    // still in his hands.
    if (!shieldForce) ThrowShield();
    Body::ShotDown(*this, KillKind::Shield, _anim.get(), _ragdollBodies, transform()->forward(), &_ragdollColliders);
}

void ShieldEnemyController::ToggleRagdoll(bool state) {
    // Also sets the alive state: Start's call with false clears died, and ShotDown's call with
    // true sets it.
    died = state;
    Body::SetStanding(!state, {_dummyColl.get(), _meshColider.get()}, _anim.get(), _standingShadow.get());
    Body::SetFallen(_ragdollBodies, &_ragdollColliders, state);
}

}  // namespace Tolvane::Enemy
