/*
 * Tallies each reported enemy death in the UI manager's counter for that kind.
 */
#include "enemy/kill_kinds.h"

#include "ui/UIManager.h"

namespace Tolvane::Enemy {

void CountKill(KillKind kind) {
    if (Manager::UIManager* ui = Manager::UIManager::Instance.get()) ++ui->killsByKind[static_cast<size_t>(kind)];
}

}  // namespace Tolvane::Enemy
