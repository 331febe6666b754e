/*
 * Turns JSON model descriptions into trees of GameObjects in two stages. Get looks a name up in
 * the parse cache, or else parses the text set through Define or the model's file; a Parser fills
 * a ModelDesc with a tree of NodeDescs and a list of errors. Build then walks that tree with Make,
 * provided the error list is empty. Bad input is collected as messages instead of ending the
 * parse, so one pass can report many problems. Parsed descriptions, defined texts and shared
 * materials sit in function-local statics, so every World uses the same ones.
 */
#include "platform/resources.h"
#include "platform/models.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content.h"
#include "platform/file_read.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace eng {

namespace {

using nlohmann::json;

// One parsed node with its mesh and material already resolved. Make takes it as const, so one
// description can be built many times, and the resulting objects share its mesh and material.
struct NodeDesc {
    std::string name;
    // Null when the node has no primitive; Make then adds no renderer and the object is just a
    // parent for others.
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    bool skinned = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    bool active = true;
    std::string tag = "Untagged";
    std::vector<NodeDesc> children;
};

// Use root for building only while errors is empty: after a problem it can be half filled, with
// defaults in place of the bad values.
struct ModelDesc {
    std::vector<std::string> errors;
    NodeDesc root;
};

std::string FileLabel(std::string_view model) { return "models/" + std::string(model) + ".json"; }

std::string ModelDir() { return Resources::assetDir() + "/models/"; }

// Materials shared by every model node with the same look, so their draws batch.
std::shared_ptr<Material> SharedMaterial(Material::Shader shader, const Color& c, const Color& emission, float smooth) {
    // Lives until the program ends; ClearCache does not empty it. Changing a returned material
    // changes it for every node with the same look.
    static std::map<std::string, std::shared_ptr<Material>> cache;
    char key[160];
    // Rounds colours to four decimals and smoothness to three, so looks closer than that can fall
    // on one entry, which keeps the values of the first caller.
    std::snprintf(key, sizeof key, "%d|%.4f,%.4f,%.4f,%.4f|%.4f,%.4f,%.4f|%.3f", static_cast<int>(shader), c.r, c.g, c.b,
                  c.a, emission.r, emission.g, emission.b, smooth);
    auto& slot = cache[key];
    if (!slot) {
        slot = Material::Create(shader, c);
        slot->emission = emission;
        slot->smoothness = smooth;
        char name[64];
        // Adding 0.5 rounds to the nearest byte: a red of 0.5 gives 128, printed as 80. Alpha is
        // left out, so two materials can bear the same name.
        std::snprintf(name, sizeof name, "Model %s #%02x%02x%02x", Material::ShaderName(shader),
                      static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                      static_cast<int>(c.b * 255 + 0.5f));
        slot->name = name;
    }
    return slot;
}

// Reads one document into NodeDescs. The error list belongs to the caller and is held by
// reference, so it must outlive the parser.
class Parser {
public:
    Parser(std::string model, std::vector<std::string>& errors) : file_(FileLabel(model)), errors_(errors) {}

    void Error(const std::string& path, const std::string& problem) {
        errors_.push_back(file_ + ": " + (path.empty() ? "" : path + ": ") + problem);
    }

    // Types are checked before each get, because nlohmann::json throws on a mismatch. On failure
    // `out` is untouched, so the field keeps its default. With allowNumber, 2 becomes (2, 2, 2).
    bool Vec3(const json& v, const std::string& path, Vector3& out, bool allowNumber = false) {
        if (allowNumber && v.is_number()) {
            const float s = v.get<float>();
            out = {s, s, s};
            return true;
        }
        if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
            return true;
        }
        Error(path, allowNumber ? "expected [x, y, z] or a number" : "expected [x, y, z]");
        return false;
    }

    // A leading '#' decides the reading: such a string must be a hex colour and is not looked up
    // in the palette, while any other string must be a palette name. An array may omit alpha,
    // which is then 1; its components are not clamped.
    bool ColorValue(const json& v, const std::string& path, Color& out) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (!s.empty() && s[0] == '#') {
                if (ParseHexColor(s, out)) return true;
                Error(path, "\"" + s + "\" is not a #rrggbb or #rrggbbaa colour");
                return false;
            }
            if (auto it = palette_.find(s); it != palette_.end()) {
                out = it->second;
                return true;
            }
            Error(path, "no palette colour named \"" + s + "\"");
            return false;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
            std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); })) {
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
            return true;
        }
        Error(path, "expected a colour: \"#rrggbb\", [r, g, b(, a)] or a palette name");
        return false;
    }

    void Palette(const json& p) {
        if (!p.is_object()) {
            Error("palette", "expected an object of named colours");
            return;
        }
        // nlohmann::json walks object keys in sorted order, so an entry can refer to another
        // palette colour only if that one sorts before it: "trim": "skin" works, "cloth": "skin"
        // reports an unknown name.
        for (auto it = p.begin(); it != p.end(); ++it) {
            Color c;
            const json& v = it.value();
            if (v.is_string() && ParseHexColor(v.get<std::string>(), c)) palette_[it.key()] = c;
            else if (ColorValue(v, "palette." + it.key(), c)) palette_[it.key()] = c;
        }
    }

    // The loop checks and stores the keys; name, material, mesh and blend shapes are worked out
    // afterwards from what was stored. Keys arrive sorted, not in file order, so no branch may
    // count on another key having been read. After an error the default stays and reading goes on.
    void Node(const json& n, const std::string& path, bool isRoot, NodeDesc& out) {
        // Builds the path shown in errors: for the root's second child, "color" becomes
        // children[1].color. The root's own path is empty and adds no leading dot.
        auto at = [&](const std::string& key) { return path.empty() ? key : path + "." + key; };
        if (!n.is_object()) {
            Error(path, "a node is a JSON object");
            return;
        }
        std::string primitive;
        int segments = 0;  // 0: the primitive's default
        float bevel = 0.1f, thickness = 0.25f;
        Color color = Color::white(), emission = Color::black();
        bool emissionSet = false;
        float smoothness = 0.0f;
        Material::Shader shader = Material::Shader::Lit;
        // Set by the mere presence of a look key, even one with a bad value, so a clash with
        // "material" is still reported.
        bool lookSet = false;
        std::string materialName;
        const json* shapes = nullptr;
        for (auto it = n.begin(); it != n.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            const std::string p = at(k);
            if (k == "palette" && isRoot) {
                continue;  // read before the nodes
            } else if (k == "name") {
                if (isRoot) Error(p, "the root is named after the model; name only child nodes");
                else if (!v.is_string() || v.get<std::string>().empty()) Error(p, "expected a non-empty string");
                else out.name = v.get<std::string>();
            } else if (k == "primitive") {
                // Names with a ':' are refused even if Mesh::IsPrimitiveName accepts them. The
                // spelling is kept as written, since it may become the node's name.
                if (!v.is_string()) Error(p, "expected a primitive name");
                else if (std::string s = v.get<std::string>(); !Mesh::IsPrimitiveName(s) || s.find(':') != std::string::npos)
                    Error(p, "unknown primitive \"" + s +
                                 "\" (box, bevelbox, sphere, cylinder, capsule, cone, plane, quad, wedge, torus)");
                else primitive = s;
            } else if (k == "segments") {
                // The lower bound of 3 also keeps 0 free to mean that the key was absent.
                if (!v.is_number_integer() || v.get<int>() < 3 || v.get<int>() > 128)
                    Error(p, "expected an integer from 3 to 128");
                else segments = v.get<int>();
            } else if (k == "bevel" || k == "thickness") {
                if (!v.is_number() || v.get<float>() < 0.0f || v.get<float>() > 0.5f)
                    Error(p, "expected a number from 0 to 0.5");
                else (k == "bevel" ? bevel : thickness) = v.get<float>();
            } else if (k == "color") {
                lookSet = true;
                ColorValue(v, p, color);
            } else if (k == "emission") {
                lookSet = true;
                emissionSet = ColorValue(v, p, emission);
            } else if (k == "smoothness") {
                lookSet = true;
                if (!v.is_number()) Error(p, "expected a number from 0 to 1");
                else smoothness = Mathf::Clamp01(v.get<float>());
            } else if (k == "shader") {
                lookSet = true;
                // ParseShader writes straight into shader, so Sky can only be refused after the
                // call; the logged error then keeps the model from being built.
                if (!v.is_string() || !Material::ParseShader(v.get<std::string>(), shader) ||
                    shader == Material::Shader::Sky)
                    Error(p, "unknown shader (lit, unlit, emissive, transparent, additive)");
            } else if (k == "material") {
                if (!v.is_string()) Error(p, "expected a material name");
                else materialName = v.get<std::string>();
            } else if (k == "position") {
                Vec3(v, p, out.position);
            } else if (k == "rotation") {
                Vector3 e;
                if (Vec3(v, p, e)) out.rotation = Quaternion::Euler(e);
            } else if (k == "scale") {
                Vec3(v, p, out.scale, true);
            } else if (k == "active") {
                if (!v.is_boolean()) Error(p, "expected true or false");
                else out.active = v.get<bool>();
            } else if (k == "tag") {
                if (!v.is_string()) Error(p, "expected a string");
                else if (!Content::IsKnownTag(v.get_ref<const std::string&>()))
                    Error(p, "unknown tag " + v.dump() + ": no code knows it");
                else out.tag = v.get<std::string>();
            } else if (k == "blendShapes") {
                // Kept for after the loop: "blendShapes" sorts before "primitive", so there is no
                // mesh to morph yet.
                shapes = &v;
            } else if (k == "children") {
                if (!v.is_array()) {
                    Error(p, "expected an array of nodes");
                    continue;
                }
                // Sized once before the recursion, so the reference passed to each call stays
                // valid while that child fills its own element.
                out.children.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    Node(v[i], p + "[" + std::to_string(i) + "]", false, out.children[i]);
            } else {
                Error(p, "unknown key");
            }
        }
        // Has to precede BlendShapes, which puts the node's name into the mesh name. The root
        // stays unnamed here; ParseText names it.
        if (out.name.empty() && !isRoot) out.name = primitive.empty() ? "Node" : primitive;

        if (!materialName.empty()) {
            if (lookSet) Error(at("material"), "give either a material or color/shader/emission/smoothness");
            std::string err;
            out.material = Material::Load(materialName, &err);
            if (!out.material) Error(at("material"), err);
        } else {
            // An emissive node without its own emission glows in its colour: color [1, 0, 0] gives
            // a red emission. This waits until the loop is done because "shader" is read after
            // "color" and "emission".
            if (shader == Material::Shader::Emissive && !emissionSet) emission = color;
            out.material = SharedMaterial(shader, color, emission, smoothness);
        }

        if (!primitive.empty()) {
            std::string base;
            // Lower-cased for the comparisons below. Shapes without a branch of their own, such as
            // box or plane, go to Mesh::Primitive. A segments, bevel or thickness value that the
            // chosen shape does not use is ignored without an error.
            for (char c : primitive) base += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool seg = segments > 0;
            if (base == "sphere") out.mesh = seg ? Mesh::Sphere(segments) : Mesh::Sphere();
            else if (base == "cylinder") out.mesh = seg ? Mesh::Cylinder(segments) : Mesh::Cylinder();
            else if (base == "capsule") out.mesh = seg ? Mesh::Capsule(segments) : Mesh::Capsule();
            else if (base == "cone") out.mesh = seg ? Mesh::Cone(segments) : Mesh::Cone();
            else if (base == "torus") out.mesh = seg ? Mesh::Torus(thickness, segments) : Mesh::Torus(thickness);
            else if (base == "bevelbox" || base == "bevelledbox" || base == "beveledbox") out.mesh = Mesh::BevelledBox(bevel);
            else out.mesh = Mesh::Primitive(base);
        }
        if (shapes) BlendShapes(*shapes, at("blendShapes"), out);
    }

    // Stores each entry as one delta per vertex. The work is done on a copy of the mesh, so that
    // adding shapes cannot alter a mesh held elsewhere. Entries without a usable or unique name
    // are reported and skipped.
    void BlendShapes(const json& v, const std::string& path, NodeDesc& node) {
        if (!v.is_array()) {
            Error(path, "expected an array of blend shapes");
            return;
        }
        if (!node.mesh) {
            Error(path, "blend shapes need a primitive to morph");
            return;
        }
        auto mesh = std::make_shared<Mesh>(*node.mesh);
        mesh->name = node.mesh->name + " (" + node.name + ")";
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string p = path + "[" + std::to_string(i) + "]";
            const json& s = v[i];
            if (!s.is_object()) {
                Error(p, "a blend shape is an object {\"name\", \"scale\", \"offset\", \"pivot\"}");
                continue;
            }
            std::string name;
            Vector3 scale{1, 1, 1}, offset, pivot;
            for (auto it = s.begin(); it != s.end(); ++it) {
                const std::string& k = it.key();
                if (k == "name") {
                    if (!it.value().is_string() || it.value().get<std::string>().empty())
                        Error(p + ".name", "expected a non-empty string");
                    else name = it.value().get<std::string>();
                } else if (k == "scale") {
                    Vec3(it.value(), p + ".scale", scale, true);
                } else if (k == "offset") {
                    Vec3(it.value(), p + ".offset", offset);
                } else if (k == "pivot") {
                    Vec3(it.value(), p + ".pivot", pivot);
                } else {
                    Error(p + "." + k, "unknown key");
                }
            }
            if (name.empty()) {
                // A name that is present but invalid was already reported in the loop above, so
                // this message is for an absent key only.
                if (!s.contains("name")) Error(p + ".name", "missing");
                continue;
            }
            if (mesh->GetBlendShapeIndex(name) >= 0) {
                Error(p + ".name", "duplicate blend shape \"" + name + "\"");
                continue;
            }
            std::vector<Vector3> deltas(mesh->vertices.size());
            for (size_t j = 0; j < deltas.size(); ++j) {
                const Vector3& pos = mesh->vertices[j].position;
                // The delta is the morphed position minus the original. With pivot y -0.5, scale y
                // 2 and no offset, a vertex at y 0.5 gets -0.5 + 1 * 2 - 0.5 = 1 and ends at 1.5,
                // while one at y -0.5 gets 0 and stays put.
                deltas[j] = pivot + Vector3::Scale(pos - pivot, scale) + offset - pos;
            }
            mesh->AddBlendShape(name, std::move(deltas));
        }
        mesh->MarkChanged();
        // Links the copy to the plain mesh it was made from; this must happen before node.mesh is
        // replaced on the next line.
        mesh->unmorphed = node.mesh;
        node.mesh = mesh;
        node.skinned = true;
    }

    void Model(const json& doc, NodeDesc& root) {
        if (!doc.is_object()) {
            Error("", "a model file holds one JSON object (the root node)");
            return;
        }
        // The palette must be filled before Node resolves colour names. The contains test is
        // needed because operator[] on a const json must not be given an absent key.
        if (doc.contains("palette")) Palette(doc["palette"]);
        Node(doc, "", true, root);
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
    std::map<std::string, Color> palette_;
};

struct Store {
    // Failed parses are kept as well, so a missing file is not looked for again until its entry is
    // dropped. std::less<> allows lookups by string_view without building a string.
    std::map<std::string, std::shared_ptr<ModelDesc>, std::less<>> parsed;
    std::map<std::string, std::string, std::less<>> defined;  // texts given with Define
};

Store& S() {
    static Store s;
    return s;
}

bool ReadText(const std::string& path, std::string& out) { return ReadWholeFile(path, out); }

std::shared_ptr<ModelDesc> ParseText(std::string_view model, std::string_view text) {
    auto d = std::make_shared<ModelDesc>();
    Parser p{std::string(model), d->errors};
    // With exceptions turned off, broken JSON comes back as a discarded value, which becomes an
    // ordinary entry in the error list.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) p.Error("", "not valid JSON");
    else p.Model(doc, d->root);
    // Names the root after the part behind the last slash: "props/crate" gives "crate", and a name
    // without a slash is used whole.
    d->root.name = std::string(model.substr(model.rfind('/') == std::string_view::npos ? 0 : model.rfind('/') + 1));
    return d;
}

// Applied before a name is joined to the model directory. Subfolders such as "props/crate" pass;
// an empty name, a leading slash or ".." anywhere, even in "a..b", is refused.
bool SafeName(std::string_view model) {
    return !model.empty() && model.find("..") == std::string_view::npos && model.front() != '/';
}

// Does not return null: a missing file yields a description whose only content is an error. The
// caller shares ownership, so its result survives a later Define or ClearCache.
std::shared_ptr<ModelDesc> Get(std::string_view model) {
    Store& s = S();
    if (auto it = s.parsed.find(model); it != s.parsed.end()) return it->second;
    std::shared_ptr<ModelDesc> d;
    // A defined text wins over a file of the same name and is not put through SafeName, since no
    // path is made from it.
    if (auto it = s.defined.find(model); it != s.defined.end()) {
        d = ParseText(model, it->second);
    } else {
        std::string text;
        if (!SafeName(model) || !ReadText(ModelDir() + std::string(model) + ".json", text)) {
            d = std::make_shared<ModelDesc>();
            d->errors.push_back(FileLabel(model) + ": no such model file");
        } else {
            d = ParseText(model, text);
        }
    }
    s.parsed.emplace(std::string(model), d);
    return d;
}

// Creates the object for one node, then recurses into its children with the new transform as their
// parent. It expects a description without errors.
GameObject* Make(World& world, const NodeDesc& n, Transform* parent) {
    GameObject* go = GameObject::Create(n.name, &world);
    go->tag = n.tag;
    Transform* t = go->transform();
    // Passing false skips the world pose bookkeeping, which would be wasted as the local pose is
    // set right after.
    if (parent) t->SetParent(parent, false);
    t->SetLocalPosition(n.position);
    t->SetLocalRotation(n.rotation);
    t->SetLocalScale(n.scale);
    if (n.mesh) {
        MeshRenderer* r = n.skinned ? go->AddComponent<SkinnedMeshRenderer>() : go->AddComponent<MeshRenderer>();
        r->mesh = n.mesh;
        r->sharedMaterial = n.material;
    }
    for (const NodeDesc& c : n.children) Make(world, c, t);
    // Comes after the children are attached, so a single SetActive takes the whole subtree out of
    // the active hierarchy.
    if (!n.active) go->SetActive(false);
    return go;
}

}  // namespace

// Reports only the first problem; Validate gives them all. On success `*error` is left as it was,
// so test the returned pointer and not the string.
GameObject* Models::Build(World& world, std::string_view modelName, Transform* parent, std::string* error) {
    auto d = Get(modelName);
    if (!d->errors.empty()) {
        if (error) *error = d->errors.front();
        return nullptr;
    }
    // Begin and end must stay paired, so put no early return between them.
    world.BeginBatch();
    GameObject* root = Make(world, d->root, parent);
    world.EndBatch();
    return root;
}

// Looks for a defined text or a file without parsing either, so a model that exists can still fail
// to build. The error_code overload turns file system errors into false instead of an exception.
bool Models::Exists(std::string_view modelName) {
    if (S().defined.count(modelName)) return true;
    std::error_code ec;
    return SafeName(modelName) && std::filesystem::is_regular_file(ModelDir() + std::string(modelName) + ".json", ec);
}

// The result depends on this model alone, not on what `errors` held before, so one list can gather
// the problems of many models.
bool Models::Validate(std::string_view modelName, std::vector<std::string>& errors) {
    auto d = Get(modelName);
    errors.insert(errors.end(), d->errors.begin(), d->errors.end());
    return d->errors.empty();
}

// Covers files on disk only, not names known just through Define. If the directory cannot be
// opened the list is empty, and an error on the way ends the walk with what was found so far.
std::vector<std::string> Models::List() {
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path dir = ModelDir();
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // generic_string writes '/' on every platform, so props/crate.json becomes "props/crate",
        // a name that Build accepts.
        std::string rel = std::filesystem::relative(it->path(), dir).replace_extension().generic_string();
        out.push_back(rel);
    }
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

// The text is stored before it is checked and stays in place even when problems are found; Build
// then refuses the model.
bool Models::Define(std::string_view modelName, std::string_view json, std::vector<std::string>& errors) {
    Store& s = S();
    s.defined[std::string(modelName)] = std::string(json);
    // The old parse must go first, or Validate would get the cached result of the previous text.
    if (auto it = s.parsed.find(modelName); it != s.parsed.end()) s.parsed.erase(it);
    return Validate(modelName, errors);
}

// Texts given with Define stay and are parsed again on next use. Objects already built are not
// touched.
void Models::ClearCache() { S().parsed.clear(); }

}  // namespace eng
