#include "boot/LevelPrefabScript.h"

#include "platform/material.h"

REFLECT(LevelPrefabScript, "LevelPrefabScript") { r.field("_levelSkybox", &LevelPrefabScript::_levelSkybox); }

void LevelPrefabScript::Awake() {
    if (_levelSkybox) eng::RenderSettings::skybox = _levelSkybox;
}
