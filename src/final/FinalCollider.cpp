/*
 * Gathers enemies through trigger contacts and holds back the soldier's final run until that list
 * has drained. OnTriggerEnter fills the list and raises _finalTrigger, Update prunes it against
 * the soldier's position, and the frame that finds it empty starts the run. Pruning waits for
 * _finalTrigger, so enemies stay listed until he has entered.
 */
#include "final/FinalCollider.h"

#include <algorithm>

#include "boot/tuning_keys.h"
#include "enemy/AbstractEnemy.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/tween.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Enemy::AbstractEnemy;
using Tolvane::Player::PlayerController;

REFLECT(FinalCollider, "FinalCollider") {
    REFLECT_FIELDS(_finalTrigger, _runStarted, calledOnce, finalRunSpeed, finalMode);
    REFLECT_METHODS(PlayerEntered);
}

void FinalCollider::Start() {
    (void)Remote().GetInt(Tolvane::Tuning::FinalModeGunGang, 3);  // read here without effect
    finalMode = 0;
    _playerController = world()->FindObjectOfType<PlayerController>();
    if (auto* box = GetComponent<BoxCollider>()) box->size = {1, 1, 1};
    Transform* self = transform();
    // Each step rereads the scale and writes only z, so x and y keep whatever they hold; over the
    // unit box above, z 100 makes the volume 100 deep before parent scaling.
    Tweens::To(
        self, [self] { return self->localScale().z; },
        [self](float z) {
            Vector3 s = self->localScale();
            s.z = z;
            self->SetLocalScale(s);
        },
        kStretchedDepth, kStretchTime);
    finalRunSpeed = Remote().GetFloat(Tolvane::Tuning::RunToFinalSpeed, 10.0f);
}

void FinalCollider::OnTriggerEnter(Collider& other) {
    GameObject* go = other.gameObject();
    AbstractEnemy* enemy = go->GetComponent<AbstractEnemy>();
    if (!enemy) enemy = go->GetComponentInParent<AbstractEnemy>();
    if (enemy) {
        for (const auto& e : enemies)
            if (e.get() == enemy) return;  // a second hit box of the same enemy
        enemies.emplace_back(enemy);
        return;
    }
    if (go->GetComponent<PlayerController>()) _finalTrigger = true;
}

void FinalCollider::Update() {
    if (!_finalTrigger) return;
    PlayerController* player = _playerController.get();
    if (!player) return;
    const float playerZ = player->transform()->position().z;
    // At most one enemy leaves the list per frame: the first that is down or behind him.
    for (auto it = enemies.begin(); it != enemies.end(); ++it) {
        AbstractEnemy* e = it->get();
        Collider* c = e ? e->GetComponent<Collider>() : nullptr;
        // Gone means destroyed, own collider off, or passed: with him at z 50, an enemy at 48
        // counts. Three gone at once take three frames to clear, and the third goes straight on to
        // the check below.
        if (!e || (c && !c->enabled()) || e->transform()->position().z < playerZ) {
            enemies.erase(it);
            break;
        }
    }
    // With the remote switch off, _finalTrigger stays set and the switch is asked again on later
    // frames.
    if (!enemies.empty() || calledOnce || !Remote().GetBool(Tolvane::Tuning::RunToFinish, true)) return;
    StartRoutine(player->ElevatorRun(true));
    _finalTrigger = false;
    calledOnce = true;
    player->_forwardSpeed = finalRunSpeed;
    player->_finalFinishEnemies = true;
    if (player->fearOn) {
        player->_finalFinishEnemiesFeverOpened = true;
        player->StopRoutine(player->feverRoutine);  // its hold would run the exit a second time
        StartRoutine(player->FeverModeStopManuel(player->WeaponLevel - 3));
    }
}
