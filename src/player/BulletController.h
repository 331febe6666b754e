// Every bullet in the game, the soldier's and the enemies', is a pooled object with a
// BulletController. A bullet flies straight at constant speed along _randDirection (the aim
// plus a small random spread). Each frame a soldier's bullet first casts its wall ray
// (WallHoleControl: walls, cylinders, final dummies), then its hit ray (RayControl: enemies,
// barrels, towers, shields, paper doors, the chest), both 3.5 units ahead, and tells the
// target what it carries; after 40 units of z it retires. Enemy bullets only fly: the soldier
// reacts to touching them, and the pool reuses them.
//
// Becoming inactive (hit, retired, or handed out again by the pool) stops the flight.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::Weapon {

class BulletController : public eng::Component {
    COMPONENT(BulletController)
public:
    // Scene values.
    int _enemyMask = 0;  // layers seen by the hit ray
    int _wallMask = 0;   // layers seen by the wall ray
    eng::Ref<eng::GameObject> _shieldImpact;     // placed where a shield is hit
    eng::Ref<eng::GameObject> _bulletHolePrefab;  // placed on walls, cylinders and final dummies
    float bulletSpeed = 145.0f;      // the soldier's bullets, units per second
    float _enemyBulletSpeed = 100.0f;

    // Flight state.
    eng::Vector3 _randDirection;  // not normalised
    bool fireON = false;
    bool _finish = false;       // the hit ray consumed the bullet: no further hits
    bool _feverBullet = false;  // fired in fever mode: breaks walls outright
    bool _enemyBullet = false;
    int damage = 0;
    float startPosZ = 0.0f;
    bool _isTriggerPaper = false;  // already counted by a paper door
    eng::Ref<Player::PlayerController> _playerController;

    static constexpr float kRayLength = 3.5f;
    static constexpr float kRange = 40.0f;  // z travel after which a soldier's bullet retires
    static constexpr int kHolesToBreakWall = 10;
    // Ready copies of the bullet hole and of the cylinder hit effect per level; past that many
    // the oldest is moved to the new place.
    static constexpr int kHoleRing = 256;
    static constexpr int kHitEffectRing = 24;
    // Room made at load on a cylinder or a final dummy for the holes of its hits (children and
    // list entries), so hits during play allocate nothing.
    static constexpr int kHolesPerTarget = 48;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // The soldier's normal shot along `target`.
    void Fire(int damage, eng::Vector3 target, bool feverBullet);
    // The minigun shot: as Fire, but the stream climbs slightly.
    void FireMinigun(int damage, eng::Vector3 target, bool feverBullet);
    // Enemy shots (soldier enemies, trench/rope/shield enemies, scout towers): identical.
    void FireEnemyForward(eng::Vector3 target) { FireEnemyShot(target); }
    void FireEnemy(eng::Vector3 target) { FireEnemyShot(target); }
    void FireABEnemy(eng::Vector3 target) { FireEnemyShot(target); }

    void SetActiveFalse();
    // After `delay` seconds makes `obj` inactive.
    eng::Routine setActiveFalse(eng::Ref<eng::GameObject> obj, float delay);

    void WallHoleControl();
    void RayControl();

private:
    void FireShot(int damage, eng::Vector3 target, bool feverBullet, float spreadYMin, float spreadYMax);
    void FireEnemyShot(eng::Vector3 target);
    // A bullet hole at `point`, made a child of `onto`; null when there is no hole template.
    eng::GameObject* MakeHole(const eng::Vector3& point, const eng::Vector3& normal, eng::Transform* onto);
};

}  // namespace Tolvane::Weapon
