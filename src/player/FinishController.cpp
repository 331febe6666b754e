/*
 * Awake publishes the instance and empties the list, Start fills it from the children, and
 * SearchFinalEnemy answers from it.
 */
#include "player/FinishController.h"

#include "enemy/EnemyController.h"

using namespace eng;

namespace Tolvane::Player {

REFLECT(FinishController, "FinishController") {
    REFLECT_METHODS(AddEnemyToList);
}

void FinishController::Awake() {
    Instance = this;
    _enemyList.clear();
}

void FinishController::Start() { AddEnemyToList(); }

void FinishController::AddEnemyToList() {
    std::vector<Enemy::EnemyController*> found;
    gameObject()->GetComponentsInChildren(found, true);
    for (Enemy::EnemyController* e : found) {
        e->_health = 1;
        _enemyList.emplace_back(e);
    }
}

bool FinishController::SearchFinalEnemy() const {
    // An empty reference counts as down, and so an empty list gives true.
    for (const auto& e : _enemyList)
        if (e && !e->_died) return false;
    return true;
}

}  // namespace Tolvane::Player
