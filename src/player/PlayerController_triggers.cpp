// The soldier's reactions to the trigger volumes he runs into. The volume's tag decides: the
// tags are tested in a fixed order and the first that matches runs its reaction; a volume with
// any other tag has no effect. Some reactions switch the volume's collider off (it cannot fire
// again), hide the volume's object or destroy it.
#include "barrier/BarrierPuff.h"
#include "barrier/EnvoirmentTriggerAbstract.h"
#include "barrier/KapiWeapon.h"
#include "barrier/PaperController.h"
#include "barrier/ScoreItemRotate.h"
#include "barrier/SilindirWeaponController.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/tuning_keys.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyController.h"
#include "enemy/RopeEnemyController.h"
#include "final/FinalTargetController.h"
#include "final/finalObstacleScript.h"
#include "final/stopFinal.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "player/BonusLevelCollider.h"
#include "player/CameraController.h"
#include "player/Clamper.h"
#include "player/KnifeTrigger.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Player {

namespace {

int CurrentLevel() { return Prefs().GetInt(Keys::Level, 1); }

// The soldier's own collider (a box; any collider when the rig has another shape).
Collider* BodyCollider(const PlayerController& p) {
    if (auto* box = p.GetComponent<BoxCollider>()) return box;
    return p.GetComponent<Collider>();
}

template <class T>
T* OnParent(const GameObject* obj) {
    Transform* parent = obj->transform()->parent();
    return parent ? parent->gameObject()->GetComponent<T>() : nullptr;
}

void AddUnique(std::vector<Ref<GameObject>>& list, GameObject* obj) {
    for (const auto& o : list)
        if (o.get() == obj) return;
    list.emplace_back(obj);
}

// The stop final whose enemies the final-stage fail freezes: the one of the final manager,
// or the scene's when the manager has none.
stopFinal* FinalStop(const PlayerController& p) {
    if (p._finalManager)
        if (auto* s = p._finalManager->GetComponentInChildren<stopFinal>(true)) return s;
    return p.world()->FindObjectOfType<stopFinal>();
}

}  // namespace

void PlayerController::OnTriggerEnter(Collider& other) {
    GameObject* volume = other.gameObject();

    // 1. Weapon gate: one level-up, two on every fourth level.
    if (volume->CompareTag(Tags::ScoreItem)) {
        Log::Write("Level Up");
        other.SetEnabled(false);
        if (auto* puff = volume->GetComponentInChildren<Barrier::BarrierPuff>()) puff->Puff();
        if (auto* sparkle = volume->GetComponent<Barrier::ScoreItemRotate>()) sparkle->ParticleClose();
        LevelUp(5);
        if (CurrentLevel() % 4 == 0) LevelUp(5);
        return;
    }
    // 2. Lifts and props start their ride.
    if (volume->CompareTag(Tags::EnvoirmentTriggerTag)) {
        if (auto* env = volume->GetComponent<Barrier::EnvoirmentTriggerAbstract>()) env->OnTrigger();
        other.SetEnabled(false);
        return;
    }
    // 3. Knife volume in front of a living enemy.
    if (volume->CompareTag(Tags::KnifeTrigger)) {
        auto* knife = volume->GetComponent<KnifeTrigger>();
        if (knife && knife->_abstractEnemy && knife->_abstractEnemy->_health > 0) {
            Log::Write("Knife atacak");
            StartRoutine(KnifeKill(Ref<Collider>(&other)));
            other.SetEnabled(false);
        }
        auto* rope = OnParent<Enemy::RopeEnemyController>(volume);
        if (rope && rope->_health >= 1) {
            Log::Write("Knife atacak");
            StartRoutine(KnifeKill(Ref<Collider>(&other)));
            other.SetEnabled(false);
        }
        return;
    }
    // 4. Barrier: one step down.
    if (volume->CompareTag(Tags::Barrier)) {
        Log::Write("Level Down");
        Destroy(volume);
        LevelDown();
        return;
    }
    // 5. Turn right (once per run, shared with the left turn).
    if (volume->CompareTag(Tags::RightMove)) {
        if (!_finalTargetAtadi) {
            Log::Write("RightGecti");
            StartRoutine(TurnWayEnumrator(Ref<Collider>(&other)));
            _finalTargetAtadi = true;
        }
        return;
    }
    // 6. A weapon released by a cylinder: collecting one makes the others fall away.
    if (volume->CompareTag(Tags::SilindirWeapon)) {
        if (auto* w = volume->GetComponent<Barrier::SilindirWeaponController>()) {
            StartRoutine(PickUpWeapon(w->_levelUpCount));
            AdjustWeaponMaterial(w->_skinCount);
        }
        for (const auto& obj : weaponsToCollect) {
            if (!obj) continue;
            if (auto* c = obj->GetComponent<Collider>()) c->SetEnabled(false);
            if (auto* body = obj->GetComponent<Rigidbody>()) body->useGravity = true;
        }
        weaponsToCollect.clear();
        volume->SetActive(false);
        return;
    }
    // 7. The weapon behind a weapon door.
    if (volume->CompareTag(Tags::KapiWeapon)) {
        if (auto* door = volume->GetComponent<Barrier::KapiWeapon>()) StartRoutine(PickUpWeaponDoor(door->level));
        volume->SetActive(false);
        return;
    }
    // 8. Turn left.
    if (volume->CompareTag(Tags::LeftMove)) {
        if (!_finalTargetAtadi) {
            StartRoutine(TurnWayEnumrator(Ref<Collider>(&other)));
            _finalTargetAtadi = true;
        }
        return;
    }
    // 9. Arrival at the finish of a track with a final stage.
    if (volume->CompareTag(Tags::NewFinish)) {
        Log::Write("Finish geldi");
        NewFinishEvent();
        return;
    }
    // 10. An enemy bullet: one step down.
    if (volume->CompareTag(Tags::EnemyBullet)) {
        volume->SetActive(false);
        Log::Write("Mermi Yedik");
        LevelDown();
        return;
    }
    // 11. Temporary lateral bounds.
    if (volume->CompareTag(Tags::Clamp)) {
        if (auto* clamper = volume->GetComponent<Clamper>()) clamper->ClampX();
        return;
    }
    // 12. A reward weapon: one tier more.
    if (volume->CompareTag(Tags::RewardWeapon)) {
        volume->SetActive(false);
        StartRoutine(PickUpWeapon());
        return;
    }
    // 13. A wall to vault; in the final stage the dummies behind it become the targets.
    if (volume->CompareTag(Tags::JumpWall)) {
        StartRoutine(JumpWall(Ref<Collider>(&other)));
        if (_finalControl) {
            _finalKuklas.clear();
            if (auto* obstacle = OnParent<finalObstacleScript>(volume)) {
                for (const auto& enemy : obstacle->enemies) {
                    if (!enemy) continue;
                    auto* dummy = enemy->GetComponent<Final::FinalTargetController>();
                    if (dummy && dummy->dead) continue;
                    AddUnique(_finalKuklas, enemy.get());
                }
            }
            Log::Write("FinalDuvar");
            Log::Write("jumpElevatorRun");
            StartRoutine(ElevatorRun(false));
        }
        return;
    }
    // 14. Running into a paper door that is still whole: knocked back.
    if (volume->CompareTag(Tags::Kagit)) {
        Log::Write("Kagit carpti");
        auto* paper = OnParent<Barrier::PaperController>(volume);
        if (feverFire || (paper && paper->kill)) return;
        if (Collider* body = BodyCollider(*this)) body->SetEnabled(false);
        const bool trueDoor = paper && paper->_trueDoor;
        AnalyticsService().Event(trueDoor ? "greenflagcarpma" : "redflagcarpma", CurrentLevel());
        if (paper) paper->PlayerTrigger();
        run = false;
        Vector3 back = transform()->localPosition();
        back.z -= 10.0f;
        Tweens::LocalJump(transform(), back, 2.0f, 1, 0.7f).SetEase(Ease::OutSine).OnComplete([this] {
            run = true;
            if (WeaponLevel == 0 && WeaponItemLevel <= 1) {
                StartRoutine(FailGameEvent());
                ScreenRedFlash();
            }
            if (Collider* body = BodyCollider(*this)) body->SetEnabled(true);
        });
        if (paper && paper->dType == 0) paper->sekmeCount += 1;
        return;
    }
    // 15. The end dummy of a final line: won.
    if (volume->CompareTag(Tags::FinalKuklaTrigger)) {
        Log::Write(volume->name);
        WinOnTrack();
        return;
    }
    // 16. Spikes to slide under into the final stage; the camera rides on the soldier.
    if (volume->CompareTag(Tags::Diken)) {
        StartRoutine(alttanGec(Ref<Collider>(&other)));
        if (_cameraController) {
            _cameraController->transform()->SetParent(transform(), true);
            _cameraController->StopCameraFollow();
        }
        _finalKuklas.clear();
        return;
    }
    // 17. A final wall: the dummies behind it become the targets.
    if (volume->CompareTag(Tags::FinalDuvar)) {
        _finalKuklas.clear();
        if (auto* obstacle = volume->GetComponent<finalObstacleScript>())
            for (const auto& enemy : obstacle->enemies)
                if (enemy) _finalKuklas.emplace_back(enemy.get());
        Log::Write("FinalDuvarElevatorRun");
        StartRoutine(ElevatorRun(false));
        return;
    }
    // 18. The stop final: the soldier stops and aims while the waves come.
    if (volume->CompareTag(Tags::StopFinal)) {
        _forwardSpeed = 0.0f;
        _finalControl = true;
        auto* stop = OnParent<stopFinal>(volume);
        if (stop) StartRoutine(stop->sendEnemy());
        _whichFinal = 1;
        if (stop)
            for (const auto& enemy : stop->finalEnemies)
                if (enemy) finalEnemies.emplace_back(enemy->transform());
        return;
    }
    // 19. The final enemies reached the soldier: lost (once, and only while aiming).
    if (volume->CompareTag(Tags::EnemyFireControl)) {
        if (!_finalControl || _finalBool) return;
        _finalBool = true;
        if (finalMode == 0 || finalMode == 3) {
            if (stopFinal* stop = FinalStop(*this)) {
                for (const auto& obj : stop->finalEnemies) {
                    if (!obj) continue;
                    auto* enemy = obj->GetComponent<Enemy::EnemyController>();
                    if (auto* anim = obj->GetComponentInChildren<Animator>()) anim->SetTrigger("finalIdle");
                    Log::Write("EnemyFinalCalisti");
                    if (enemy) {
                        enemy->_finalMove = false;
                        enemy->_died = true;
                    }
                    if (auto* c = obj->GetComponent<Collider>()) c->SetEnabled(false);
                }
            }
        }
        other.SetEnabled(false);
        AnalyticsService().Event("gang_final_fail", CurrentLevel());
        if (_anim) _anim->SetBool("Run", false);
        Tweens::LocalRotateQuaternion(transform(), Quaternion::identity(), 0.3f);
        _canMoveFinal = true;
        finalFail = true;
        if (Manager::UIManager::Instance) Manager::UIManager::Instance->normalFail = false;
        HardFail();
        return;
    }
    // 20. The finish volume of a level without a final stage: won.
    if (volume->CompareTag(Tags::Level1Final)) {
        WinOnTrack();
        return;
    }
    // 21. The bonus safe: stop and shoot it open.
    if (volume->CompareTag(Tags::BonusColider)) {
        StartRoutine(BonusLevelWinEnumarator());
        return;
    }
    // 22. The start of a bonus run.
    if (volume->CompareTag(Tags::BonusLevelStarter)) {
        if (auto* bonus = volume->GetComponentInParent<BonusLevelCollider>()) bonus->started = true;
        return;
    }
    // 23. The run to the finish after the final stage.
    if (volume->CompareTag(Tags::FinalRunner)) {
        _forwardSpeed = Remote().GetFloat(Tuning::FinalRunSpeed, 12.0f);
        if (_crosshair) _crosshair->SetActive(false);
        return;
    }
}

}  // namespace Tolvane::Player
