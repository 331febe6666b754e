/*
 * Keeps one manager across scene loads and builds the track from the _levelString of the instance
 * that LoadLevel is called on.
 */
#include "boot/LevelManager.h"

#include "platform/resources.h"

using namespace eng;

namespace Tolvane::Manager {

REFLECT(LevelManager, "LevelManager") { REFLECT_FIELDS(_levelString); }

void LevelManager::Awake() {
    // A later manager returns before DontDestroyOnLoad, so it goes away with its scene.
    if (Instance) return;
    Instance = this;
    DontDestroyOnLoad(gameObject());
}

GameObject* LevelManager::LoadLevel() {
    const std::string path = "Levels/" + _levelString;
    const GameObject* tpl = Resources::Load(path);
    if (!tpl) {
        Log::Write("LevelManager: no track template '" + path + "'; the level has no environment");
        return nullptr;
    }
    return Instantiate(tpl, tpl->transform()->localPosition(), tpl->transform()->localRotation());
}

}  // namespace Tolvane::Manager
