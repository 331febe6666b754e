// Content loader: turns scene and prefab files into objects, generically through reflection
// (reflect.h): no class has hand-written parsing.
//
// When it runs: scenes are built by World::LoadSceneNow / LoadScene (frame phase 9) once
// Content::Install has set the builder; prefab templates load on first use (Resources::Load,
// or a scene that names them). Building a scene happens inside World::BeginBatch/EndBatch: every
// object of the file exists and every reference is resolved before the first Awake, and Awake /
// OnEnable then run in file order. Ownership: the target World owns what is built; templates
// belong to the process-wide template World (resources.h).
//
// ---- Files (all below the asset directory, names checked by IsSafeContentName) ----
//   scenes/<Name>.json      {"objects": [node, ...], "renderSettings": {...}}
//     "renderSettings" (optional) is the scene's lighting, applied before its objects are built:
//     {"ambientLight": colour, "fog": true, "fogColor": colour, "fogMatchesSky": true,
//      "fogStartDistance": 40, "fogEndDistance": 260}; keys left out keep their defaults.
//   resources/<path>.json   {"root": node}            a prefab / resource: exactly one root
//
// ---- Nodes ----
//   {"id": 12,                  optional local id, unique in the file (objects and components
//                               share one id space)
//    "name": "Player",          default "GameObject" (a prefab root defaults to its file name)
//    "tag": "Player",
//    "layer": "Player" | 8,     a layer name (layers.h) or a number 0..31
//    "active": true,
//    "position": [x, y, z],     local pose
//    "rotation": [ex, ey, ez] (Euler degrees) | {"quaternion": [x, y, z, w]},
//    "scale": [x, y, z] | s,
//    "components": [component, ...],
//    "children": [node, ...],
//    "comment": "..."}          ignored
//   component: {"type": "PlayerController", "id": 40, "enabled": true, "fields": {"_swipeSpeed": 40}}
//     ("type": "Transform" sets fields of the node's own transform instead of adding one.)
//
//   A prefab instance: {"prefab": "Common/LevelBase", ...}. The template is copied with
//   Instantiate; the root keeps the template's name unless "name" is given. "id", "name", "tag",
//   "layer", "active", "position", "rotation", "scale" override the root; "components" adds to the
//   root; "children" adds extra child nodes; "overrides" edits the copy:
//     {"path": "Soldier/Hand", "component": "Gun", "index": 0, "fields": {...}}
//     {"path": "", "active": false}                         ("" is the instance root)
//     {"path": "...", "addComponents": [component, ...]}
//   An override entry may combine these and may also set "name", "tag", "layer" and the pose.
//   "index" picks among several components of that type (default 0).
//
//   A model: {"model": "soldier", ...}. The tree built by Models::Build (models.h); the node's own
//   keys then apply to that root ("overrides" work as for prefab instances).
//
// ---- Field values, by reflected kind ----
//   Bool       true | false
//   Int        an integer          Enum   a value name ("_high") or its integer
//   Float      a number            String a string
//   Vector2    [x, y]              Vector3 [x, y, z]
//   Quaternion [ex, ey, ez] (Euler degrees) | {"quaternion": [x, y, z, w]}
//   Color      "#rrggbb" | "#rrggbbaa" | [r, g, b] | [r, g, b, a] (components in 0..1)
//   ObjectRef  {"ref": 12} | {"ref": 12, "path": "Hand/Gun"}   an object of this file by id, or
//              its descendant by a path of names (reaches into prefab instances and models)
//              | {"prefab": "Levels/Track01"}   the prefab TEMPLATE's root, for Instantiate
//              | null
//   ComponentRef {"ref": 40} (a component id) | {"ref": 12, "path": ...} (that object's component
//              of the field's type) | {"prefab": "SilindirHitParticle"} (the template root's
//              component of the field's type) | null
//   Asset      "name", resolved by the loader registered for the field's asset type (assets.h)
//              | null
//   List       [element, ...], each element written as above
//   References are resolved after the whole file, its prefab instances and models are built.
//
// ---- Errors ----
// Every problem becomes a ContentError naming the file (relative to the asset directory) and
// the JSON pointer of the offending value, e.g.
//   scenes/Level1.json: /objects/3/components/0/fields/_swipeSpeed: expected a number, got "fast"
// Loading goes on past anything it can skip (a bad field, component, override or reference), so
// one run reports every problem; each error is logged as one line. Missing files and malformed
// JSON (reported with the parser's byte offset) stop that file only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;
class GameObject;

struct ContentError {
    std::string file;      // relative to the asset directory: "scenes/Level1.json"
    std::string jsonPath;  // JSON pointer: "/objects/3/components/0"; empty for the whole file
    std::string message;
    // "file: jsonPath: message" (the path part is left out when empty).
    std::string ToString() const;
};

namespace Content {

// Builds assets/scenes/<name>.json into `w` (see the file comment for the order of callbacks).
// Returns false when the name is unsafe, the file is missing or it does not parse; errors that
// only skip parts of the scene still return true. Every error is logged and, when `errors` is
// given, appended to it.
bool BuildScene(World& w, const std::string& name, std::vector<ContentError>* errors = nullptr);
bool SceneExists(std::string_view name);

// The object tags content may use. A scene, prefab or model node with another tag is a content
// error (the object keeps its default tag). An empty list, the default, accepts any tag.
void SetKnownTags(std::vector<std::string> tags);
bool IsKnownTag(std::string_view tag);

// Makes `w` build its scenes from content files: sets its scene builder and existence check.
void Install(World& w);

// The cached template of assets/resources/<path>.json (what Resources::Load returns). Errors of
// a first load are logged and appended to `errors`; a cached template reports nothing again.
const GameObject* LoadTemplate(std::string_view path, std::vector<ContentError>* errors = nullptr);
bool TemplateExists(std::string_view path);
// Drops every cached template (Resources::UnloadAll / SetAssetDir).
void UnloadTemplates();

// Loads every scene under assets/scenes and every prefab under assets/resources into scratch
// worlds with their lifecycle disabled (the process's own caches are not touched), validates
// the models under assets/models, and returns every error found; a prefab's errors appear once
// however many files use it. Files under resources without a "root" are other resource kinds
// (materials, ...) and are left to their own loaders (only a parse failure is reported).
// A content folder or scenes folder that is missing, or any of the three folders that cannot
// be read, is an error too: a check that read nothing has not passed. Nothing is logged: the caller prints
// the list.
std::vector<ContentError> CheckAll();

}  // namespace Content

}  // namespace eng
