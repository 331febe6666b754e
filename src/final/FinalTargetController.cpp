/*
 * Runs a dummy's life from hidden to shootable to removed. Start sets its health, look and place
 * and prepares the broken version; OpenFireable reveals it when the line reaches it; OnHit
 * subtracts damage and picks Die or Exploid by the saved level. Both endings switch off the
 * colliders, then report to the line's manager, which sets dead and opens the next dummy, and
 * finally open a notification.
 */
#include "final/FinalTargetController.h"

#include "boot/progress_keys.h"
#include "final/FinalManager.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/render.h"
#include "platform/store.h"
#include "player/BulletController.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"

using namespace eng;

namespace Tolvane::Final {

REFLECT(FinalTargetController, "FinalTargetController") {
    REFLECT_FIELDS(_targetFireableManager, _onHitMaterial, _xCount, _fireable, _health, hitNum, _meshes,
        _childCollider, _breakTarget, dead);
    REFLECT_METHODS(Die, Exploid, OpenFireable);
}

namespace {

int CurrentLevel() { return Prefs().GetInt(Keys::Level); }

void SetRenderers(const std::vector<Ref<MeshRenderer>>& meshes, bool on) {
    for (const auto& m : meshes)
        if (m) m->SetEnabled(on);
}

// The first box collider on the object or below it.
BoxCollider* FirstBox(GameObject* go) { return go->GetComponentInChildren<BoxCollider>(true); }

}  // namespace

void FinalTargetController::Start() {
    _playerController = world()->FindObjectOfType<Player::PlayerController>();
    _bulletHoleList.reserve(Weapon::BulletController::kHolesPerTarget);
    transform()->ReserveChildren(Weapon::BulletController::kHolesPerTarget);
    if (_breakTarget) _breakTarget->transform()->SetParent(nullptr, true);  // stays in the world
    _anim = GetComponent<Animator>();
    if (!_anim) _anim = GetComponentInChildren<Animator>(true);

    if (_fireable) {
        if (_anim) _anim->SetTrigger("Up");
    } else {
        SetRenderers(_meshes, false);  // invisible until its turn
    }
    _health = _xCount;

    Transform* self = transform();
    if (_targetFireableManager && !_targetFireableManager->_xPositionArray.empty()) {
        const auto& xs = _targetFireableManager->_xPositionArray;
        Vector3 p = self->localPosition();
        // Relies on Range leaving out its integer upper bound: three entries must give index 0, 1
        // or 2.
        p.x = xs[static_cast<size_t>(Random::Range(0, static_cast<int>(xs.size())))];
        self->SetLocalPosition(p);
    }
    if (_breakTarget) {
        // Placed only now, after the random x above, so the pieces appear where the dummy really
        // stands; being detached, the broken version would not follow it.
        _breakTarget->transform()->SetPosition(self->position());
        if (BurstsOnLevel(CurrentLevel())) {
            // The pieces wear the dummy's current material (its skin).
            // The dummy's own material copy: the line's skin texture lands on it whichever of
            // the two first-frame steps runs first.
            std::shared_ptr<Material> skin;
            if (!_meshes.empty() && _meshes[0]) skin = _meshes[0]->material();
            std::vector<MeshRenderer*> pieces;
            _breakTarget->GetComponentsInChildren(pieces, true);
            if (skin)
                for (MeshRenderer* piece : pieces) piece->sharedMaterial = skin;
        }
        // Hidden last, once place and skin are set; OnHit switches it on again for a burst.
        _breakTarget->SetActive(false);
    }
}

void FinalTargetController::OpenFireable() {
    _fireable = true;
    SetRenderers(_meshes, true);
}

// Health may go below zero: from 5, a hit of 3 leaves 2 and returns, and another 3 gives -1 and
// ends the dummy. On level 6 it then bursts, on level 7 it dies whole; level 0 also counts as
// divisible by 3.
void FinalTargetController::OnHit(int damage) {
    _health -= damage;
    if (_health > 0) return;
    if (dead) return;  // already out of the line: later bullets of the same volley change nothing
    if (!BurstsOnLevel(CurrentLevel())) {
        Die();
        Log::Write("Died");
    } else {
        // Switched on first, so the pieces are live when Exploid pushes them.
        if (_breakTarget) _breakTarget->SetActive(true);
        Exploid();
    }
}

// Unlike Exploid, this leaves the meshes and bullet holes showing and adds to the leaderboard
// count.
void FinalTargetController::Die() {
    if (_onHitMaterial) {
        if (auto* own = GetComponent<MeshRenderer>()) own->sharedMaterial = _onHitMaterial;
        for (const auto& m : _meshes)
            if (m) m->sharedMaterial = _onHitMaterial;
    }
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    if (_childCollider) _childCollider->SetEnabled(false);
    if (_anim) _anim->SetTrigger("Die");
    if (LeaderBoard* board = LeaderBoard::Instance.get()) board->listUpNum += 1;
    if (BoxCollider* box = FirstBox(gameObject())) box->SetEnabled(false);
    // This call marks the dummy dead and takes it off the list before the next one stands up.
    if (_targetFireableManager) _targetFireableManager->AdjustFireableTarget(this);
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
}

// Hides the bullet holes along with the meshes, since they are separate objects and would
// otherwise stay visible after the body vanishes.
void FinalTargetController::Exploid() {
    SetRenderers(_meshes, false);
    for (const auto& hole : _bulletHoleList)
        if (hole) hole->SetActive(false);
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    if (_childCollider) _childCollider->SetEnabled(false);
    if (BoxCollider* box = FirstBox(gameObject())) box->SetEnabled(false);
    if (_breakTarget) {
        std::vector<Rigidbody*> pieces;
        _breakTarget->GetComponentsInChildren(pieces, true);
        for (Rigidbody* piece : pieces) {
            piece->useGravity = true;
            // A kinematic body ignores forces, so this has to precede the two pushes below.
            piece->isKinematic = false;
            const Vector3 p = piece->transform()->position();
            // One draw per statement: the order of a call's arguments is the compiler's choice.
            const float force = Random::Range(100.0f, 175.0f);
            const float wobble = Random::Range(-1.0f, 1.0f);
            // The blast centre sits up to 1 unit before or behind the piece along z, so the pieces
            // do not all fly alike.
            piece->AddExplosionForce(force, {p.x, p.y, p.z + wobble}, 20.0f, 0.0f);
            piece->AddTorque({Random::Range(-50.0f, 50.0f), Random::Range(0.0f, 25.0f), Random::Range(-50.0f, 50.0f)});
        }
    }
    if (_targetFireableManager) _targetFireableManager->AdjustFireableTarget(this);
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
}

}  // namespace Tolvane::Final
