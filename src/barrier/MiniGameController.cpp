#include "barrier/MiniGameController.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(MiniGameController, "MiniGameController") {
    r.field("_feverEnemies", &MiniGameController::_feverEnemies);
    r.field("_normalEnemies", &MiniGameController::_normalEnemies);
    r.method("OpenMiniGame", &MiniGameController::OpenMiniGame);
}

void MiniGameController::OnEnable() { Instance = this; }

void MiniGameController::OnDisable() {
    if (Instance.get() == this) Instance = nullptr;
}

void MiniGameController::OpenMiniGame() {
    if (_normalEnemies) _normalEnemies->SetActive(false);
    if (_feverEnemies) _feverEnemies->SetActive(true);
}

}  // namespace Tolvane::Barrier
