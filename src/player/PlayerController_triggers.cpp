// The soldier's reactions to the trigger volumes he runs into. The volume's tag decides: the
// table of TriggerReactions lists the tags in a fixed order, each with the member function that
// reacts, and the first tag that matches runs its reaction; a volume with any other tag has no
// effect. Some reactions switch the volume's collider off (it cannot fire again), hide the
// volume's object or destroy it. A new reaction is a new entry in the table and its function.
#include "barrier/BarrierPuff.h"
#include "barrier/EnvoirmentTriggerAbstract.h"
#include "barrier/KapiWeapon.h"
#include "barrier/PaperController.h"
#include "barrier/ScoreItemRotate.h"
#include "barrier/SilindirWeaponController.h"
#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "boot/tuning_keys.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyController.h"
#include "enemy/RopeEnemyController.h"
#include "final/FinalTargetController.h"
#include "final/finalObstacleScript.h"
#include "final/stopFinal.h"
#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/audio.h"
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

std::span<const PlayerController::TriggerReaction> PlayerController::TriggerReactions() {
    // Tested in this order; the first whose tag matches decides.
    static constexpr TriggerReaction kReactions[] = {
        {Tags::ScoreItem, &PlayerController::OnScoreItem},
        {Tags::EnvoirmentTriggerTag, &PlayerController::OnEnvoirmentTrigger},
        {Tags::KnifeTrigger, &PlayerController::OnKnifeTrigger},
        {Tags::Barrier, &PlayerController::OnBarrier},
        {Tags::RightMove, &PlayerController::OnRightMove},
        {Tags::SilindirWeapon, &PlayerController::OnSilindirWeapon},
        {Tags::KapiWeapon, &PlayerController::OnKapiWeapon},
        {Tags::LeftMove, &PlayerController::OnLeftMove},
        {Tags::NewFinish, &PlayerController::OnNewFinish},
        {Tags::EnemyBullet, &PlayerController::OnEnemyBullet},
        {Tags::Clamp, &PlayerController::OnClamp},
        {Tags::RewardWeapon, &PlayerController::OnRewardWeapon},
        {Tags::JumpWall, &PlayerController::OnJumpWall},
        {Tags::Kagit, &PlayerController::OnKagit},
        {Tags::FinalKuklaTrigger, &PlayerController::OnFinalKuklaTrigger},
        {Tags::Diken, &PlayerController::OnDiken},
        {Tags::FinalDuvar, &PlayerController::OnFinalDuvar},
        {Tags::StopFinal, &PlayerController::OnStopFinal},
        {Tags::EnemyFireControl, &PlayerController::OnEnemyFireControl},
        {Tags::Level1Final, &PlayerController::OnLevel1Final},
        {Tags::BonusColider, &PlayerController::OnBonusColider},
        {Tags::BonusLevelStarter, &PlayerController::OnBonusLevelStarter},
        {Tags::FinalRunner, &PlayerController::OnFinalRunner},
    };
    return kReactions;
}

void PlayerController::OnTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject()->tag;
    for (const TriggerReaction& r : TriggerReactions()) {
        if (tag == r.tag) {
            (this->*r.react)(other);
            return;
        }
    }
}

// Weapon gate: one level-up, two on every fourth level.
void PlayerController::OnScoreItem(Collider& volume) {
    GameObject* obj = volume.gameObject();
    Log::Write("Level Up");
    volume.SetEnabled(false);
    if (auto* puff = obj->GetComponentInChildren<Barrier::BarrierPuff>()) puff->Puff();
    if (auto* sparkle = obj->GetComponent<Barrier::ScoreItemRotate>()) sparkle->ParticleClose();
    LevelUp(5);
    if (CurrentLevel() % 4 == 0) LevelUp(5);
}

// Lifts and props start their ride.
void PlayerController::OnEnvoirmentTrigger(Collider& volume) {
    GameObject* obj = volume.gameObject();
    if (auto* env = obj->GetComponent<Barrier::EnvoirmentTriggerAbstract>()) env->OnTrigger();
    volume.SetEnabled(false);
}

// Knife volume in front of a living enemy.
void PlayerController::OnKnifeTrigger(Collider& volume) {
    GameObject* obj = volume.gameObject();
    auto* knife = obj->GetComponent<KnifeTrigger>();
    if (knife && knife->_abstractEnemy && knife->_abstractEnemy->_health > 0) {
        Log::Write("Knife atacak");
        StartRoutine(KnifeKill(Ref<Collider>(&volume)));
        volume.SetEnabled(false);
    }
    auto* rope = OnParent<Enemy::RopeEnemyController>(obj);
    if (rope && rope->_health >= 1) {
        Log::Write("Knife atacak");
        StartRoutine(KnifeKill(Ref<Collider>(&volume)));
        volume.SetEnabled(false);
    }
}

// Barrier: one step down.
void PlayerController::OnBarrier(Collider& volume) {
    GameObject* obj = volume.gameObject();
    Log::Write("Level Down");
    Destroy(obj);
    LevelDown();
}

// Turn right (once per run, shared with the left turn).
void PlayerController::OnRightMove(Collider& volume) {
    if (!_finalTargetAtadi) {
        Log::Write("RightGecti");
        StartRoutine(TurnWayEnumrator(Ref<Collider>(&volume)));
        _finalTargetAtadi = true;
        turnSide = 1;
    }
}

// A weapon released by a cylinder: collecting one makes the others fall away.
void PlayerController::OnSilindirWeapon(Collider& volume) {
    GameObject* obj = volume.gameObject();
    if (auto* w = obj->GetComponent<Barrier::SilindirWeaponController>()) {
        StartRoutine(PickUpWeapon(w->_levelUpCount));
        AdjustWeaponMaterial(w->_skinCount);
    }
    for (const auto& other : weaponsToCollect) {
        if (!other) continue;
        if (auto* c = other->GetComponent<Collider>()) c->SetEnabled(false);
        if (auto* body = other->GetComponent<Rigidbody>()) body->useGravity = true;
    }
    weaponsToCollect.clear();
    obj->SetActive(false);
}

// The weapon behind a weapon door.
void PlayerController::OnKapiWeapon(Collider& volume) {
    GameObject* obj = volume.gameObject();
    if (auto* door = obj->GetComponent<Barrier::KapiWeapon>()) StartRoutine(PickUpWeaponDoor(door->level));
    obj->SetActive(false);
}

// Turn left.
void PlayerController::OnLeftMove(Collider& volume) {
    if (!_finalTargetAtadi) {
        StartRoutine(TurnWayEnumrator(Ref<Collider>(&volume)));
        _finalTargetAtadi = true;
        turnSide = -1;
    }
}

// Arrival at the finish of a track with a final stage.
void PlayerController::OnNewFinish(Collider&) {
    Log::Write("Finish geldi");
    NewFinishEvent();
}

// An enemy bullet: one step down.
void PlayerController::OnEnemyBullet(Collider& volume) {
    GameObject* obj = volume.gameObject();
    obj->SetActive(false);
    Log::Write("Mermi Yedik");
    LevelDown();
}

// Temporary lateral bounds.
void PlayerController::OnClamp(Collider& volume) {
    GameObject* obj = volume.gameObject();
    if (auto* clamper = obj->GetComponent<Clamper>()) clamper->ClampX();
}

// A reward weapon: one tier more.
void PlayerController::OnRewardWeapon(Collider& volume) {
    GameObject* obj = volume.gameObject();
    obj->SetActive(false);
    Sound::Play(Sounds::WeaponCrate);
    StartRoutine(PickUpWeapon());
}

// A wall to vault; in the final stage the dummies behind it become the targets.
void PlayerController::OnJumpWall(Collider& volume) {
    GameObject* obj = volume.gameObject();
    StartRoutine(JumpWall(Ref<Collider>(&volume)));
    if (_finalControl) {
        _finalKuklas.clear();
        if (auto* obstacle = OnParent<finalObstacleScript>(obj)) {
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
}

// Running into a paper door that is still whole: knocked back.
void PlayerController::OnKagit(Collider& volume) {
    GameObject* obj = volume.gameObject();
    Log::Write("Kagit carpti");
    auto* paper = OnParent<Barrier::PaperController>(obj);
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
}

// The end dummy of a final line: won.
void PlayerController::OnFinalKuklaTrigger(Collider& volume) {
    GameObject* obj = volume.gameObject();
    Log::Write(obj->name);
    WinOnTrack();
}

// Spikes to slide under into the final stage; the camera rides on the soldier.
void PlayerController::OnDiken(Collider& volume) {
    StartRoutine(alttanGec(Ref<Collider>(&volume)));
    if (_cameraController) {
        _cameraController->transform()->SetParent(transform(), true);
        _cameraController->StopCameraFollow();
    }
    _finalKuklas.clear();
}

// A final wall: the dummies behind it become the targets.
void PlayerController::OnFinalDuvar(Collider& volume) {
    GameObject* obj = volume.gameObject();
    _finalKuklas.clear();
    if (auto* obstacle = obj->GetComponent<finalObstacleScript>())
        for (const auto& enemy : obstacle->enemies)
            if (enemy) _finalKuklas.emplace_back(enemy.get());
    Log::Write("FinalDuvarElevatorRun");
    StartRoutine(ElevatorRun(false));
}

// The stop final: the soldier stops and aims while the waves come.
void PlayerController::OnStopFinal(Collider& volume) {
    GameObject* obj = volume.gameObject();
    _forwardSpeed = 0.0f;
    _finalControl = true;
    auto* stop = OnParent<stopFinal>(obj);
    if (stop) StartRoutine(stop->sendEnemy());
    _whichFinal = 1;
    if (stop)
        for (const auto& enemy : stop->finalEnemies)
            if (enemy) finalEnemies.emplace_back(enemy->transform());
}

// The final enemies reached the soldier: lost (once, and only while aiming).
void PlayerController::OnEnemyFireControl(Collider& volume) {
    if (!_finalControl || _finalBool) return;
    _finalBool = true;
    if (finalMode == 0 || finalMode == 3) {
        if (stopFinal* stop = FinalStop(*this)) {
            for (const auto& man : stop->finalEnemies) {
                if (!man) continue;
                auto* enemy = man->GetComponent<Enemy::EnemyController>();
                if (auto* anim = man->GetComponentInChildren<Animator>()) anim->SetTrigger("finalIdle");
                Log::Write("EnemyFinalCalisti");
                if (enemy) {
                    enemy->_finalMove = false;
                    enemy->_died = true;
                }
                if (auto* c = man->GetComponent<Collider>()) c->SetEnabled(false);
            }
        }
    }
    volume.SetEnabled(false);
    AnalyticsService().Event("gang_final_fail", CurrentLevel());
    if (_anim) _anim->SetBool("Run", false);
    Tweens::LocalRotateQuaternion(transform(), Quaternion::identity(), 0.3f);
    _canMoveFinal = true;
    finalFail = true;
    if (Manager::UIManager::Instance) Manager::UIManager::Instance->normalFail = false;
    HardFail();
}

// The finish volume of a level without a final stage: won.
void PlayerController::OnLevel1Final(Collider&) {
    WinOnTrack();
}

// The bonus safe: stop and shoot it open.
void PlayerController::OnBonusColider(Collider&) {
    StartRoutine(BonusLevelWinEnumarator());
}

// The start of a bonus run.
void PlayerController::OnBonusLevelStarter(Collider& volume) {
    GameObject* obj = volume.gameObject();
    if (auto* bonus = obj->GetComponentInParent<BonusLevelCollider>()) bonus->started = true;
}

// The run to the finish after the final stage.
void PlayerController::OnFinalRunner(Collider&) {
    _forwardSpeed = Remote().GetFloat(Tuning::FinalRunSpeed, 12.0f);
    if (_crosshair) _crosshair->SetActive(false);
}

}  // namespace Tolvane::Player
