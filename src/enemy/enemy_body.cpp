/*
 * Carries out the steps the enemy kinds have in common: gathering and switching the ragdoll,
 * spawning shots, taking damage and dying. The functions keep no state of their own; they work on
 * lists and components the enemy passes in, and skip missing ones. A hit goes through Hurt, whose
 * result tells the enemy whether to die. After his own cleanup he calls ShotDown, which drops and
 * flings the ragdoll and leaves SettleCorpse running on him to freeze the bones later.
 */
#include "enemy/enemy_body.h"

#include <charconv>

#include "boot/sound_names.h"
#include "enemy/AbstractEnemy.h"
#include "enemy/EnemyColliderParent.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "player/BulletController.h"
#include "player/ObjectPooling.h"
#include "ui/LeaderBoard.h"
#include "ui/NotificationManager.h"

namespace Tolvane::Enemy::Body {

void CollectRagdoll(eng::GameObject* bone, Bodies& bodies, Colliders& colliders) {
    // Cleared before the null check, so without a bone both lists end up empty and the loops over
    // them do nothing.
    bodies.clear();
    colliders.clear();
    if (!bone) return;
    std::vector<eng::Rigidbody*> b;
    std::vector<eng::Collider*> c;
    bone->GetComponentsInChildren(b, true);
    bone->GetComponentsInChildren(c, true);
    bodies.assign(b.begin(), b.end());
    colliders.assign(c.begin(), c.end());
}

// With null `colliders` only the bodies switch; the patrol and trench enemies use that to keep
// their limb colliders on.
void SetFallen(const Bodies& bodies, const Colliders* colliders, bool fallen) {
    for (const eng::Ref<eng::Rigidbody>& r : bodies)
        if (eng::Rigidbody* rb = r.get()) rb->isKinematic = !fallen;
    if (colliders)
        for (const eng::Ref<eng::Collider>& r : *colliders)
            if (eng::Collider* c = r.get()) c->SetEnabled(fallen);
}

void SetStanding(bool standing, std::initializer_list<eng::Collider*> colliders, eng::Animator* anim,
                 eng::GameObject* shadow) {
    for (eng::Collider* c : colliders)
        if (c) c->SetEnabled(standing);
    if (anim) anim->SetEnabled(standing);
    if (shadow) shadow->SetActive(standing);
}

void LinkLimbs(const Colliders& colliders, AbstractEnemy* owner) {
    for (const eng::Ref<eng::Collider>& r : colliders) {
        eng::Collider* c = r.get();
        if (!c) continue;
        eng::GameObject* limb = c->gameObject();
        auto* link = limb->GetComponent<EnemyColliderParent>();
        // Added only when missing, so repeated calls, or several colliders on one limb, share a
        // single link.
        if (!link) link = limb->AddComponent<EnemyColliderParent>();
        link->_boneAbstractParent = owner;
    }
}

void Fling(const Bodies& bodies, const eng::Vector3& dir) {
    for (const eng::Ref<eng::Rigidbody>& r : bodies) {
        eng::Rigidbody* rb = r.get();
        if (!rb) continue;
        // One k serves both x and z, so the push keeps the heading of `dir`; dir.y is ignored.
        // With dir (0, 0, -1), k = 10 and a lift of 7, the impulse is (0, 7, -10).
        const float k = eng::Random::Range(8.0f, 20.0f);
        rb->AddForce(eng::Vector3(dir.x * k, eng::Random::Range(5.0f, 15.0f), dir.z * k), eng::ForceMode::Impulse);
    }
}

Weapon::BulletController* SpawnShot(eng::Transform* shooter, eng::ParticleSystem* flash,
                                    const eng::Ref<Manager::ObjectPooling>& pool, std::string_view poolTag) {
    eng::Vector3 muzzle = shooter->position();
    if (flash) {
        // Stopped first so that a flash still playing from the last shot starts over.
        flash->Stop();
        flash->Play();
        muzzle = flash->transform()->position();
    }
    eng::Sound::PlayAt(Sounds::EnemyShot, muzzle);
    Manager::ObjectPooling* p = pool ? pool.get() : Manager::ObjectPooling::Instance.get();
    if (!p) return nullptr;
    eng::GameObject* bullet = p->SpawnFromPool(poolTag, muzzle, eng::Quaternion::identity());
    return bullet ? bullet->GetComponent<Weapon::BulletController>() : nullptr;
}

void ShowHealth(eng::Text* text, eng::Image* fill, int health, int full) {
    if (text) {
        // Room enough: the longest 32-bit int, -2147483648, takes 11 characters. The text is
        // passed by length, as to_chars writes no terminator.
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, health);
        text->SetText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    }
    // A full health of 0 gives an empty bar instead of a division by zero.
    if (fill) fill->SetFillAmount(full > 0 ? static_cast<float>(health) / static_cast<float>(full) : 0.0f);
}

bool Hurt(AbstractEnemy& enemy, int damage, eng::HapticType pulse, eng::Text* text, eng::Image* fill, int full) {
    eng::Haptics::Get().Play(pulse);
    enemy._health -= damage;
    ShowHealth(text, fill, enemy._health, full);
    // Health is not held at 0: 10 less 25 leaves -15, which also counts as dropped. Another hit on
    // a dead enemy would return true again, so callers check died beforehand.
    return enemy._health <= 0;
}

void ShotDown(AbstractEnemy& enemy, KillKind kind, eng::Animator* anim, const Bodies& bodies, const eng::Vector3& fling,
              const Colliders* settleColliders) {
    if (LeaderBoard* board = LeaderBoard::Instance.get()) ++board->manKilledAmount;
    CountKill(kind);
    if (anim) anim->SetTrigger("APose");
    // Comes before Fling because kinematic bodies ignore forces, and this call makes them dynamic.
    // It also switches the animator off, so the trigger is set ahead of it.
    enemy.ToggleRagdoll(true);
    Fling(bodies, fling);
    enemy.ThrowWeapon();
    if (UI::NotificationManager* n = UI::NotificationManager::Instance.get()) n->OpenNotification();
    // The routine keeps these pointers for up to 3 s, so both lists must be members of the enemy,
    // not locals of the caller.
    enemy.StartRoutine(SettleCorpse(&bodies, settleColliders));
}

namespace {

// True when no body moves faster than the limits. Missing, kinematic and sleeping bodies count as
// still, so an empty list is at rest. Squared lengths are compared with squared limits, which
// saves the square roots.
bool AtRest(const Bodies& bodies) {
    // As EnemyController's corpses: a bone jittering about itself on the road is at rest.
    constexpr float kSpeed = 0.3f, kSpin = 8.0f;
    for (const eng::Ref<eng::Rigidbody>& r : bodies) {
        const eng::Rigidbody* rb = r.get();
        if (!rb || rb->isKinematic || rb->IsSleeping()) continue;
        if (rb->velocity().sqrMagnitude() > kSpeed * kSpeed) return false;
        if (rb->angularVelocity().sqrMagnitude() > kSpin * kSpin) return false;
    }
    return true;
}

}  // namespace

eng::Routine SettleCorpse(const Bodies* bodies, const Colliders* colliders) {
    constexpr float kMin = 1.0f, kMax = 3.0f, kCheck = 0.25f;
    co_await eng::WaitForSeconds(kMin);
    // Checks at 1 s and then every 0.25 s, the last at 2.75 s; at 3 s the corpse is frozen whether
    // it lies still or not. One that comes to rest at 1.6 s is frozen at 1.75 s.
    for (float waited = kMin; waited < kMax && !AtRest(*bodies); waited += kCheck) co_await eng::WaitForSeconds(kCheck);
    // Makes the bones kinematic before any collider goes off; dynamic bones without colliders
    // would sink through the ground. With null `colliders` the limbs stay solid.
    SetFallen(*bodies, nullptr, false);
    if (colliders)
        for (const eng::Ref<eng::Collider>& r : *colliders)
            if (eng::Collider* c = r.get()) c->SetEnabled(false);
}

}  // namespace Tolvane::Enemy::Body
