/*
 * Runs an enemy who leans out of cover in a repeating pattern and fires only while leaning. Awake
 * prepares the body and Start the health; Update waits for the soldier to come near and then
 * starts the LeanPattern routine. From there the two share the work through shoting: the routine
 * opens and closes the firing window, and Update counts frames and fires inside it. Die has to
 * stop both, along with the running move, before the body is handed to Body::ShotDown.
 */
#include "enemy/TrenchEnemyController.h"

#include "boot/object_tags.h"
#include "boot/sound_names.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

namespace Tolvane::Enemy {

using Yon = TrenchEnemyController::Yon;
// These numbers repeat the enumerator values in the header; keep the two in step.
REFLECT_ENUM(Yon, {{"Right", 0}, {"Double", 1}, {"Left", 2}});

REFLECT(TrenchEnemyController, "TrenchEnemyController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_yon, _mainBone, _dummyColl, _meshColider, _healthUI, _healthText, _healthFill, _standingShadow,
        _finalEnemy, leftX, rightX, died, shoting, started);
    REFLECT_METHODS(Fire, Die);
}

void TrenchEnemyController::Awake() {
    Body::CollectRagdoll(_mainBone.get(), _ragdollBodies, _ragdollColliders);
    _anim = GetComponent<eng::Animator>();
    // Needs the ragdoll lists and _anim filled first: it makes the bones kinematic, enables the
    // animator and links the limbs to him.
    ToggleRagdoll(false);
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
}

void TrenchEnemyController::Start() {
    _objectPooling = Manager::ObjectPooling::Instance;
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    fullHealth_ = _health;
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_);
    Body::SetActive(_healthUI, false);
}

void TrenchEnemyController::Update() {
    Player::PlayerController* player = _playerController.get();
    if (!player || !player->gameOn) return;
    if (started) {
        // Counts outside the firing window too, so if the counter has filled by then, the first
        // shot leaves as soon as the window opens.
        FireTimeControl();
        if (shoting && _fireTime >= kFireReadyTrench) {
            Fire();
            _fireTime = 0.0f;
        }
        return;
    }
    // A signed distance: a soldier already past him gives a negative value and also starts the
    // pattern.
    if (transform()->position().z - player->transform()->position().z <= kStartDistance) {
        started = true;
        pattern_ = StartRoutine(LeanPattern());
    }
}

void TrenchEnemyController::FireTimeControl() {
    if (_fireTime < kFireReadyTrench) _fireTime += kFireStep;
}

// The right and the left sequence; Double alternates them, the others repeat their own.
eng::Routine TrenchEnemyController::LeanPattern() {
    // Double starts on the right, as Right does.
    bool right = _yon != Yon::Left;
    eng::Transform* self = transform();
    for (;;) {
        // Update does not look at died, so an enemy killed from beyond the start distance still
        // gets his pattern started later. It ends here, before he moves or his health bar shows.
        if (died) co_return;
        co_await eng::WaitForSeconds(0.0f);
        eng::Tweens::LocalMoveX(self, right ? leftX : rightX, 1.0f);
        if (_anim) _anim->SetBool(right ? "DuckRight" : "DuckLeft", true);
        Body::SetActive(_healthUI, true);
        co_await eng::WaitForSeconds(0.45f);
        co_await eng::WaitForSeconds(1.0f);
        // Opens 1.45 s after the lean began, when the 1 s move is over, and stays open for 1 s.
        // Update does the shooting meanwhile.
        shoting = true;
        co_await eng::WaitForSeconds(1.0f);
        shoting = false;
        co_await eng::WaitForSeconds(0.75f);
        if (right) {
            eng::Tweens::LocalMoveX(self, _yon == Yon::Double ? kBackXBetween : kBackX, 0.6f);
            Body::SetActive(_healthUI, false);
            co_await eng::WaitForSeconds(0.6f);
            if (_anim) _anim->SetBool("DuckRight", false);
        } else {
            // Both sides take 0.6 s to withdraw, so their cycles are equally long. The left one
            // drops its pose and bar halfway, the right one hides the bar at the start and drops
            // the pose at the end.
            eng::Tweens::LocalMoveX(self, kBackXBetween, 0.6f);
            co_await eng::WaitForSeconds(0.3f);
            if (_anim) _anim->SetBool("DuckLeft", false);
            Body::SetActive(_healthUI, false);
            co_await eng::WaitForSeconds(0.3f);
        }
        if (_yon == Yon::Double) right = !right;
    }
}

void TrenchEnemyController::Fire() {
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::HeawyBullet))
        b->FireEnemyForward(transform()->forward());
}

void TrenchEnemyController::OnHit(int damage, eng::Vector3 bulletForward) {
    // The limb colliders stay on after death and still route hits here. Without this check each
    // hit on the corpse would run Die again and count another kill.
    if (died) return;
    eng::Sound::PlayAt(Sounds::HitFlesh, transform()->position());
    if (Body::Hurt(*this, damage, eng::HapticType::Success, _healthText.get(), _healthFill.get(), fullHealth_)) Die();
}

// A dead trench enemy stops leaning and firing at once: the pattern ends with him and the
// firing window closes.
void TrenchEnemyController::Die() {
    died = true;
    Body::SetActive(_healthUI, false);
    eng::Log::Write("firlatti");
    if (pattern_.valid()) StopRoutine(pattern_);
    // The stopped routine can no longer close the window, and Update would go on firing from the
    // corpse if it stayed open.
    shoting = false;
    // Ends a lean still under way, which would otherwise keep moving his transform while the
    // ragdoll falls.
    eng::Tweens::Kill(static_cast<eng::Object*>(transform()));
    // He falls back into his trench.
    Body::ShotDown(*this, KillKind::Trench, _anim.get(), _ragdollBodies, transform()->forward() * -1.0f, nullptr);
}

void TrenchEnemyController::ToggleRagdoll(bool state) {
    died = state;
    Body::SetStanding(!state, {_dummyColl.get()}, _anim.get(), _standingShadow.get());
    Body::SetFallen(_ragdollBodies, nullptr, state);
    // Safe to repeat on each switch, since LinkLimbs reuses a link that is already there.
    Body::LinkLimbs(_ragdollColliders, this);
}

}  // namespace Tolvane::Enemy
