/*
 * Reads one remote flag on Awake and gives the two object lists opposite active states. Without a
 * remote value the flag is false, so _chestOffObjects are shown.
 */
#include "boot/GameModeController.h"

#include "boot/tuning_keys.h"
#include "platform/remote.h"

using namespace eng;

namespace Tolvane::Manager {

REFLECT(GameModeController, "GameModeController") {
    REFLECT_FIELDS(_chestOffObjects, _chestOnObjects);
}

void GameModeController::Awake() {
    const bool chestOn = Remote().GetBool(Tuning::ChestOn, false);
    for (auto& o : _chestOffObjects)
        if (o) o->SetActive(!chestOn);
    for (auto& o : _chestOnObjects)
        if (o) o->SetActive(chestOn);
}

}  // namespace Tolvane::Manager
