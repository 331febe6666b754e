/*
 * Builds a formation of final enemies, releases it in groups and watches for its end. Awake
 * computes the places, Start fills them with copies of dummy, and sendEnemy later moves each group
 * to the gathering places and then sets it running. The finalEnemies list links these steps: Start
 * fills it, sendEnemy works from a copy, and checkWin tests whether it is empty.
 */
#include "final/stopFinal.h"

#include "boot/tuning_keys.h"
#include "enemy/EnemyController.h"
#include "platform/animator.h"
#include "platform/remote.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Enemy::EnemyController;
using Tolvane::Player::PlayerController;

REFLECT(stopFinal, "stopFinal") {
    REFLECT_FIELDS(finalEnemies, sendEnemies, calledOnce, enemySpeed, enemyStartMovePos, whichX, dummy,
        finalEnemyCarpani, enemyToInst, ZPosTransform);
    REFLECT_METHODS(checkWin);
}

void stopFinal::Awake() {
    enemyToInst = Remote().GetInt(Tolvane::Tuning::FinalAdamSayisi, 5);
    fillPosList(enemyToInst);
    _player = world()->FindObjectOfType<PlayerController>();
}

// With the first row at z 10, five places run left 10, right 10, left 13, right 13, left 16.
// whichX carries over between calls, while z starts again from the first row.
void stopFinal::fillPosList(int posCount) {
    float z = ZPosTransform ? ZPosTransform->localPosition().z : 0.0f;
    for (int i = 0; i < posCount; ++i) {
        if (whichX == 0) {
            posList.emplace_back(kLeftX, kRowY, z);
            whichX = 1;
        } else {
            posList.emplace_back(kRightX, kRowY, z);
            whichX = 0;
            z += kRowGap;
        }
    }
}

void stopFinal::Start() {
    if (!dummy) return;
    if (!_player) _player = world()->FindObjectOfType<PlayerController>();
    const int n = std::min(enemyToInst, static_cast<int>(posList.size()));
    for (int i = 0; i < n; ++i) {
        GameObject* enemy = Instantiate(dummy.get(), transform());
        enemy->transform()->SetLocalPosition(posList[static_cast<size_t>(i)]);
        finalEnemies.emplace_back(enemy);
        if (auto* c = enemy->GetComponent<EnemyController>()) {
            c->stopFinalEnemy = true;
            c->_finalEnemy = true;
            c->finalMode = true;
            c->target = _player ? _player->transform() : nullptr;
            c->_stopFinal = this;
            c->CloseHealthBar();
        }
    }
}

Routine stopFinal::sendEnemy() {
    co_await NextFrame();
    if (calledOnce) co_return;
    // The waves go out as the list stood when they started; deaths do not shift the groups.
    const std::vector<Ref<GameObject>> snapshot = finalEnemies;
    const int count = static_cast<int>(snapshot.size());
    // Five enemies go as 0 to 2, then 3 and 4; at i = 6 the loop ends.
    for (int i = 0;; i += 3) {
        if (i > count) break;
        for (int k = 0; k < 3; ++k) {
            if (i + k >= count || k >= static_cast<int>(enemyStartMovePos.size())) continue;
            GameObject* go = snapshot[static_cast<size_t>(i + k)].get();
            EnemyController* enemy = go ? go->GetComponent<EnemyController>() : nullptr;
            if (!enemy || enemy->_localMoved) continue;
            enemy->_stopFinal = this;
            if (Animator* anim = go->GetComponentInChildren<Animator>()) anim->Play("WalkDummy");
            const Transform* place = enemyStartMovePos[static_cast<size_t>(k)] ? enemyStartMovePos[static_cast<size_t>(k)]->transform() : nullptr;
            if (place) {
                // Only x and z come from the place, so the enemy keeps its height. Both sides are
                // local coordinates, which match only if places and enemies share a parent space.
                const Vector3 to(place->localPosition().x, go->transform()->localPosition().y, place->localPosition().z);
                Tweens::LocalMove(go->transform(), to, kGatherTime);
            }
            enemy->_localMoved = true;
        }
        // Slightly longer than the 1.5 s walk, so the group has arrived before it is released.
        co_await WaitForSeconds(kWaveGap);
        for (int k = 0; k < 3; ++k) {
            if (i + k >= count) continue;
            GameObject* go = snapshot[static_cast<size_t>(i + k)].get();
            // The enemy may have been destroyed during the wait, leaving an empty handle in the
            // snapshot.
            if (!go) continue;
            // Ends any leftover walk, which would otherwise keep writing the position against the
            // run.
            Tweens::Kill(go->transform());
            EnemyController* enemy = go->GetComponent<EnemyController>();
            if (!enemy || enemy->_died) continue;
            enemy->_finalMove = true;
            enemy->canDie = true;
            // A base speed of 5 gives 4 to 6, which spreads the group out.
            enemy->_finalMoveSpeed = enemySpeed * Random::Range(0.8f, 1.2f);
            enemy->target = _player ? _player->transform() : nullptr;
        }
    }
    calledOnce = true;
}

void stopFinal::checkWin() {
    // Callers must take the dead enemy off the list first, or the last death would not start the
    // win.
    if (!finalEnemies.empty()) return;
    if (PlayerController* player = _player.get()) StartRoutine(player->FinalWinAction());
}
