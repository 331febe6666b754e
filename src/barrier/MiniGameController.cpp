/*
 * Swaps two enemy groups on request and keeps a global reference to the enabled controller.
 */
#include "barrier/MiniGameController.h"

using namespace eng;

namespace Tolvane::Barrier {

REFLECT(MiniGameController, "MiniGameController") {
    REFLECT_FIELDS(_feverEnemies, _normalEnemies);
    REFLECT_METHODS(OpenMiniGame);
}

void MiniGameController::OnEnable() { Instance = this; }

void MiniGameController::OnDisable() {
    // Leaves Instance alone if another controller has taken it since.
    if (Instance.get() == this) Instance = nullptr;
}

void MiniGameController::OpenMiniGame() {
    if (_normalEnemies) _normalEnemies->SetActive(false);
    if (_feverEnemies) _feverEnemies->SetActive(true);
}

}  // namespace Tolvane::Barrier
