/*
 * Three paths drive the boss: Update triggers the strike and shows the health bar,
 * HitPlayerControl decides whether a strike lands, and OnHit takes damage until Die. Start must
 * read the health first, because the bar is drawn against fullHealth_. _died stops new strikes and
 * further hits, while landed_ lets one strike at most end the level.
 */
#include "enemy/BossController.h"

#include "boot/sound_names.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"

namespace Tolvane::Enemy {

REFLECT(BossController, "BossController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_anim, _healthUI, _healthText, _healthFill, _healthUIActive, coll, _finalEnemy, _died);
    REFLECT_METHODS(HitPlayerControl, Die);
}

void BossController::Awake() {
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
}

void BossController::Start() {
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    // Taken once, before any hit lowers _health, so it stays the full mark of the bar. Without a
    // manager it is whatever _health already held.
    fullHealth_ = _health;
    Body::ShowHealth(_healthText.get(), _healthFill.get(), _health, fullHealth_);
}

void BossController::Update() {
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    eng::Transform* self = transform();
    const eng::Vector3 p = player->transform()->position();
    if (!_died && eng::Vector3::Distance(p, self->position()) <= kStrikeDistance) {
        if (_anim) _anim->SetTrigger("Hit");
        // The target point has his own height, so he turns about the vertical axis and does not
        // tilt toward the player.
        self->LookAt(eng::Vector3(p.x, self->position().y, p.z));
    }
    // A signed difference along z, not a distance: with the boss at z 100 the bar appears once the
    // player reaches z 60.
    if (!_healthUIActive && self->position().z - p.z <= kHealthBarDistance) {
        _healthUIActive = true;
        Body::SetActive(_healthUI, true);
    }
}

void BossController::HitPlayerControl() {
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    if (eng::Vector3::Distance(player->transform()->position(), transform()->position()) > kReach) return;
    if (player->fearOn) return;  // fever mode: his strike does nothing
    if (landed_) return;          // the level is already lost: later strikes start nothing more
    landed_ = true;
    if (_anim) _anim->SetTrigger("Win");
    player->CloseAllWeapon();
    player->StartRoutine(player->FailGameEvent());
}

void BossController::OnHit(int damage, eng::Vector3 bulletForward) {
    if (_died) return;
    eng::Sound::PlayAt(Sounds::HitArmor, transform()->position());
    // Which of his two hit reactions the animator plays.
    if (_anim) _anim->SetInteger("BossHit", eng::Random::Range(1, 3));
    if (Body::Hurt(*this, damage, eng::HapticType::Medium, _healthText.get(), _healthFill.get(), fullHealth_)) Die();
}

void BossController::Die() {
    if (_died) return;
    // Set before the counters, so a second call returns early and the kill is counted once.
    _died = true;
    if (LeaderBoard* board = LeaderBoard::Instance.get()) ++board->manKilledAmount;
    CountKill(KillKind::Boss);
    Body::SetActive(_healthUI, false);
    if (_anim) _anim->SetTrigger("Death");
    if (auto* c = GetComponent<eng::Collider>()) c->SetEnabled(false);
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
    Body::Enable(coll, false);
}

}  // namespace Tolvane::Enemy
