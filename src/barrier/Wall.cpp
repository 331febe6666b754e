/*
 * Swaps an intact wall for loose pieces and throws them with physics forces. Start collects the
 * pieces' bodies, which both ways of breaking later wake and push. DestroyWall and
 * DestroyWallEnemyHit each pass through BreakOnce first, so whichever comes first decides how the
 * wall flies apart and later calls do nothing.
 */
#include "barrier/Wall.h"

#include "boot/object_tags.h"
#include "boot/sound_names.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "player/BulletController.h"
#include "ui/UIManager.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(Wall, "Wall") {
    REFLECT_FIELDS(WallMain1, WallBreak1, _collider, _wallBody1, jumpOver);
    REFLECT_METHODS(DestroyWall, DestroyWallEnemyHit);
}

namespace {

constexpr float kBlastRadius = 20.0f;
constexpr float kShotPiecesLife = 1.2f;
constexpr float kThrownPiecesLife = 1.0f;

// Has to run before any force is added, because a kinematic body does not react to forces.
void WakePiece(Rigidbody* body) {
    body->useGravity = true;
    body->isKinematic = false;
}

}  // namespace

void Wall::Start() {
    _collider = GetComponent<BoxCollider>();
    // A jump wall never breaks, so its pieces are not collected. Clearing the list first keeps
    // bodies already in it from being pushed twice.
    if (!jumpOver && WallBreak1) {
        _wallBody1.clear();
        std::vector<Rigidbody*> bodies;
        WallBreak1->GetComponentsInChildren(bodies, true);
        for (Rigidbody* b : bodies) _wallBody1.emplace_back(b);
    }
    _bulletHoleList.clear();
    // Its holes (the wall breaks at the tenth) are children and list entries made during play.
    _bulletHoleList.reserve(Weapon::BulletController::kHolesToBreakWall);
    transform()->ReserveChildren(Weapon::BulletController::kHolesToBreakWall);
}

void Wall::Update() {
    if (Input::GetKeyDown(Key::B)) DestroyWall();
}

void Wall::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(Tags::DuvarEnemyHit)) DestroyWallEnemyHit();
}

// The flag is set before the jump-wall test, so a jump wall is marked too but is neither counted
// nor broken. For other walls, wallsBroken rises once however many hits arrive.
bool Wall::BreakOnce() {
    if (_exploidWall) return false;
    _exploidWall = true;
    if (jumpOver) return false;
    if (Manager::UIManager::Instance) ++Manager::UIManager::Instance->wallsBroken;
    return true;
}

// Holes are children of the wall's own transform, so they are hidden one by one in addition to
// WallMain1.
void Wall::HideBulletHoles() {
    for (const auto& hole : _bulletHoleList)
        if (hole) hole->SetActive(false);
}

void Wall::DestroyWall() {
    if (!BreakOnce()) return;
    Log::Write("Duvar Patladi");
    Sound::PlayAt(Sounds::WallCrumble, transform()->position());
    if (_collider) _collider->SetEnabled(false);
    if (WallMain1) WallMain1->SetActive(false);
    if (WallBreak1) WallBreak1->SetActive(true);

    // The pieces fly away from a point a little above and in front of the wall's face.
    const Vector3 at = WallBreak1 ? WallBreak1->transform()->position() : transform()->position();
    // For pieces at height 0 and z 50, the blast centre is at height 1.5 and z 49, which drives
    // them towards greater z.
    const Vector3 centre{at.x, at.y + 1.5f, at.z - 1.0f};
    for (const auto& piece : _wallBody1) {
        Rigidbody* body = piece.get();
        if (!body) continue;
        WakePiece(body);
        body->AddExplosionForce(Random::Range(100.0f, 200.0f), centre, kBlastRadius, 10.0f);
        body->AddTorque(Vector3::forward() * Random::Range(-100.0f, 100.0f));
    }
    HideBulletHoles();
    // The delayed destroy leaves the pieces 1.2 seconds to fly before they are removed.
    if (WallBreak1) Destroy(WallBreak1.get(), kShotPiecesLife);
}

void Wall::DestroyWallEnemyHit() {
    if (!BreakOnce()) return;
    // Looks the collider up directly, so it does not depend on Start having filled _collider.
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    Log::Write("Duvar Patladi");
    Sound::PlayAt(Sounds::WallCrumble, transform()->position());
    if (WallMain1) WallMain1->SetActive(false);
    if (WallBreak1) WallBreak1->SetActive(true);

    // A body hit the wall: the pieces burst from the wall's own point, without the lift.
    const Vector3 at = transform()->position();
    for (const auto& piece : _wallBody1) {
        Rigidbody* body = piece.get();
        if (!body) continue;
        WakePiece(body);
        // The centre is drawn anew for each piece: with the wall at z 50 it falls between 49 and
        // 51, so pieces can fly to either side.
        const Vector3 centre{at.x, at.y, Random::Range(at.z - 1.0f, at.z + 1.0f)};
        body->AddExplosionForce(Random::Range(100.0f, 175.0f), centre, kBlastRadius, 0.0f);
        body->AddTorque({Random::Range(-50.0f, 50.0f), Random::Range(0.0f, 25.0f), Random::Range(-50.0f, 50.0f)});
    }
    HideBulletHoles();
    if (WallBreak1) Destroy(WallBreak1.get(), kThrownPiecesLife);
}

}  // namespace Tolvane::Barrier
