/*
 * Sets off a barrel in one call: it stops being hittable, is counted, makes its noise and flash,
 * and passes the blast on to what stands around it. One randomly raised blast point serves the
 * sound, the effect, the search for victims and the impulses, so they all agree on the centre. The
 * object outlives the call by a few seconds so that the effect can play out.
 */
#include "barrier/Barrel.h"

#include <vector>

#include "barrier/WallController.h"
#include "boot/sound_names.h"
#include "enemy/EnemyController.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(Barrel, "Barrel") {
    REFLECT_FIELDS(_bombParticle, _powerMin, _powerMax, _radius, _upForceMin, _upForceMax);
    REFLECT_METHODS(Detonate);
}

namespace {
constexpr float kBlastRaiseMax = 1.4f;
constexpr float kRemoveAfter = 3.0f;
}  // namespace

void Barrel::Detonate() {
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
    // The flag is set right after this check, so a barrel adds to the count at most once, even if
    // Detonate is called again before it is removed.
    if (!detonated_ && Manager::UIManager::Instance) ++Manager::UIManager::Instance->barrelsBlown;
    detonated_ = true;
    Vector3 blast = transform()->position();
    // Raises the centre by 0 to 1.4 units, so two barrels on the same ground do not throw bodies
    // in quite the same way.
    blast.y += Random::Range(0.0f, kBlastRaiseMax);
    Sound::PlayAt(Sounds::BarrelBlast, blast);

    // The barrel's own mesh goes; the blast effect (a child, or anywhere) stays to play.
    static std::vector<MeshRenderer*> meshes;  // reused: barrels go off in the frame loop
    meshes.clear();
    gameObject()->GetComponentsInChildren(meshes);
    for (MeshRenderer* m : meshes) m->SetEnabled(false);
    if (ParticleSystem* fx = _bombParticle.get()) {
        // The effect's object may be inactive until now, so it is activated and moved before it
        // plays; Stop(true) first makes a repeated blast start over.
        fx->gameObject()->SetActive(true);
        fx->transform()->SetPosition(blast);
        fx->Stop(true);
        fx->Play();
    }

    // This list and the mesh list are shared by all barrels. Nothing called in the loop below may
    // detonate another barrel directly, because that would refill the list while it is being
    // walked.
    static std::vector<Collider*> near;  // reused for the same reason
    Physics::OverlapSphere(*world(), blast, _radius, near);
    for (Collider* c : near) {
        GameObject* obj = c->gameObject();
        // Looks only at the collider's own object, not its parents. An object with both components
        // would count as an enemy.
        if (auto* enemy = obj->GetComponent<Enemy::EnemyController>()) {
            enemy->VarilExpoloid();
            for (const auto& bone : enemy->_ragdollBodies) {
                Rigidbody* body = bone.get();
                if (!body) continue;
                // Drawn anew for each bone, as is the upward force, so the limbs do not all fly
                // alike. Empty bone slots are skipped.
                const float power = static_cast<float>(Random::Range(_powerMin, _powerMax));
                body->AddExplosionForce(power, blast, _radius, Random::Range(_upForceMin, _upForceMax),
                                        ForceMode::Impulse);
            }
        } else if (auto* pair = obj->GetComponent<WallController>()) {
            pair->ExploidDoubleWall();
        }
    }
    Destroy(gameObject(), kRemoveAfter);
}

}  // namespace Tolvane::Barrier
