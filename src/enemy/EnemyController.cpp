/*
 * Drives one soldier enemy from level load to a frozen corpse. Awake gathers the ragdoll parts and
 * starts a patrol if there is one, Start sets gear and health, and Update then walks, aims and
 * fires while the game is on. OnHit lowers _health, breaks gear and leads to Die; VarilExpoloid is
 * a second, shorter way to death. _died is the shared switch: Update, OnHit and the patrol
 * restarts stop on it, and ToggleRagdoll writes it. Both deaths end in SettleCorpse, which takes
 * the body out of the simulation.
 */
#include "enemy/EnemyController.h"

#include <algorithm>
#include <charconv>

#include "boot/object_tags.h"
#include "boot/progress_keys.h"
#include "boot/sound_names.h"
#include "enemy/EnemyHpManager.h"
#include "enemy/enemy_body.h"
#include "enemy/kill_kinds.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/instance_ring.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "player/PlayerController.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"
#include "ui/UIManager.h"

#include "final/stopFinal.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"

namespace Tolvane::Enemy {

REFLECT_ENUM(EnemyIdleAnim, {{"Idle2", 0}, {"Talking", 1}});

REFLECT(EnemyController, "EnemyController") {
    r.base<AbstractEnemy>();
    REFLECT_FIELDS(_talkingEnemyGroup, canDie, finalMode, target, _finalMoveSpeed, _finalMove, _localMoved,
        _stopFinal, _finalEnemy, _enemyIdleAnim, _startHp, stopFinalEnemy, _mainBone, _anim, _healthUI, _healthText,
        _healthFill, _standingShadow, _dummyColl, _meshColider, _mainArmor, _breakArmor, _mainHelmet, _breakHelmet,
        _enemyWeaponPatrolTransform, _patrolable, _right, _leftX, _rightX, _forward, _forwardDistance, _fireable,
        _died, _playerWasted, _healthUIActive, _dummyMeshRenderer, _dummyKaskMeshRenderer, _dummySilahMeshRenderer,
        _goldSkin, _goldSkinWeapon, kaskExploid, armorExploid);
    REFLECT_METHODS(Fire, Die, getHealth, CloseHealthBar, VarilExpoloid);
}

namespace {

template <class T>
void EnableRef(const eng::Ref<T>& c, bool on) {
    if (T* p = c.get()) p->SetEnabled(on);
}

void SetActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* p = g.get()) p->SetActive(on);
}

// A missing parent contains nothing, so for an enemy without a helmet or armour object the test is
// simply false.
bool IsUnder(const eng::Transform* t, const eng::GameObject* parent) {
    return parent && t->IsChildOf(parent->transform());
}

}  // namespace

// ---- creation ----

void EnemyController::Awake() {
    const int level = eng::Prefs().GetInt(Keys::Level, 0);
    // Levels 4, 8, 12 and so on are gold. Level 0 needs its own test because 0 % 4 is also 0.
    if (level != 0 && level % 4 == 0) ApplyGoldSkin();

    _ragdollBodies.clear();
    _ragdollColliders.clear();
    if (eng::GameObject* bone = _mainBone.get()) {
        static std::vector<eng::Rigidbody*> bodies;  // reused: no allocation once they have grown
        static std::vector<eng::Collider*> colliders;
        bodies.clear();
        colliders.clear();
        bone->GetComponentsInChildren(bodies, true);
        bone->GetComponentsInChildren(colliders, true);
        _ragdollBodies.assign(bodies.begin(), bodies.end());
        _ragdollColliders.assign(colliders.begin(), colliders.end());
    }
    // Must follow the gathering above, since it walks both lists to make the bones kinematic and
    // switch their colliders off. It also clears _died.
    ToggleRagdoll(false);

    if (world()) _playerController = world()->FindObjectOfType<Player::PlayerController>();

    if (_patrolable) {
        if (_anim) _anim->SetBool("Patroling", true);
        if (_enemyWeapon && _enemyWeaponPatrolTransform)
            _enemyWeapon->transform()->SetPositionAndRotation(_enemyWeaponPatrolTransform->position(),
                                                              _enemyWeaponPatrolTransform->rotation());
        if (_forward) {
            PatrolForward(true);
        } else {
            eng::Vector3 p = transform()->localPosition();
            // Starts at the end opposite to the first heading: with _right set he is put at _leftX
            // and walks to _rightX, so the first leg covers the full span.
            p.x = _right ? _leftX : _rightX;
            transform()->SetLocalPosition(p);
            PatrolRight(_right);
        }
    }
}

// A body made of parts: every renderer under the root bone takes the gold body material, except
// the helmet, the armour and the weapon; the helmet and the weapon take the gold gear material.
void EnemyController::ApplyGoldSkin() {
    auto paint = [](eng::MeshRenderer* r, const std::shared_ptr<eng::Material>& m) {
        if (r && m) r->sharedMaterial = m;
    };
    paint(_dummyMeshRenderer.get(), _goldSkin);
    paint(_dummyKaskMeshRenderer.get(), _goldSkinWeapon);
    paint(_dummySilahMeshRenderer.get(), _goldSkinWeapon);

    // Reused: an enemy first switched on mid-level (the fever mini game's) allocates no list.
    static std::vector<eng::MeshRenderer*> renderers;
    renderers.clear();
    if (eng::GameObject* bone = _mainBone.get()) bone->GetComponentsInChildren(renderers, true);
    for (eng::MeshRenderer* r : renderers) {
        const eng::Transform* t = r->transform();
        if (IsUnder(t, _enemyWeapon.get()) || IsUnder(t, _mainHelmet.get())) paint(r, _goldSkinWeapon);
        else if (!IsUnder(t, _mainArmor.get())) paint(r, _goldSkin);
    }
    // The weapon need not hang under the root bone, so it is painted on its own. A renderer
    // already reached above just gets the same material again.
    if (eng::GameObject* weapon = _enemyWeapon.get()) {
        renderers.clear();
        weapon->GetComponentsInChildren(renderers, true);
        for (eng::MeshRenderer* r : renderers) paint(r, _goldSkinWeapon);
    }
}

void EnemyController::Start() {
    switch (_enemyType) {
        case EnemyType::Haraketli:
            SetActive(_mainHelmet, false);
            SetActive(_mainArmor, false);
            break;
        case EnemyType::Zirhli:
            SetActive(_mainHelmet, false);
            SetActive(_mainArmor, true);
            break;
        // Wears both pieces, because OnHit turns this kind into Zirhli when the helmet breaks and
        // the armour must already be there to break next.
        case EnemyType::Kaskli:
            SetActive(_mainHelmet, true);
            SetActive(_mainArmor, true);
            break;
        default: break;
    }

    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) _health = hp->GetHpEnemy(_enemyType, _finalEnemy);
    _startHp = _health;

    _objectPooling = Manager::ObjectPooling::Instance;
    // In Update only the firing branch stops the patrol tween when the player comes near, so a
    // patroller has to be fireable.
    if (_patrolable) _fireable = true;

    if (_anim) {
        if (_talkingEnemyGroup) {
            if (_enemyIdleAnim == EnemyIdleAnim::Talking) _anim->SetBool("Talking", true);
            else _anim->SetInteger("IdleCount", 2);
        } else {
            _anim->SetInteger("IdleCount", eng::Random::Range(3, 5));
        }
    }

    SetActive(_healthUI, false);
    ShowHealth();
    PrepareCopies();
}

// The pieces of a broken helmet or armour, gathered at load and at the break into one list
// (it has room for them from the load on).
static std::vector<eng::Rigidbody*>& PieceScratch() {
    static std::vector<eng::Rigidbody*> pieces;
    return pieces;
}

// What a death or a hit shows (the money burst, the broken helmet and armour) comes from rings
// made with the level, so play allocates nothing for them.
void EnemyController::PrepareCopies() {
    auto& rings = world()->Get<eng::InstanceRings>();
    rings.Prepare(eng::Resources::Load("MoneyParticle"), kMoneyCopies);
    std::vector<eng::Rigidbody*>& pieces = PieceScratch();
    const auto prepare = [&](const eng::Ref<eng::GameObject>& broken, std::vector<eng::Ref<eng::Rigidbody>>& bodies) {
        if (!broken) return;
        rings.Prepare(broken.get(), kBrokenCopies);
        pieces.clear();
        broken->GetComponentsInChildren(pieces, true);
        // Shatter later assigns the same set of pieces into this vector, so room reserved now
        // spares an allocation in the middle of play.
        bodies.reserve(pieces.size());
    };
    prepare(_breakHelmet, _helmetRigidbodies);
    prepare(_breakArmor, _armorRigidbodies);
}

// ---- every frame ----

void EnemyController::Update() {
    Player::PlayerController* player = _playerController.get();
    if (!player || !player->gameOn || _died) return;
    eng::Transform* self = transform();

    if (_finalMove && target) {
        const eng::Vector3 pos = self->position();
        // The goal keeps the enemy's own height, so he walks level even if the target is higher or
        // lower. At speed 2 and a frame of 0.02 s he moves 0.04 units.
        const eng::Vector3 goal(target->position().x, pos.y, target->position().z);
        self->SetPosition(eng::Vector3::MoveTowards(pos, goal, _finalMoveSpeed * eng::Time::deltaTime));
    }

    const eng::Vector3 playerPos = player->transform()->position();
    if (_fireable) {
        // Runs before the player is spotted too, so the accumulator is usually full by then and
        // the first shot comes on the frame after spotting. Later shots wait for it to refill from
        // 0.
        FireTimeControl();
        if (_playerWasted) {
            Aim();
            if (_fireTime >= kFireReady) {
                Fire();
                _fireTime = 0.0f;
            }
        } else if (!_died && eng::Vector3::Distance(playerPos, self->position()) <= kSpotDistance) {
            // The patrol tweens act on this transform. Left running, they would keep moving and
            // turning the enemy against the LookAt in Aim.
            eng::Tweens::Kill(static_cast<eng::Object*>(self));
            _playerWasted = true;
        }
    } else if (self->position().z - playerPos.z <= kSpotDistance) {
        // An enemy that cannot fire still turns to the player. The z difference is signed, so this
        // goes on after the player has passed.
        Aim();
    }

    if (!_healthUIActive && !_finalEnemy && self->position().z - playerPos.z <= kHealthBarDistance) {
        _healthUIActive = true;
        SetActive(_healthUI, true);
    }
}

void EnemyController::Aim() {
    if (!_finalMove && _anim) _anim->SetTrigger("FirePos");
    // Used without a null test: Update, the caller, has already returned if there is no player.
    const eng::Vector3 p = _playerController->transform()->position();
    eng::Transform* self = transform();
    self->LookAt(eng::Vector3(p.x, self->position().y, p.z));
}

void EnemyController::Fire() {
    Player::PlayerController* player = _playerController.get();
    if (!player) return;
    // Firing needs the player at a smaller z. At equal or greater z only _died is set and Die is
    // not called, so the enemy stays standing, gives no money and is not counted, but no longer
    // moves, fires or takes hits.
    if (!(player->transform()->position().z < transform()->position().z)) {
        _died = true;  // the player has drawn level: out of play
        return;
    }
    // Update calls Aim just before Fire, so forward already points at the player's x and z. No
    // bullet is sent when SpawnShot returns null.
    if (Weapon::BulletController* b = Body::SpawnShot(transform(), _enemyFireParticle.get(), _objectPooling, PoolTags::EnemyBullet))
        b->FireEnemy(transform()->forward());
}

// ---- hits ----

void EnemyController::OnHit(int damage, eng::Vector3 bulletForward) {
    if (_died) return;
    eng::Haptics::Get().Play(eng::HapticType::Medium);
    // Chosen before the gear checks below, so the hit that breaks a helmet or armour still sounds
    // like a hit on that gear.
    eng::Sound::PlayAt(_enemyType == EnemyType::Kaskli ? Sounds::HitHelmet
                       : _enemyType == EnemyType::Zirhli && !armorExploid ? Sounds::HitArmor : Sounds::HitFlesh,
                       transform()->position());
    _health -= damage;
    ShowHealth();

    // Integer thirds of the start health: with 100 a third is 33, so a helmet breaks at 66 or less
    // and armour at 33 or less.
    const int third = _startHp / 3;
    if (_enemyType == EnemyType::Zirhli && !armorExploid && _health <= third) {
        armorExploid = true;
        BreakArmor();
    }
    // Tested after the armour so that one hit breaks one piece at most. With a start of 100, a hit
    // from 80 down to 20 takes only the helmet; the enemy is then Zirhli, and the next hit breaks
    // the armour.
    if (_enemyType == EnemyType::Kaskli && !kaskExploid && _health <= 2 * third) {
        kaskExploid = true;
        BreakHelmet();
        _enemyType = EnemyType::Zirhli;
    }

    if (_health > 0) {
        if (_anim) _anim->SetTrigger(eng::Random::Range(0, 2) == 0 ? "Hit1" : "Hit2");
        return;
    }
    // Stored before Die, which flings the bones along it.
    _bulletForward = bulletForward;
    Die();
}

void EnemyController::BreakHelmet() {
    if (!_mainHelmet || !_breakHelmet) return;
    const eng::Vector3 p = transform()->position();
    Shatter(_mainHelmet.get(), _breakHelmet.get(), 300.0f, p, _helmetRigidbodies);
}

void EnemyController::BreakArmor() {
    if (!_mainArmor || !_breakArmor) return;
    const eng::Vector3 p = transform()->position();
    // The blast point lies 3 units above the enemy's origin and 1 unit toward smaller z, the side
    // the player comes from, so the pieces tend to fly away from him.
    Shatter(_mainArmor.get(), _breakArmor.get(), 400.0f, eng::Vector3(p.x, p.y + 3.0f, p.z - 1.0f), _armorRigidbodies);
}

// The helmet's blast point wanders in z for every piece (maxForce 300); the armour's is fixed.
void EnemyController::Shatter(eng::GameObject* worn, eng::GameObject* broken, float maxForce,
                              const eng::Vector3& blast, std::vector<eng::Ref<eng::Rigidbody>>& bodies) {
    worn->SetActive(false);
    eng::Transform* self = transform();
    auto& rings = world()->Get<eng::InstanceRings>();
    eng::GameObject* copy = rings.Take(broken, self->position(), eng::Quaternion::Euler(0, 180, 0));
    if (!copy) return;
    // maxForce doubles as the switch between the two kinds of gear: 300 wanders and 400 does not.
    // Raising the helmet's force to 400 would also fix its blast point.
    const bool wander = maxForce < 400.0f;
    std::vector<eng::Rigidbody*>& found = PieceScratch();
    found.clear();
    copy->GetComponentsInChildren(found, true);
    bodies.assign(found.begin(), found.end());
    const eng::Vector3 forward = self->forward();
    for (eng::Rigidbody* rb : found) {
        rb->useGravity = true;
        // A kinematic body ignores forces, so each piece is released before the explosion and the
        // torque are applied.
        rb->isKinematic = false;
        eng::Vector3 at = blast;
        if (wander) at.z = blast.z + eng::Random::Range(-1.0f, 1.0f);
        // Drawn one by one: the order of a call's arguments is the compiler's choice, and every
        // build must draw the same numbers for the same parameters (this is the order gcc used).
        const float upwards = eng::Random::Range(0.0f, 50.0f);
        const float radius = eng::Random::Range(0.0f, 50.0f);
        const float force = eng::Random::Range(0.0f, maxForce);
        rb->AddExplosionForce(force, at, radius, upwards);
        rb->AddTorque(forward * eng::Random::Range(-100.0f, 100.0f));
    }
    rings.SwitchOff(copy, 1.2f);
}

// ---- death ----

void EnemyController::Die() {
    // A flag of its own, because _died cannot tell whether this ran: Fire sets it for an enemy the
    // player has passed, and ToggleRagdoll writes it as well.
    if (deathDone_) return;
    deathDone_ = true;
    eng::Transform* self = transform();
    auto* ui = Manager::UIManager::Instance.get();

    if (finalMode) {
        _died = true;
        // A death adds to one coin counter at most: this one in final mode, manKilledForCoin
        // further down otherwise.
        if (ui) ++ui->bossKilledForCoin;
        if (Player::PlayerController* player = _playerController.get()) {
            auto& list = player->finalEnemies;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [self](const eng::Ref<eng::Transform>& t) { return t.get() == self; }),
                       list.end());
        }
    } else {
        if (const eng::GameObject* money = eng::Resources::Load("MoneyParticle"))
            world()->Get<eng::InstanceRings>().Take(money, self->position() + eng::Vector3(0, 3, 0),
                                                    eng::Quaternion::identity());
        _died = true;
    }

    if (stopFinalEnemy) {
        if (::stopFinal* group = _stopFinal.get()) {
            auto& list = group->finalEnemies;
            auto it = std::find_if(list.begin(), list.end(),
                                   [this](const eng::Ref<eng::GameObject>& g) { return g.get() == gameObject(); });
            if (it != list.end()) {
                // Removed before checkWin is called, so the group's list no longer holds this
                // enemy when the check runs. An enemy not found in the list triggers no check.
                list.erase(it);
                _finalMoveSpeed = 0.0f;
                group->checkWin();
            }
        }
    }
    if (LeaderBoard* board = LeaderBoard::Instance.get()) ++board->manKilledAmount;
    if (!finalMode && ui) ++ui->manKilledForCoin;
    CountKill(KillKind::Soldier);

    // Stops a patrol still in progress, which would otherwise drag the root along while the
    // ragdoll falls.
    eng::Tweens::Kill(static_cast<eng::Object*>(self));
    eng::Log::Write("firlatti");
    SetActive(_healthUI, false);
    // Set while the animator is still enabled; ToggleRagdoll on the next line disables it and
    // frees the bones, which must be non-kinematic for the impulses below to act.
    if (_anim) _anim->SetTrigger("APose");
    ToggleRagdoll(true);
    for (const eng::Ref<eng::Rigidbody>& body : _ragdollBodies) {
        eng::Rigidbody* rb = body.get();
        if (!rb) continue;
        const float k = eng::Random::Range(8.0f, 20.0f);
        // One k for x and z keeps the bullet's horizontal direction, while the lift is drawn
        // separately and ignores its slope. A forward of (0, 0, 1) with k 10 gives 10 along z and
        // 5 to 15 upward. Each bone draws its own numbers.
        rb->AddForce(eng::Vector3(_bulletForward.x * k, eng::Random::Range(5.0f, 15.0f), _bulletForward.z * k),
                     eng::ForceMode::Impulse);
    }

    ThrowWeapon();
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
    StartRoutine(SettleCorpse());
}

// A fallen body has told its story once it lies still (or after a few seconds at most): it stays
// where it lies but stops being simulated, so a level full of fallen enemies costs no more than
// one with none.
eng::Routine EnemyController::SettleCorpse() {
    co_await eng::WaitForSeconds(kCorpseMinSeconds);
    // After the first second the body is checked every 0.25 s, so there are at most 8 more waits
    // before it is frozen at 3 s, even if it still moves.
    for (float waited = kCorpseMinSeconds; waited < kCorpseSettleSeconds && !CorpseAtRest(); waited += kCorpseCheckSeconds)
        co_await eng::WaitForSeconds(kCorpseCheckSeconds);
    // Both steps are needed: with its colliders off, a bone still simulated under gravity would
    // sink through the road.
    for (const eng::Ref<eng::Rigidbody>& b : _ragdollBodies)
        if (eng::Rigidbody* rb = b.get()) rb->isKinematic = true;
    for (const eng::Ref<eng::Collider>& c : _ragdollColliders)
        if (eng::Collider* col = c.get()) col->SetEnabled(false);
}

bool EnemyController::CorpseAtRest() const {
    for (const eng::Ref<eng::Rigidbody>& b : _ragdollBodies) {
        const eng::Rigidbody* rb = b.get();
        // A missing, kinematic or sleeping bone counts as resting, so an enemy without ragdoll
        // bodies settles after the first wait.
        if (!rb || rb->isKinematic || rb->IsSleeping()) continue;
        // Squared lengths are compared to avoid a root: a limit of 0.3 becomes 0.09, and the spin
        // limit of 8 becomes 64.
        if (rb->velocity().sqrMagnitude() > kCorpseRestSpeed * kCorpseRestSpeed) return false;
        if (rb->angularVelocity().sqrMagnitude() > kCorpseRestSpin * kCorpseRestSpin) return false;
    }
    return true;
}

void EnemyController::VarilExpoloid() {
    if (auto* c = GetComponent<eng::Collider>()) c->SetEnabled(false);
    _died = true;
    _health = -1;
    SetActive(_healthUI, false);
    // Unlike Die, this adds no impulse to the bones; it only releases them.
    ToggleRagdoll(true);
    ThrowWeapon();
    StartRoutine(SettleCorpse());
}

void EnemyController::ToggleRagdoll(bool state) {
    // Ragdoll on means dead, and switching it off makes the enemy live again. The standing
    // colliders and the animator take the opposite state to the bones, since a running animator
    // would overwrite the pose physics gives them.
    _died = state;
    EnableRef(_dummyColl, !state);
    EnableRef(_meshColider, !state);
    EnableRef(_anim, !state);
    SetActive(_standingShadow, !state);
    for (const eng::Ref<eng::Rigidbody>& b : _ragdollBodies)
        if (eng::Rigidbody* rb = b.get()) rb->isKinematic = !state;
    for (const eng::Ref<eng::Collider>& c : _ragdollColliders)
        if (eng::Collider* col = c.get()) col->SetEnabled(state);
}

// ---- health ----

void EnemyController::getHealth() {
    if (EnemyHpManager* hp = EnemyHpManager::Instance.get()) {
        const float h = static_cast<float>(hp->GetHpEnemy(_enemyType, _finalEnemy)) * hp->finalMultiplierRemote;
        // Both values are set together, so the bar is full again and the thirds at which gear
        // breaks move too. A base of 50 with a multiplier of 1.5 gives 75.
        _health = _startHp = EnemyHpManager::Truncate(h);
    }
    ShowHealth();
}

void EnemyController::CloseHealthBar() { SetActive(_healthUI, false); }

void EnemyController::ShowHealth() {
    if (eng::Text* text = _healthText.get()) {
        char buf[16];
        // Sixteen bytes hold the longest int, 11 characters with its sign. to_chars writes no
        // terminator, so the length comes from the returned pointer.
        auto res = std::to_chars(buf, buf + sizeof buf, _health);
        text->SetText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    }
    // 30 left of 120 fills a quarter of the bar. The test for zero avoids a division by zero
    // before a start health is set.
    if (eng::Image* fill = _healthFill.get())
        fill->SetFillAmount(_startHp > 0 ? static_cast<float>(_health) / static_cast<float>(_startHp) : 0.0f);
}

// ---- patrol ----

void EnemyController::PatrolRight(bool right) {
    eng::Transform* self = transform();
    eng::Sequence s = eng::Tweens::NewSequence();
    s.Append(eng::Tweens::LocalRotate(self, eng::Vector3(0, right ? 90.0f : -90.0f, 0), 0.3f));
    // The walk takes 2 s whatever the span, so a wider patrol is a faster one. With the turn a leg
    // lasts 2.3 s, and its end starts the opposite leg unless the enemy has died.
    s.Append(eng::Tweens::LocalMoveX(self, right ? _rightX : _leftX, 2.0f).SetEase(eng::Ease::Linear));
    s.OnComplete([this, right] {
        if (!_died) PatrolRight(!right);
    });
}

void EnemyController::PatrolForward(bool away) {
    eng::Transform* self = transform();
    // Each leg is measured from the current z, so two legs cancel out: from 10 with a distance of
    // 4 he goes to 6 and back to 10. The first leg, with away set, heads toward smaller z.
    const float z = self->localPosition().z + (away ? -_forwardDistance : _forwardDistance);
    eng::Sequence s = eng::Tweens::NewSequence();
    s.Append(eng::Tweens::LocalRotate(self, eng::Vector3(0, away ? 180.0f : 0.0f, 0), 0.3f));
    s.Append(eng::Tweens::LocalMoveZ(self, z, 3.0f).SetEase(eng::Ease::Linear));
    s.OnComplete([this, away] {
        if (!_died) PatrolForward(!away);
    });
}

}  // namespace Tolvane::Enemy
