/*
 * Replaces the shared skybox setting in Awake; without a material the current sky stays.
 */
#include "boot/LevelPrefabScript.h"

#include "platform/material.h"

REFLECT(LevelPrefabScript, "LevelPrefabScript") { REFLECT_FIELDS(_levelSkybox); }

void LevelPrefabScript::Awake() {
    if (_levelSkybox) eng::RenderSettings::skybox = _levelSkybox;
}
