// Composite low-poly models built from primitives, described in assets/models/<name>.json.
//
// Models::Build turns a model into a tree of GameObjects with MeshRenderers (SkinnedMeshRenderers
// for nodes with blend shapes). Nodes with the same colour and shader share one material, so
// the renderer batches their draws. Parsed files are cached; building is cheap.
//
// File format (every key optional unless noted; unknown keys are errors, so typos show up in
// the content check):
//     {
//       "palette": {"skin": "#f1c27d", "cloth": [0.2, 0.4, 0.8]},   // named colours
//       ... the root node's keys ...
//     }
// A node:
//     "name":       "ArmL"                    default: the primitive's name, or the model's name for the root
//     "primitive":  "box" | "bevelbox" | "sphere" | "cylinder" | "capsule" | "cone" | "plane" |
//                   "quad" | "wedge" | "torus"   (see Mesh::Primitive; no primitive: an empty object)
//     "segments":   16                        for round primitives (default 12; torus 16)
//     "bevel":      0.1                       for "bevelbox" (default 0.1); "thickness" for "torus"
//     "color":      "#rrggbb" | "#rrggbbaa" | [r, g, b(, a)] | a palette name     (default white)
//     "shader":     "lit" | "unlit" | "emissive" | "transparent" | "additive"       (default lit)
//     "emission":   colour, for "emissive" (default: the colour)
//     "smoothness": 0..1 highlight
//     "material":   "Gold" — a material file (assets/resources/Materials/Gold.json) instead of
//                   color/shader/emission/smoothness
//     "position":   [x, y, z]      local, default [0, 0, 0]
//     "rotation":   [ex, ey, ez]   local Euler degrees, default [0, 0, 0]
//     "scale":      [sx, sy, sz] or a number, default 1
//     "active":     true
//     "tag":        "Untagged"
//     "blendShapes": [{"name": "grow", "scale": [1.3, 1.3, 1.3], "offset": [0, 0.1, 0],
//                      "pivot": [0, 0, 0]}, ...]
//                   morph targets of this node's mesh: at weight 100 every vertex v becomes
//                   pivot + (v - pivot) * scale + offset (in the node's mesh space);
//                   needs a primitive. The node gets a SkinnedMeshRenderer.
//     "children":   [node, ...]
// Example:
//     {"primitive": "box", "color": "#a0522d", "scale": [1, 0.5, 1],
//      "children": [{"name": "Lid", "primitive": "box", "color": "#8b4513",
//                    "position": [0, 0.6, 0], "scale": [1.05, 0.2, 1.05]}]}
//
// Errors name the file and the JSON path of the bad value:
//     "models/crate.json: children[1].color: ..."
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;
class GameObject;
class Transform;

class Models {
public:
    // Builds the model's object tree in `world` under `parent` (a root object when null) and
    // returns its root, named after the model. Null with `*error` set when the model is missing
    // or invalid. Awake/OnEnable of the new objects run after the whole tree exists.
    static GameObject* Build(World& world, std::string_view modelName, Transform* parent = nullptr,
                             std::string* error = nullptr);
    static bool Exists(std::string_view modelName);
    // Appends every problem of the model file to `errors`; true when there is none.
    static bool Validate(std::string_view modelName, std::vector<std::string>& errors);
    // Every model name under assets/models (without ".json"), sorted.
    static std::vector<std::string> List();

    // Uses `json` as the contents of models/<name>.json from now on (tests and tools).
    // Returns the problems found, like Validate.
    static bool Define(std::string_view modelName, std::string_view json, std::vector<std::string>& errors);
    // Forgets parsed files (the next use reads them again).
    static void ClearCache();
};

}  // namespace eng
