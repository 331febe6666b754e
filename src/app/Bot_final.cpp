// The bot in the final stage: on a target line it runs on the lane of the dummy that is up, so
// the gun is on it (on a side track too: the lane is taken across the track he runs on); at an
// enemy stop it holds the finger down and drags to turn the soldier onto the nearest final enemy
// still coming, as a player aims with a thumb; on a target line reached by the slide under the
// spikes (where the drag aims instead of steering) it turns him onto the dummy that is up; on the
// way to the bonus safe it lines the gun up with the safe.
#include <cmath>

#include "app/Bot.h"
#include "enemy/EnemyController.h"
#include "final/FinalManager.h"
#include "final/FinalTargetController.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "player/KasaController.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Player::PlayerController;

namespace Tolvane::App {

namespace {
// Turning faster than this many pixels a frame would be a flick, not aiming.
constexpr float kMaxAimDragPerFrame = 14.0f;
// How far ahead of the bonus safe the bot lines up with it.
constexpr float kSafeSight = 20.0f;

float WrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}
}  // namespace

bool Bot::FinalLane(const PlayerController& player, float& x) const {
    if (!player.final || !player._finalManager) return false;
    auto* manager = player._finalManager->GetComponent<Final::FinalManager>();
    if (!manager || !manager->_currentFinalTarget) return false;
    // The dummy's lane across the track the soldier runs on: his parent's frame, turned with
    // him when he took a side track.
    const Vector3 at = manager->_currentFinalTarget->transform()->position();
    const Transform* track = player.transform()->parent();
    x = track ? track->InverseTransformPoint(at).x : at.x;
    return true;
}

bool Bot::SafeLane(const PlayerController& player, float& x) const {
    const KasaController* safe = KasaController::instance.get();
    if (!safe || !safe->gameObject()->activeInHierarchy()) return false;
    // From where the last enemies of the bonus run stood on, the safe is all there is ahead.
    const Vector3 at = safe->transform()->position();
    const float dz = at.z - player.transform()->position().z;
    if (dz < 0.0f || dz > kSafeSight) return false;
    x = at.x;
    return true;
}

float Bot::AimDrag(const PlayerController& player) const {
    const Vector3 me = player.transform()->position();
    const Transform* best = nullptr;
    float bestDist = 1e9f;
    for (const auto& t : player.finalEnemies) {
        if (!t) continue;
        auto* enemy = t->gameObject()->GetComponent<Enemy::EnemyController>();
        if (enemy && enemy->_died) continue;
        const float d = Vector3::Distance(me, t->position());
        if (d < bestDist) {
            bestDist = d;
            best = t.get();
        }
    }
    if (!best && player.final && player._finalManager)
        if (auto* manager = player._finalManager->GetComponent<Final::FinalManager>();
            manager && manager->_currentFinalTarget)
            best = manager->_currentFinalTarget->transform();
    if (!best) return 0.0f;
    const Vector3 to = best->position() - me;
    // Aim at the chest: the bullets leave at the gun's height along the soldier's forward.
    const float wanted = std::atan2(to.x, to.z) * 57.29578f;
    const float now = WrapDegrees(player.transform()->localEulerAngles().y);
    const float dt = Time::deltaTime > 0 ? Time::deltaTime : 1.0f / 60.0f;
    const float speed = player._finalSwipeSpeed > 0 ? player._finalSwipeSpeed : 10.0f;
    const float dx = WrapDegrees(wanted - now) / (dt * speed);
    const float maxDrag = kMaxAimDragPerFrame * Screen::width / 540.0f;
    return std::fmax(-maxDrag, std::fmin(maxDrag, dx));
}

}  // namespace Tolvane::App
