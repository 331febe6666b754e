/*
 * Runs a tower whose scout shoots at a nearby player and which can be blown apart once. Update
 * notices the player, after which the scout aims and fires until _died is set, either by Fire when
 * the player draws level or by the explosion. ExploidTower swaps the intact model for the broken
 * one, deals with barrels and pieces and starts FallOfTheScout, which ends by switching the
 * ragdoll on. Awake must fill the ragdoll lists before ToggleRagdoll can act on them.
 */
#include "enemy/ScoutTowerController.h"

#include "barrier/Barrel.h"
#include "boot/object_tags.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "player/PlayerController.h"

namespace Tolvane::Enemy {

REFLECT(ScoutTowerController, "ScoutTowerController") {
    REFLECT_FIELDS(_mainBone, _anim, _died, _fireTime, _enemyFireParticle, _playerWasted, _normalKule,
        _parcalanmisKule, _bombBarrel, _meshCollider, _diePositon, _weaponBody);
    REFLECT_METHODS(ExploidTower, Fire);
}

void ScoutTowerController::Awake() {
    Body::CollectRagdoll(_mainBone.get(), _ragdollBodies, _ragdollColliders);
    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();
    ToggleRagdoll(false);
}

void ScoutTowerController::Start() { _objectPooling = Manager::ObjectPooling::Instance; }

void ScoutTowerController::Update() {
    if (eng::Input::GetKeyDown(eng::Key::X)) ExploidTower();  // debug
    // Counted per update, about 20 steps of 0.01 to reach 0.2. It fills before the player is
    // spotted too, so the first shot needs no extra wait.
    if (_fireTime < kFireReady) _fireTime += kFireStep;
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    eng::Transform* self = transform();
    const eng::Vector3 p = player->transform()->position();
    // Once set, the flag stays set: moving out of range again does not stop the scout.
    if (_playerWasted) {
        if (_died) return;
        if (_anim) _anim->SetTrigger("FirePos");
        // Fire sends the bullet along this transform's forward, so the turn has to come before the
        // shot.
        self->LookAt(eng::Vector3(p.x, 0.0f, p.z));  // he aims at the ground, not at his own height
        if (_fireTime >= kFireReady) {
            Fire();
            _fireTime = 0.0f;
        }
    } else if (!_died && eng::Vector3::Distance(p, self->position()) <= kSpotDistance) {
        // A tween still running on this transform could work against the LookAt calls that begin
        // with the next update.
        eng::Tweens::Kill(static_cast<eng::Object*>(self));
        _playerWasted = true;
    }
}

void ScoutTowerController::Fire() {
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    if (!(player->transform()->position().z < transform()->position().z)) {
        // This ends the shooting but not the tower: ExploidTower checks blown_, not _died, so it
        // can still be blown up afterwards.
        _died = true;  // the soldier has drawn level: the scout stops
        return;
    }
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::EnemyBullet))
        b->FireABEnemy(transform()->forward());
}

void ScoutTowerController::OnHit() {
    if (auto* box = GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
    ExploidTower();
}

void ScoutTowerController::ExploidTower() {
    if (blown_) return;  // a blown tower has nothing left to blow
    // Set before anything else happens, so a second call cannot count another kill or detonate the
    // barrel again.
    blown_ = true;
    CountKill(KillKind::Tower);
    _died = true;
    Body::SetActive(_normalKule, false);
    Body::SetActive(_parcalanmisKule, true);

    for (size_t i = 0; i < _bombBarrel.size(); ++i) {
        Barrier::Barrel* barrel = _bombBarrel[i].get();
        if (!barrel) continue;
        // Detached before the scout's jump, which moves the tower's transform and would drag its
        // children along.
        barrel->transform()->SetParent(nullptr, true);  // the barrels stay where they stand
        // The barrel in slot 0 explodes; the others are just switched off.
        if (i == 0) barrel->Detonate();
        else barrel->gameObject()->SetActive(false);
    }

    eng::Transform* self = transform();
    const eng::Vector3 at = self->position();
    if (eng::GameObject* broken = _parcalanmisKule.get()) {
        // The pieces fly on their own: the scout's fall below moves the tower's transform.
        broken->transform()->SetParent(nullptr, true);
        std::vector<eng::Rigidbody*> pieces;
        broken->GetComponentsInChildren(pieces, true);
        for (eng::Rigidbody* rb : pieces) {
            rb->useGravity = true;
            rb->isKinematic = false;
            // Braces fix the order of the draws; a call's arguments are in the compiler's order.
            const float force = eng::Random::Range(100.0f, 175.0f);
            // Shifts the centre of the blast by up to 1 along z for each piece, so they do not all
            // fly apart in the same pattern.
            const float wobble = eng::Random::Range(-1.0f, 1.0f);
            rb->AddExplosionForce(force, eng::Vector3{at.x, at.y, at.z + wobble}, 20.0f, 0.0f);
            rb->AddTorque(eng::Vector3{eng::Random::Range(-50.0f, 50.0f), eng::Random::Range(0.0f, 25.0f),
                                       eng::Random::Range(-50.0f, 50.0f)});
        }
    }
    StartRoutine(FallOfTheScout());
}

eng::Routine ScoutTowerController::FallOfTheScout() {
    co_await eng::WaitForSeconds(0.0f);
    if (_anim) _anim->SetTrigger("Die");
    if (eng::Transform* landing = _diePositon.get()) {
        // The ragdoll waits for the jump to finish, so the tween carries the scout in one piece
        // and physics takes over where he lands. Without a landing point he goes limp at once.
        eng::Tweens::Jump(transform(), landing->position(), 4.0f, 1, 1.0f)
            .SetEase(eng::Ease::Linear)
            .OnComplete([this] { ToggleRagdoll(true); });
    } else {
        ToggleRagdoll(true);
    }
}

void ScoutTowerController::ToggleRagdoll(bool state) {
    Body::Enable(_meshCollider, !state);
    // Animator and ragdoll exclude each other: a running animator would keep setting the bones
    // that physics is meant to move.
    Body::Enable(_anim, !state);
    for (const eng::Ref<eng::Rigidbody>& r : _ragdollBodies) {
        eng::Rigidbody* rb = r.get();
        if (!rb) continue;
        // When the ragdoll is switched on, the body is freed before the impulse, so that the push
        // meets something that can move.
        rb->isKinematic = !state;
        rb->AddForce(eng::Vector3(0.0f, -10.0f, 0.0f), eng::ForceMode::Impulse);
    }
    for (const eng::Ref<eng::Collider>& r : _ragdollColliders)
        if (eng::Collider* c = r.get()) c->SetEnabled(state);
    if (eng::Rigidbody* w = _weaponBody.get()) w->useGravity = true;
    // The routine gets pointers to the member lists, so they must stay alive while it runs.
    // Awake's call with false does not start it.
    if (state) StartRoutine(Body::SettleCorpse(&_ragdollBodies, &_ragdollColliders));
}

}  // namespace Tolvane::Enemy
