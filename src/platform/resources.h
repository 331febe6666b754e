// Resources: prefabs and other object templates loaded by path, and the asset directory.
//
//     const GameObject* track = Resources::Load("Levels/Track01");   // assets/resources/Levels/Track01.json
//     GameObject* t = Instantiate(track, pos, Quaternion::identity());
//
// - Load parses the file once (content.h describes the format) into a template: an object tree
//   kept in a dedicated template World whose lifecycle is disabled, so a template never gets
//   Awake/Update and is never part of the running game. Templates are cached by path and live
//   for the process (until SetAssetDir or UnloadAll). Game code only reads them and copies them
//   with Instantiate (scene.h).
// - A missing, unsafe (safe_name.h) or unreadable path gives null and one log line per problem;
//   a file with recoverable errors still loads (the bad parts are skipped and logged).
// - The asset directory defaults to the TOLVANE_ASSET_DIR environment variable when it is set,
//   else to the repository's assets/ directory; the app may override it (flag) at boot.
// Used at boot, on scene switches and when game code asks; never a per-frame cost once cached.
#pragma once

#include <string>
#include <string_view>

#include "platform/object.h"

namespace eng {

class Resources {
public:
    // The template at assets/resources/<path>.json, or null (logged) when it cannot be loaded.
    static const GameObject* Load(std::string_view path);
    // The root's component of type T (like Resources.Load<T> on phone engines), or null.
    template <class T>
    static const T* Load(std::string_view path) {
        const GameObject* g = Load(path);
        return g ? g->template GetComponent<T>() : nullptr;
    }
    // True when the path is safe and its file exists (nothing is loaded).
    static bool Exists(std::string_view path);

    // Changes the asset directory; drops every cached template.
    static void SetAssetDir(std::string dir);
    static const std::string& assetDir();
    // The folder assetDir starts at; the layer table, the quality levels and the fonts are read
    // from there whatever SetAssetDir chose.
    static const std::string& defaultAssetDir();
    // Drops every cached template (references to them read null afterwards).
    static void UnloadAll();
};

}  // namespace eng
