/*
 * Calls LoadLevel during its own Awake, so the manager's Awake must have set Instance before;
 * otherwise it only logs.
 */
#include "boot/LevelStarter.h"

#include "boot/LevelManager.h"

namespace Tolvane::Manager {

REFLECT(LevelStarter, "LevelStarter") {}

void LevelStarter::Awake() {
    if (LevelManager::Instance) {
        LevelManager::Instance->LoadLevel();
    } else {
        eng::Log::Write("LevelStarter: no LevelManager in this run; the level has no environment");
    }
}

}  // namespace Tolvane::Manager
