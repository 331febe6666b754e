// Helpers every enemy kind shares for its body: collecting the ragdoll under the root bone,
// switching it between standing (kinematic, colliders off) and fallen, flinging the fallen
// bones, showing the health number and bar, and freezing a corpse once it lies still.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "enemy/kill_kinds.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace eng {
class Animator;
class Collider;
enum class HapticType;
class Image;
class ParticleSystem;
class Rigidbody;
class Text;
}  // namespace eng

namespace Tolvane::Manager {
class ObjectPooling;
}
namespace Tolvane::Weapon {
class BulletController;
}

namespace Tolvane::Enemy {

class AbstractEnemy;

namespace Body {

using Bodies = std::vector<eng::Ref<eng::Rigidbody>>;
using Colliders = std::vector<eng::Ref<eng::Collider>>;

// Every physics body and collider below `bone` (inactive ones too), in hierarchy order.
void CollectRagdoll(eng::GameObject* bone, Bodies& bodies, Colliders& colliders);

template <class T>
void Remove(std::vector<eng::Ref<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(), [item](const eng::Ref<T>& r) { return r.get() == item; }),
               list.end());
}

template <class T>
void Enable(const eng::Ref<T>& c, bool on) {
    if (T* p = c.get()) p->SetEnabled(on);
}

inline void SetActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* p = g.get()) p->SetActive(on);
}

// Bodies are kinematic while standing; colliders (when switched) only on the fallen body.
void SetFallen(const Bodies& bodies, const Colliders* colliders, bool fallen);

// The standing colliders, the animator and the blob shadow are on only while he stands (any
// of them may be missing).
void SetStanding(bool standing, std::initializer_list<eng::Collider*> colliders, eng::Animator* anim,
                 eng::GameObject* shadow);

// Gives every limb of `owner`'s ragdoll a link back to it, so hits on the limbs reach it.
void LinkLimbs(const Colliders& colliders, AbstractEnemy* owner);

// The death fling: each body gets (dir.x * k, random 5..15, dir.z * k), k a random 8..20 each.
void Fling(const Bodies& bodies, const eng::Vector3& dir);

// One enemy shot: replays the muzzle flash (when there is one), takes a bullet of `poolTag`
// from `pool` (or the scene's pool when none is set) at the flash, or at `shooter` without one,
// and hands it back for the caller to launch; null when there is no pool or no bullet.
Weapon::BulletController* SpawnShot(eng::Transform* shooter, eng::ParticleSystem* flash,
                                    const eng::Ref<Manager::ObjectPooling>& pool, std::string_view poolTag);

// The health number, and the bar's fill as health / full (no bar: nothing).
void ShowHealth(eng::Text* text, eng::Image* fill, int health, int full);

// A bullet's (or the knife's) damage: a haptic `pulse`, the health down and shown. True when it
// drops him (health 0 or below).
bool Hurt(AbstractEnemy& enemy, int damage, eng::HapticType pulse, eng::Text* text, eng::Image* fill, int full);

// The end of an enemy with a ragdoll, after his own steps: the kill counted (the leaderboard's
// and his kind's), "APose" on his animator, the ragdoll let fall (his ToggleRagdoll(true)) and
// flung along `fling`, his weapon thrown away, the kill notification, and the corpse settled
// (SettleCorpse over `bodies` and, when given, `settleColliders`, his own members).
void ShotDown(AbstractEnemy& enemy, KillKind kind, eng::Animator* anim, const Bodies& bodies, const eng::Vector3& fling,
              const Colliders* settleColliders);

// Waits until the fallen bones lie still (at least 1 s, at most 3 s), then freezes them where
// they lie and switches their colliders off, so fallen enemies cost nothing afterwards. Start
// it on the enemy's own component: the lists are the component's members.
eng::Routine SettleCorpse(const Bodies* bodies, const Colliders* colliders);

}  // namespace Body
}  // namespace Tolvane::Enemy
