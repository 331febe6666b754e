/*
 * Ends the level when its list of enemies runs out. Start takes the list once, so enemies created
 * later are not waited for; Update prunes it each frame and, when it is empty, stops the soldier
 * before opening the win screen. A scene that starts with no enemies wins on the first update.
 */
#include "final/LevelFinisher.h"

#include <algorithm>

#include "enemy/AbstractEnemy.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

using namespace eng;
using Tolvane::Enemy::AbstractEnemy;

REFLECT(LevelFinisher, "LevelFinisher") {
    REFLECT_FIELDS(enemiesInScene, player);
}

void LevelFinisher::Start() {
    std::vector<AbstractEnemy*> all;
    world()->FindObjectsOfType(all);
    enemiesInScene.assign(all.begin(), all.end());
}

void LevelFinisher::Update() {
    const float playerZ = player ? player->position().z : 0.0f;
    auto gone = [&](const Ref<AbstractEnemy>& e) {
        if (!e) return true;
        if (auto* box = e->GetComponent<BoxCollider>(); box && !box->enabled()) return true;
        // Without a player transform the position test is skipped, so enemies leave only by being
        // destroyed or losing their box collider.
        return player && e->transform()->position().z < playerZ;
    };
    enemiesInScene.erase(std::remove_if(enemiesInScene.begin(), enemiesInScene.end(), gone), enemiesInScene.end());
    if (!enemiesInScene.empty()) return;
    if (player)
        if (auto* soldier = player->gameObject()->GetComponent<Tolvane::Player::PlayerController>()) {
            if (soldier->_anim) soldier->_anim->SetBool("Run", false);
            soldier->gameOn = false;
        }
    if (Tolvane::Manager::UIManager::Instance) Tolvane::Manager::UIManager::Instance->OpenWinUI();
    SetEnabled(false);  // once per scene
}
