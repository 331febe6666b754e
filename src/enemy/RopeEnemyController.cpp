/*
 * Runs an enemy who waits beside the track, slides in along a rope and shoots until he is dead.
 * Awake gathers the ragdoll and notes where the root was placed; Start then moves the root to its
 * waiting side and asks EnemyHpManager for health. Update triggers the arrival once by distance
 * and from then on counts toward shots, while the Arrival routine decides when firing may begin.
 * The died flag ends both the shooting and the handling of hits.
 */
#include "enemy/RopeEnemyController.h"

#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

namespace Tolvane::Enemy {

using GelisYonu = RopeEnemyController::GelisYonu;
REFLECT_ENUM(GelisYonu, {{"Sol", 0}, {"Orta", 1}, {"Sag", 2}});

REFLECT(RopeEnemyController, "RopeEnemyController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_gelisYonu, _mainBone, _dummyColl, _healthUI, _healthText, _healthFill, _finalEnemy, _rootObject,
        _hiddenObjectArray, finishGame, _rope, died, shoting, _startAction);
    REFLECT_METHODS(Fire, Die);
}

void RopeEnemyController::Awake() {
    Body::CollectRagdoll(_mainBone.get(), _ragdollBodies, _ragdollColliders);
    _anim = GetComponent<eng::Animator>();
    // This has to follow CollectRagdoll, because it works on the lists filled there. It also sets
    // died to false.
    ToggleRagdoll(false);
    // Taken before Start overwrites x with the waiting position; Arrival slides back to this
    // value.
    if (eng::Transform* root = _rootObject.get()) _firstXPoss = root->localPosition().x;
}

void RopeEnemyController::Start() {
    level = eng::Prefs().GetInt(Keys::Level, 1);
    for (const eng::Ref<eng::GameObject>& g : _hiddenObjectArray) Body::SetActive(g, false);
    _objectPooling = Manager::ObjectPooling::Instance;
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
    if (eng::Transform* root = _rootObject.get()) {
        eng::Vector3 p = root->localPosition();
        // Sag waits at +20 and Sol at -20. Orta stays at the placed x, so his slide covers no
        // distance.
        p.x = _gelisYonu == GelisYonu::Sag ? kSideX : _gelisYonu == GelisYonu::Sol ? -kSideX : _firstXPoss;
        root->SetLocalPosition(p);
    }
    // Asked in Start because the manager sets Instance in its Awake. Without a manager _health
    // keeps the value it already had.
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    fullHealth_ = _health;
    Body::SetActive(_healthUI, false);
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_);
}

void RopeEnemyController::Update() {
    Player::PlayerController* player = _playerController.get();
    if (!player || !player->gameOn) return;
    if (_startAction) {
        if (died) return;
        FireTimeControl();
        // _fireTime has been filling since the arrival began, so the first shot can follow as soon
        // as Arrival sets shoting.
        if (shoting && _fireTime >= kFireReadyRope) {
            Fire();
            _fireTime = 0.0f;
        }
        return;
    }
    // The difference is signed, not a distance: it also holds when the player is already past him.
    if (transform()->position().z - player->transform()->position().z <= kStartDistance) {
        // Set before the routine starts, so later updates take the branch above and Arrival is not
        // started twice.
        _startAction = true;
        for (const eng::Ref<eng::GameObject>& g : _hiddenObjectArray) Body::SetActive(g, true);
        StartRoutine(Arrival());
    }
}

// 2 s of slide along the rope; 0.5 s in he starts to climb onto his post, 3 s later he fires.
eng::Routine RopeEnemyController::Arrival() {
    co_await eng::WaitForSeconds(0.0f);
    Body::SetActive(_healthUI, true);
    if (eng::Transform* root = _rootObject.get())
        eng::Tweens::LocalMoveX(root, _firstXPoss, 2.0f).SetEase(eng::Ease::Linear);
    // The slide is not awaited; it runs on by itself, with 1.5 s left when the climb is triggered.
    co_await eng::WaitForSeconds(0.5f);
    if (_anim) _anim->SetTrigger("Climb");
    co_await eng::WaitForSeconds(3.0f);
    if (_anim) _anim->SetBool("Fire", true);
    shoting = true;
}

void RopeEnemyController::FireTimeControl() {
    if (_fireTime < kFireReadyRope) _fireTime += kFireStep;
}

void RopeEnemyController::Fire() {
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::EnemyBullet))
        b->FireEnemyForward(transform()->forward());
}

void RopeEnemyController::OnHit(int damage, eng::Vector3 bulletForward) {
    // Bullets that arrive after his death must not reach Die again, which would repeat the win
    // sequence.
    if (died) return;
    eng::Sound::PlayAt(Sounds::HitFlesh, transform()->position());
    if (Body::Hurt(*this, damage, eng::HapticType::Medium, _healthText.get(), _healthFill.get(), fullHealth_)) Die();
}

void RopeEnemyController::Die() {
    Body::SetActive(_healthUI, false);
    // He falls where he hangs: the slide stops with him.
    if (eng::Transform* root = _rootObject.get()) eng::Tweens::Kill(static_cast<eng::Object*>(root));
    Body::ShotDown(*this, KillKind::Rope, _anim.get(), _ragdollBodies, transform()->forward() * -1.0f, nullptr);
    if (finishGame) {
        if (Player::PlayerController* player = _playerController.get()) {
            if (player->_anim) player->_anim->SetBool("Run", false);
            // Clearing gameOn also makes Update return early, so no further shot comes from here
            // once the level is won.
            player->gameOn = false;
        }
        if (Manager::UIManager* ui = Manager::UIManager::Instance.get()) ui->OpenWinUI();
    }
    if (level == 1) Body::SetActive(_rope, false);
}

void RopeEnemyController::ToggleRagdoll(bool state) {
    // Being dead and being a ragdoll are one state here: passing false makes him count as alive
    // again.
    died = state;
    Body::SetStanding(!state, {_dummyColl.get()}, _anim.get(), nullptr);
    Body::SetFallen(_ragdollBodies, nullptr, state);
    Body::LinkLimbs(_ragdollColliders, this);
}

}  // namespace Tolvane::Enemy
