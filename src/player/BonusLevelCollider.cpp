/*
 * Gathers enemies that touch the trigger and, once `started` is set, empties the list until the
 * player can be given its BonusLevelRun routine. OnTriggerEnter both fills the list and sets the
 * flag, and Update idles until then. The routine is started on the player, not on this component.
 */
#include "player/BonusLevelCollider.h"

#include "enemy/AbstractEnemy.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "player/PlayerController.h"

using namespace eng;

namespace Tolvane::Player {

REFLECT(BonusLevelCollider, "BonusLevelCollider") {
    REFLECT_FIELDS(enemies, _playerController);
}

void BonusLevelCollider::Start() {
    if (!_playerController) _playerController = world()->FindObjectOfType<PlayerController>();
    Vector3 s = transform()->localScale();
    Tweens::Scale(transform(), {s.x, -1.0f, s.z}, 0.2f);
}

void BonusLevelCollider::OnTriggerEnter(Collider& other) {
    if (auto* enemy = other.gameObject()->GetComponent<Enemy::AbstractEnemy>()) {
        // A duplicate entry would take an extra frame to leave the list.
        for (const auto& e : enemies)
            if (e.get() == enemy) return;
        enemies.emplace_back(enemy);
        return;
    }
    if (other.gameObject()->GetComponent<PlayerController>()) started = true;
}

void BonusLevelCollider::Update() {
    if (!started) return;
    PlayerController* player = _playerController.get();
    if (!player) return;
    const float z = player->transform()->position().z;
    for (size_t k = 0; k < enemies.size(); ++k) {
        Enemy::AbstractEnemy* e = enemies[k].get();
        const Collider* c = e ? e->GetComponent<Collider>() : nullptr;
        // A destroyed enemy counts as gone, and one without a collider leaves once passed.
        const bool gone = !e || (c && !c->enabled()) || z > e->transform()->position().z;
        if (gone) {
            enemies.erase(enemies.begin() + static_cast<long>(k));
            break;
        }
    }
    if (!enemies.empty()) return;
    // Cleared first, so one entry starts the run once.
    started = false;
    player->StartRoutine(player->BonusLevelRun(true));
}

}  // namespace Tolvane::Player
