// Content loader: scene and prefab files → objects, through reflection. The format is written
// down in content.h.
//
// Layout of this file:
//   - errors and JSON-pointer helpers;
//   - Library: a template World plus the cache of prefab templates built into it (the process
//     has one, CheckAll makes a private one so a check never touches the game's caches);
//   - FileBuilder: builds the nodes of one file, records ids and pending references, then
//     resolves the references once everything of the file exists;
//   - field values by reflected kind;
//   - the public entry points (scenes, templates, CheckAll).
#include "platform/content.h"

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/assets.h"
#include "platform/file_read.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/material.h"
#include "platform/models.h"
#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/safe_name.h"
#include "platform/scene.h"


namespace eng {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Joins file, JSON pointer and message with ": ". An empty pointer is left out, so a whole-file
// problem reads "scenes/a.json: file not found", while one inside the file reads "scenes/a.json:
// /objects/0/name: expected a string, got 5".
std::string ContentError::ToString() const {
    std::string s = file;
    if (!jsonPath.empty()) s += ": " + jsonPath;
    s += ": " + message;
    return s;
}

namespace {

// ---- errors and paths ----

struct Sink {
    // Not owned and may be null. Errors are then still counted, and logged when `log` is on.
    std::vector<ContentError>* out = nullptr;
    bool log = true;
    // Everything added so far, whatever `out` and `log` say. LoadTemplate reads it to tell whether
    // a failed load has already explained itself.
    int count = 0;
    // Names of the models whose failure was already explained through this sink. It lives as long
    // as the sink does: one scene build, one template load or one whole check.
    std::set<std::string, std::less<>> failedModels;
    void Add(const std::string& file, const std::string& path, std::string message) {
        ContentError e{file, path, std::move(message)};
        ++count;
        if (log) Log::Write(e.ToString());
        // The move comes last because the log line above still reads `e`.
        if (out) out->push_back(std::move(e));
    }
};

// One step of a JSON pointer (RFC 6901 escapes '~' and '/').
std::string Child(const std::string& path, std::string_view key) {
    // Escapes one character at a time, so the '~' it writes is never escaped again. Key "a/b"
    // under "/root" gives "/root/a~1b", and an empty path is the document itself, so key "root"
    // gives "/root".
    std::string s = path;
    s += '/';
    for (char c : key) {
        if (c == '~') s += "~0";
        else if (c == '/') s += "~1";
        else s += c;
    }
    return s;
}
// List elements need no escaping: index 2 under "/objects" gives "/objects/2".
std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// A short rendering of a value for "got ..." in messages.
std::string Show(const Json& v) {
    std::string s = v.dump();
    // Caps the text at 48 characters: a dump of 60 keeps its first 45 and gains three dots, so a
    // misplaced subtree cannot flood a message.
    if (s.size() > 48) s = s.substr(0, 45) + "...";
    return s;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Temporarily makes `w` the current world: Instantiate and objects' own code act on it.
struct CurrentWorldScope {
    World* prev;
    // The previous world may be null and is put back just the same. Scopes nest: a scene build
    // holds one for its world, and loading a prefab in the middle of it opens another for the
    // template world until that file is done.
    explicit CurrentWorldScope(World& w) : prev(World::current()) { World::SetCurrent(&w); }
    ~CurrentWorldScope() { World::SetCurrent(prev); }
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;
};

// ---- files ----

fs::path FullPath(const std::string& rel) { return fs::path(Resources::assetDir()) / rel; }

// Uses the error_code overload, so a path that cannot be examined counts as absent instead of
// throwing. A folder of that name does not count either.
bool FileExists(const std::string& rel) {
    std::error_code ec;
    return fs::is_regular_file(FullPath(rel), ec);
}

// Reads and parses `rel` (relative to the asset directory). Reports a missing file or malformed
// JSON (with the parser's byte offset) and returns false.
bool ParseFile(const std::string& rel, Json& doc, Sink& sink) {
    std::string text;
    // Any failure to read the file is reported with this one message, not just a missing file.
    if (!ReadWholeFile(FullPath(rel).string(), text)) {
        sink.Add(rel, "", "file not found");
        return false;
    }
    try {
        // The parse_error handler has to come before the general one below: it is derived from
        // nlohmann's exception class, and only it carries the byte offset.
        doc = Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        sink.Add(rel, "", "malformed JSON at byte " + std::to_string(e.byte) + ": " + what);
        return false;
    } catch (const nlohmann::json::exception& e) {  // a number out of range (1e400)
        std::string what = e.what();
        if (size_t close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        sink.Add(rel, "", "malformed JSON: " + what);
        return false;
    }
    return true;
}

// Maps a content name to its file below the asset directory: "ui/panel" becomes
// "resources/ui/panel.json". These relative names are also what error messages show as the file.
std::string TemplateFile(std::string_view path) { return "resources/" + std::string(path) + ".json"; }
std::string SceneFile(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

// ---- the template library ----

class Library;

// Builds the objects of one file in two passes. BuildNode creates objects and sets plain values
// while collecting ids and references; ResolveReferences, called once after the last node, fills
// the references, so a node may point at one further down the file. Ids belong to this builder
// alone: a scene cannot name an id from inside a prefab's file and reaches into the instance with
// "path" instead. The parsed document must outlive the builder, because pending references point
// into it.
class FileBuilder {
public:
    FileBuilder(World& w, Library& lib, Sink& sink, std::string file)
        : world_(w), lib_(lib), sink_(sink), file_(std::move(file)) {}

    // Builds one node (and its subtree) under `parent`. Null when the node could not be built.
    // `rootOut`, when given, receives the object as soon as it exists (a template's root must be
    // visible to references while the rest of the file is still being built).
    GameObject* BuildNode(const Json& node, const std::string& path, Transform* parent, std::string_view defaultName,
                          Ref<GameObject>* rootOut = nullptr);
    void ResolveReferences();

private:
    // An entry that is not broken has exactly one of `go` and `comp` set: nodes register the
    // object, component entries the component. ResolveOne relies on this to tell which of the two
    // an id names.
    struct IdEntry {
        GameObject* go = nullptr;
        Component* comp = nullptr;
        bool broken = false;  // the node or component failed; references to it read null quietly
        // Where the id was first used, quoted when a second node or component claims it.
        std::string path;
    };
    // A reference waiting for the second pass. It keeps the component, the field and the index
    // rather than the slot's address, because the elements of a list can move when the list is
    // resized by a later write.
    struct PendingRef {
        Component* comp;
        const FieldInfo* field;
        long index;  // element of a list, or -1
        bool componentRef;
        // Points into the parsed document, whose shape was already checked by SetValue, so
        // ResolveOne reads its members without testing their types again.
        const Json* value;
        std::string path;
        // Address of the whole field, shared by all elements of a list. It is the key into
        // `gens_`, and `gen` is the generation that was current when this reference was read.
        const void* key;
        uint32_t gen;
    };

    void Error(const std::string& path, std::string message) { sink_.Add(file_, path, std::move(message)); }
    void CheckKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed,
                   const char* what);
    void RegisterId(const Json& node, const std::string& path, GameObject* go, Component* comp, bool broken);
    void ApplyObjectProps(GameObject* go, const Json& node, const std::string& path);
    void AddComponentEntry(GameObject* go, const Json& c, const std::string& path);
    void ApplyFields(Component* comp, const TypeInfo& type, const Json& fields, const std::string& path);
    void SetField(Component* comp, const FieldInfo& f, const Json& v, const std::string& path);
    bool SetValue(Component* comp, const FieldInfo& f, FieldKind kind, void* addr, const Json& v,
                  const std::string& path, long index, const void* key);
    void ApplyOverride(GameObject* root, const Json& o, const std::string& path);
    void ResolveOne(const PendingRef& p);
    // Starts a new generation for a field, which makes references recorded under the previous one
    // stale. The first write gets 1, as a missing entry starts at 0.
    uint32_t Bump(const void* key) { return ++gens_[key]; }

    World& world_;
    Library& lib_;
    Sink& sink_;
    std::string file_;
    std::unordered_map<long long, IdEntry> ids_;
    std::vector<PendingRef> pending_;
    // Generation of each reference-holding field: a field written twice (by two overrides)
    // keeps only the references of its last write.
    std::unordered_map<const void*, uint32_t> gens_;
};

// Caches prefab templates by content name, failures included: a name that failed once keeps its
// problem and is not read again until Clear. The templates live in a world of the library's own,
// made on first need, and placing a prefab means instantiating a copy from there. Loading can
// recurse, since a file being built may place or reference other prefabs; the `loading` flag of an
// entry is what stops a cycle.
class Library {
public:
    Library() = default;
    ~Library() { Clear(); }

    struct Result {
        const GameObject* go = nullptr;
        std::string problem;  // why go is null
    };

    // The template of `path`, built on first use. `allowInProgress` lets a reference to a
    // template that is still being built (a prefab naming itself) resolve to its root.
    Result Load(std::string_view path, Sink& sink, bool allowInProgress) {
        if (!IsSafeContentName(path)) return {nullptr, "not a safe content name"};
        auto it = entries_.find(path);
        if (it != entries_.end()) {
            Entry& e = it->second;
            // The entry is still being built further up the call stack. A reference may have the
            // unfinished root, since it needs only a pointer to it, but placing a prefab would
            // copy it into itself without end, so that is refused.
            if (e.loading) {
                if (allowInProgress && e.root) return {e.root.get(), {}};
                return {nullptr, "the prefab contains itself"};
            }
            if (e.root) return {e.root.get(), {}};
            return {nullptr, e.problem};
        }
        // Entered before building, so that a nested Load of the same name finds it. The reference
        // stays valid while nested loads add entries, because inserting into a std::map does not
        // move existing elements.
        Entry& e = entries_[std::string(path)];
        e.loading = true;
        Build(path, e, sink);
        e.loading = false;
        // Makes sure a null result comes with a reason, because callers append it to their
        // message.
        if (!e.root && e.problem.empty()) e.problem = "it could not be built";
        return {e.root.get(), e.root ? std::string() : e.problem};
    }

    // True once `path` was loaded or tried (its problems are already reported).
    bool Tried(std::string_view path) const { return entries_.find(path) != entries_.end(); }

    void Clear() {
        // Entries go first: they hold Refs to objects that live in the world released next.
        // Template pointers handed out earlier are dead after this.
        entries_.clear();
        world_.reset();
    }

    World& world() {
        if (!world_) {
            // A new World makes itself current when there is none; templates must never be.
            World* prev = World::current();
            world_ = std::make_unique<World>();
            World::SetCurrent(prev);
            // Templates are patterns to copy from and not part of the game, so lifecycle is off in
            // their world, as it is in the scratch worlds of CheckAll.
            world_->lifecycleEnabled = false;
        }
        return *world_;
    }

private:
    struct Entry {
        // Set as soon as the root object exists, well before the build ends. It stays null when
        // the build fails.
        Ref<GameObject> root;
        bool loading = false;
        // Filled when the build fails. Later loads of the same name return it without touching the
        // file again.
        std::string problem;
    };

    void Build(std::string_view path, Entry& e, Sink& sink) {
        const std::string rel = TemplateFile(path);
        if (!FileExists(rel)) {  // reported by whoever asked, at the place that names it
            e.problem = "file " + rel + " not found";
            return;
        }
        // Declared before the builder on purpose: the builder's pending references point into this
        // document until ResolveReferences has run.
        Json doc;
        if (!ParseFile(rel, doc, sink)) {
            e.problem = "its file does not parse";
            return;
        }
        if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object()) {
            sink.Add(rel, "", "expected {\"root\": node}");
            e.problem = "its file has no root node";
            return;
        }
        for (const auto& [k, v] : doc.items())
            if (k != "root" && k != "comment") sink.Add(rel, Child("", k), "unknown key " + Quoted(k));
        World& w = world();
        // Instantiate works on the current world, so nested prefabs land in the template world
        // only while this scope holds. The caller's world is current again on return.
        CurrentWorldScope scope(w);
        FileBuilder b(w, *this, sink, rel);
        // The root's default name is the last part of the path: for "enemies/guard" the slash is
        // at 7, so the name starts at 8 and is "guard". A path without a slash is used whole. A
        // "name" in the file still wins.
        std::string_view base = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
        // Passing e.root lets a reference that comes back to this prefab during the build find the
        // root before BuildNode returns.
        GameObject* root = b.BuildNode(doc["root"], "/root", nullptr, base, &e.root);
        b.ResolveReferences();
        e.root = root;
        if (!root) e.problem = "its root node could not be built";
    }

    std::unique_ptr<World> world_;
    std::map<std::string, Entry, std::less<>> entries_;
};

// The process's own library, behind Resources::Load. Never destroyed: templates live for the
// process, and tearing them down during static destruction could reach facilities that are
// already gone.
Library& ProcessLibrary() {
    static Library* lib = new Library();
    return *lib;
}

// ---- FileBuilder ----

void FileBuilder::CheckKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed,
                            const char* what) {
    // Unknown keys are reported but do not stop the build, so a misspelt key costs only its own
    // value. "comment" is accepted in whatever object is checked here.
    for (const auto& [k, v] : obj.items()) {
        if (k == "comment") continue;
        if (std::find(allowed.begin(), allowed.end(), k) == allowed.end())
            Error(Child(path, k), "unknown key " + Quoted(k) + " in " + what);
    }
}

// Nodes and components share one set of ids per file. Failed ones are registered too, marked
// broken, so that references to them do not add an "unknown id" error to the one already reported.
void FileBuilder::RegisterId(const Json& node, const std::string& path, GameObject* go, Component* comp, bool broken) {
    auto it = node.find("id");
    if (it == node.end()) return;
    const std::string idPath = Child(path, "id");
    if (!it->is_number_integer()) {
        Error(idPath, "expected an integer id, got " + Show(*it));
        return;
    }
    long long id = it->get<long long>();
    // try_emplace leaves an existing entry alone, so the first user of an id keeps it and
    // references go on resolving to that one.
    auto [slot, fresh] = ids_.try_emplace(id);
    if (!fresh) {
        Error(idPath, "duplicate id " + std::to_string(id) + " (already used at " + slot->second.path + ")");
        return;
    }
    slot->second = IdEntry{go, comp, broken, path};
}

bool ReadNumber(const Json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    // Tested after narrowing to float: 1e39 is a valid double but becomes infinity as a float, and
    // is refused here.
    return std::isfinite(out);
}

// Needs exactly `n` numbers. On failure `out` may already hold the leading elements, so callers
// read into a local and copy it only on success.
bool ReadVector(const Json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!ReadNumber(v[i], out[i])) return false;
    return true;
}

bool ReadVector3(const Json& v, Vector3& out) {
    float f[3];
    if (!ReadVector(v, f, 3)) return false;
    out = Vector3{f[0], f[1], f[2]};
    return true;
}

bool ReadInt(const Json& v, int& out) {
    // The parser stores non-negative integers as unsigned. They are handled first because a value
    // above the long long range would not survive being read as signed in the branch below.
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<long long>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {  // 3.0 is an integer written with a decimal point
        double d = v.get<double>();
        // 3.0 passes and gives 3, while 3.5 differs from its floor and is refused. The range is
        // tested before the cast because converting an out-of-range double to int is undefined.
        if (d != std::floor(d) || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool ReadRotation(const Json& v, Quaternion& out) {
    float e[3];
    if (ReadVector(v, e, 3)) {
        // A plain three-element array means Euler angles. A quaternion has to be spelled out as an
        // object, so the two forms cannot be confused.
        out = Quaternion::Euler(e[0], e[1], e[2]);
        return true;
    }
    if (v.is_object() && v.size() == 1 && v.contains("quaternion")) {
        float q[4];
        if (!ReadVector(v["quaternion"], q, 4)) return false;
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // A quaternion of practically zero length names no rotation and would make the division
        // below blow up. Others are normalised, so [0, 0, 0, 2] is taken as [0, 0, 0, 1].
        if (len < 1e-6f) return false;
        out = Quaternion(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr const char* kColourExpected = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1";

bool ReadColor(const Json& v, Color& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {0, 0, 0, 1};
        // Takes two hex digits per channel, starting after the '#'. "#ff8000" gives 255, 128 and
        // 0, that is 1.0, about 0.502 and 0.0; alpha keeps its preset 1 unless a fourth pair is
        // there.
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    // Alpha is preset to 1, so a three-element array gives an opaque colour.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i)
        if (!ReadNumber(v[i], c[i]) || c[i] < 0.0f || c[i] > 1.0f) return false;
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

bool ReadLayer(const Json& v, int& out, std::string& problem) {
    if (v.is_string()) {
        // A negative result means the name is not known. `out` is overwritten even then, which is
        // why the caller passes a local and copies it only on success.
        out = Layers::NameToLayer(v.get_ref<const std::string&>());
        if (out >= 0) return true;
        problem = "unknown layer " + Show(v);
        return false;
    }
    if (ReadInt(v, out) && out >= 0 && out < 32) return true;
    problem = "expected a layer name or a number 0..31, got " + Show(v);
    return false;
}

// Touches only the properties the JSON names, so a prefab instance or an override keeps the
// template's values for the rest. Each bad value is reported by itself and leaves that property as
// it was. BuildNode and ApplyOverride both use it.
void FileBuilder::ApplyObjectProps(GameObject* go, const Json& node, const std::string& path) {
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string()) go->name = it->get<std::string>();
        else Error(Child(path, "name"), "expected a string, got " + Show(*it));
    }
    if (auto it = node.find("tag"); it != node.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            Error(Child(path, "tag"), "expected a tag name, got " + Show(*it));
        else if (!Content::IsKnownTag(it->get_ref<const std::string&>()))
            Error(Child(path, "tag"), "unknown tag " + Show(*it) + ": no code knows it");
        else go->tag = it->get<std::string>();
    }
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = 0;
        std::string problem;
        if (ReadLayer(*it, layer, problem)) go->layer = layer;
        else Error(Child(path, "layer"), problem);
    }
    Transform* t = go->transform();
    if (auto it = node.find("position"); it != node.end()) {
        Vector3 p;
        if (ReadVector3(*it, p)) t->SetLocalPosition(p);
        else Error(Child(path, "position"), "expected [x, y, z], got " + Show(*it));
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q;
        if (ReadRotation(*it, q)) t->SetLocalRotation(q);
        else
            Error(Child(path, "rotation"),
                  "expected Euler angles [x, y, z] or {\"quaternion\": [x, y, z, w]}, got " + Show(*it));
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vector3 s;
        float k;
        // A single number scales evenly: 2 becomes (2, 2, 2). The vector form is tried first, and
        // an array never passes as a number.
        if (ReadVector3(*it, s)) t->SetLocalScale(s);
        else if (ReadNumber(*it, k)) t->SetLocalScale({k, k, k});
        else Error(Child(path, "scale"), "expected [x, y, z] or a number, got " + Show(*it));
    }
}

// Creates the object in one of three ways (prefab copy, model, empty object), registers its id and
// then applies props, components, overrides, children and active, in that order. Overrides run
// before children, so their paths reach what the prefab or model brought and what its components
// added, not the nodes listed under "children". A bad detail is reported and skipped; null comes
// back only when there is no object to put it on.
GameObject* FileBuilder::BuildNode(const Json& node, const std::string& path, Transform* parent,
                                   std::string_view defaultName, Ref<GameObject>* rootOut) {
    if (!node.is_object()) {
        Error(path, "expected a node (an object), got " + Show(node));
        return nullptr;
    }
    const bool isPrefab = node.contains("prefab");
    const bool isModel = node.contains("model");
    if (isPrefab && isModel) {
        Error(path, "a node is either a prefab instance or a model, not both");
        RegisterId(node, path, nullptr, nullptr, true);
        return nullptr;
    }
    GameObject* go = nullptr;
    if (isPrefab) {
        CheckKeys(node, path,
                  {"prefab", "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                   "overrides", "children"},
                  "a prefab instance");
        const Json& p = node["prefab"];
        const std::string ppath = Child(path, "prefab");
        if (!p.is_string()) {
            Error(ppath, "expected a prefab path, got " + Show(p));
        } else {
            // Passes false because a prefab that is still being built cannot be placed inside
            // itself. The load may build other files and switches worlds while it does, but has
            // restored this one before Instantiate runs.
            Library::Result r = lib_.Load(p.get_ref<const std::string&>(), sink_, false);
            if (!r.go) {
                Error(ppath, "missing prefab " + Show(p) + ": " + r.problem);
            } else {
                go = Instantiate(r.go, parent);
                if (go) go->name = r.go->name;  // a placed prefab keeps its own name, no "(Clone)"
            }
        }
    } else if (isModel) {
        CheckKeys(node, path,
                  {"model", "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                   "overrides", "children"},
                  "a model node");
        const Json& m = node["model"];
        const std::string mpath = Child(path, "model");
        if (!m.is_string() || !IsSafeContentName(m.get_ref<const std::string&>())) {
            Error(mpath, "expected a model name, got " + Show(m));
        } else {
            std::string problem;
            const std::string& model = m.get_ref<const std::string&>();
            go = Models::Build(world_, model, parent, &problem);
            // A model's failure leaves `go` null and falls through to the common exit, so the
            // node's id is still registered, as broken.
            if (!go) {
                // The model's own problem is told once per run; later uses just name it.
                if (sink_.failedModels.insert(model).second) Error(mpath, "missing model " + Show(m) + ": " + problem);
                else Error(mpath, "missing model " + Show(m) + " (its problem is reported above)");
            }
        }
    } else {
        CheckKeys(node, path,
                  {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
                  "a node");
        go = world_.CreateObject(defaultName.empty() ? std::string_view("GameObject") : defaultName);
        // The false keeps the local transform as it is instead of preserving the world pose, so
        // the node's position, rotation and scale are relative to the parent.
        if (parent) go->transform()->SetParent(parent, false);
    }
    // Registered before the subtree is built, so when a descendant repeats this id the descendant
    // is the duplicate.
    RegisterId(node, path, go, nullptr, go == nullptr);
    if (!go) return nullptr;
    if (rootOut) *rootOut = go;

    ApplyObjectProps(go, node, path);
    if (auto it = node.find("components"); it != node.end()) {
        const std::string cpath = Child(path, "components");
        if (!it->is_array()) Error(cpath, "expected a list of components, got " + Show(*it));
        else
            for (size_t i = 0; i < it->size(); ++i) AddComponentEntry(go, (*it)[i], Child(cpath, i));
    }
    if (auto it = node.find("overrides"); it != node.end()) {
        const std::string opath = Child(path, "overrides");
        if (!it->is_array()) Error(opath, "expected a list of overrides, got " + Show(*it));
        else
            for (size_t i = 0; i < it->size(); ++i) ApplyOverride(go, (*it)[i], Child(opath, i));
    }
    if (auto it = node.find("children"); it != node.end()) {
        const std::string chpath = Child(path, "children");
        if (!it->is_array()) Error(chpath, "expected a list of nodes, got " + Show(*it));
        else
            for (size_t i = 0; i < it->size(); ++i) BuildNode((*it)[i], Child(chpath, i), go->transform(), {});
    }
    // Last, so nothing above runs against a half-configured inactive subtree.
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean()) go->SetActive(it->get<bool>());
        else Error(Child(path, "active"), "expected true or false, got " + Show(*it));
    }
    return go;
}

// Adds one component from its JSON entry, for nodes and for the "addComponents" list of overrides.
// Every exit after the type was looked for registers the id as broken, so references to this
// component read null without a second error.
void FileBuilder::AddComponentEntry(GameObject* go, const Json& c, const std::string& path) {
    if (!c.is_object()) {
        Error(path, "expected a component ({\"type\": ...}), got " + Show(c));
        return;
    }
    CheckKeys(c, path, {"type", "id", "enabled", "fields"}, "a component");
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) {
        Error(t == c.end() ? path : Child(path, "type"), "a component needs a \"type\" name");
        RegisterId(c, path, nullptr, nullptr, true);
        return;
    }
    const std::string& typeName = t->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        Error(Child(path, "type"), "unknown component type " + Quoted(typeName));
        RegisterId(c, path, nullptr, nullptr, true);
        return;
    }
    Component* comp = nullptr;
    if (type == &Transform::StaticTypeInfo()) {
        // An object already has its transform, so an entry of this type configures the existing
        // one instead of adding another.
        comp = go->transform();
    } else if (!type->factory) {
        Error(Child(path, "type"), "component type " + Quoted(typeName) + " cannot be created (it is abstract)");
        RegisterId(c, path, nullptr, nullptr, true);
        return;
    } else {
        comp = go->AddComponent(*type);
    }
    RegisterId(c, path, nullptr, comp, false);
    // Fields are set before "enabled", so switching the component on or off happens with its plain
    // values in place. Object and component references are still pending at this point.
    if (auto f = c.find("fields"); f != c.end()) ApplyFields(comp, *type, *f, Child(path, "fields"));
    if (auto e = c.find("enabled"); e != c.end()) {
        if (e->is_boolean()) comp->SetEnabled(e->get<bool>());
        else Error(Child(path, "enabled"), "expected true or false, got " + Show(*e));
    }
}

void FileBuilder::ApplyFields(Component* comp, const TypeInfo& type, const Json& fields, const std::string& path) {
    if (!fields.is_object()) {
        Error(path, "expected an object of field values, got " + Show(fields));
        return;
    }
    // An unknown or bad field is reported and the rest are still applied. The ordered JSON type
    // keeps the order of the file, so fields are set and errors appear in that order.
    for (const auto& [name, v] : fields.items()) {
        const FieldInfo* f = type.FindField(name);
        if (!f) {
            Error(Child(path, name), "unknown field " + Quoted(name) + " on " + type.name);
            continue;
        }
        SetField(comp, *f, v, Child(path, name));
    }
}

bool IsRefKind(FieldKind k) { return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef; }

void FileBuilder::SetField(Component* comp, const FieldInfo& f, const Json& v, const std::string& path) {
    void* addr = f.addr(comp);
    if (f.kind != FieldKind::List) {
        // A single value has index -1 and its own address as generation key.
        SetValue(comp, f, f.kind, addr, v, path, -1, addr);
        return;
    }
    if (!v.is_array()) {
        Error(path, "expected a list (array), got " + Show(v));
        return;
    }
    const size_t n = v.size();
    // One bump for the whole list, before its elements are read, so they all share a generation.
    // It happens for an empty list too, which drops references recorded by an earlier write; a
    // value that is not an array has already returned and leaves the earlier write in force.
    if (IsRefKind(f.elemKind)) Bump(addr);
    f.list.resize(addr, 0);  // elements not given in the file start from their defaults
    f.list.resize(addr, n);
    for (size_t i = 0; i < n; ++i)
        SetValue(comp, f, f.elemKind, f.list.at(addr, i), v[i], Child(path, i), static_cast<long>(i), addr);
}

std::string EnumNames(const EnumInfo* e) {
    std::string s;
    if (!e) return s;
    for (const auto& [n, val] : e->values) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

bool FileBuilder::SetValue(Component* comp, const FieldInfo& f, FieldKind kind, void* addr, const Json& v,
                           const std::string& path, long index, const void* key) {
    // Reports what was expected together with the value found, and returns false so a case can end
    // with it. The field keeps its value.
    auto fail = [&](const std::string& expected) {
        Error(path, expected + ", got " + Show(v));
        return false;
    };
    switch (kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return fail("expected true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return true;
        case FieldKind::Int: {
            int i;
            if (!ReadInt(v, i)) return fail("expected an integer");
            *static_cast<int*>(addr) = i;
            return true;
        }
        case FieldKind::Float: {
            float x;
            if (!ReadNumber(v, x)) return fail("expected a number");
            *static_cast<float*>(addr) = x;
            return true;
        }
        case FieldKind::String:
            if (!v.is_string()) return fail("expected a string");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return true;
        case FieldKind::Vector2: {
            float p[2];
            if (!ReadVector(v, p, 2)) return fail("expected [x, y]");
            *static_cast<Vector2*>(addr) = Vector2(p[0], p[1]);
            return true;
        }
        case FieldKind::Vector3: {
            Vector3 p;
            if (!ReadVector3(v, p)) return fail("expected [x, y, z]");
            *static_cast<Vector3*>(addr) = p;
            return true;
        }
        case FieldKind::Quaternion: {
            Quaternion q;
            if (!ReadRotation(v, q)) return fail("expected Euler angles [x, y, z] or {\"quaternion\": [x, y, z, w]}");
            *static_cast<Quaternion*>(addr) = q;
            return true;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(v, c)) return fail(kColourExpected);
            *static_cast<Color*>(addr) = c;
            return true;
        }
        case FieldKind::Enum: {
            int value = 0;
            if (v.is_string()) {
                if (!f.enumInfo || !f.enumInfo->Parse(v.get_ref<const std::string&>(), value))
                    return fail("expected one of " + (EnumNames(f.enumInfo).empty() ? "(no names registered)" : EnumNames(f.enumInfo)) +
                                " or an integer");
            } else if (!ReadInt(v, value)) {
                return fail("expected one of " + EnumNames(f.enumInfo) + " or an integer");
            }
            // Goes through the field's own setter, as the storage behind `addr` need not be an
            // int. A number from the file is passed on without being matched against the names.
            f.setEnum(addr, value);
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            auto* slot = static_cast<RefBase*>(addr);
            // A single reference starts its new generation here. List elements must not: SetField
            // bumped once for the list, and another bump per element would make all but the last
            // one stale.
            if (index < 0) Bump(key);
            // Null needs no target, so it is settled at once. The generation bump has already
            // dropped a reference recorded by an earlier write, which would otherwise overwrite
            // this null later.
            if (v.is_null()) {
                slot->Reset();
                return true;
            }
            const char* expected = "expected {\"ref\": id}, {\"ref\": id, \"path\": \"A/B\"}, {\"prefab\": path} or null";
            if (!v.is_object()) return fail(expected);
            const bool hasRef = v.contains("ref"), hasPrefab = v.contains("prefab");
            // Equal means both or neither is present, and exactly one has to name the target.
            // "path" may go with either.
            if (hasRef == hasPrefab) return fail(expected);
            for (const auto& [k, x] : v.items())
                if (k != "ref" && k != "prefab" && k != "path") return fail(expected);
            if (hasRef && !v["ref"].is_number_integer()) return fail(expected);
            if (hasPrefab && !v["prefab"].is_string()) return fail(expected);
            if (v.contains("path") && !v["path"].is_string()) return fail(expected);
            // Only the shape is checked so far; whether the target exists and fits the field is
            // decided by ResolveOne. `f` and `v` are kept by address, so the type information and
            // the document have to stay alive until then.
            pending_.push_back(
                PendingRef{comp, &f, index, kind == FieldKind::ComponentRef, &v, path, key, gens_[key]});
            return true;
        }
        case FieldKind::Asset: {
            if (v.is_null()) {
                f.setAsset(addr, nullptr);
                return true;
            }
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                return fail(std::string("expected the name of a ") + (f.assetType ? f.assetType : "asset") + " or null");
            std::string problem;
            // Assets are loaded right here rather than in the second pass, because they do not
            // depend on other objects of the file. The field shares ownership of the result.
            std::shared_ptr<void> a = Assets::Load(f.assetType ? f.assetType : "", v.get_ref<const std::string&>(), problem);
            if (!a) {
                Error(path, std::string("missing ") + (f.assetType ? f.assetType : "asset") + " " + Show(v) + ": " + problem);
                return false;
            }
            f.setAsset(addr, std::move(a));
            return true;
        }
        case FieldKind::List:
            Error(path, "lists of lists are not supported");
            return false;
    }
    return false;
}

// Changes an object that a prefab or model brought along. "path" selects a descendant, and without
// one (or with an empty one) the target is the node itself. A path that leads nowhere drops the
// whole override, while an unknown component skips only "fields" and "enabled" and lets the rest
// apply.
void FileBuilder::ApplyOverride(GameObject* root, const Json& o, const std::string& path) {
    if (!o.is_object()) {
        Error(path, "expected an override ({\"path\": ...}), got " + Show(o));
        return;
    }
    CheckKeys(o, path,
              {"path", "component", "index", "enabled", "fields", "active", "addComponents", "name", "tag", "layer",
               "position", "rotation", "scale"},
              "an override");
    GameObject* target = root;
    if (auto p = o.find("path"); p != o.end()) {
        if (!p->is_string()) {
            Error(Child(path, "path"), "expected a child path, got " + Show(*p));
            return;
        }
        const std::string& sub = p->get_ref<const std::string&>();
        if (!sub.empty()) {
            Transform* t = root->transform()->Find(sub);
            if (!t) {
                Error(Child(path, "path"), "no object at path " + Quoted(sub) + " below " + Quoted(root->name));
                return;
            }
            target = t->gameObject();
        }
    }
    ApplyObjectProps(target, o, path);
    if (auto c = o.find("component"); c != o.end()) {
        const std::string cpath = Child(path, "component");
        const TypeInfo* type = c->is_string() ? TypeRegistry::Get().Find(c->get_ref<const std::string&>()) : nullptr;
        int index = 0;
        if (auto ix = o.find("index"); ix != o.end() && (!ReadInt(*ix, index) || index < 0)) {
            Error(Child(path, "index"), "expected an index >= 0, got " + Show(*ix));
            // Marks the index as unusable so the lookup below is skipped and its "has no
            // component" message does not pile on top of this one.
            index = -1;
        }
        Component* comp = nullptr;
        if (!type) {
            Error(cpath, "unknown component type " + Show(*c));
        } else if (index >= 0) {
            int seen = 0;
            for (const auto& k : target->components()) {
                // Counts live components of the type or of one derived from it. With index 1, the
                // first match compares 0 with 1 and moves on, and the second compares 1 with 1 and
                // is taken. The default index 0 picks the first.
                if (k->destroyed() || !k->type() || !k->type()->IsA(*type)) continue;
                if (seen++ == index) {
                    comp = k.get();
                    break;
                }
            }
            if (!comp)
                Error(cpath, Quoted(target->name) + " has no " + type->name +
                                 (index > 0 ? " number " + std::to_string(index) : std::string()) + " component");
        }
        if (comp) {
            // Uses the component's real type, not the one named in the override, so fields of a
            // derived class can be set through its base type's name.
            if (auto f = o.find("fields"); f != o.end()) ApplyFields(comp, *comp->type(), *f, Child(path, "fields"));
            if (auto e = o.find("enabled"); e != o.end()) {
                if (e->is_boolean()) comp->SetEnabled(e->get<bool>());
                else Error(Child(path, "enabled"), "expected true or false, got " + Show(*e));
            }
        }
    } else if (o.contains("fields") || o.contains("enabled") || o.contains("index")) {
        Error(path, "\"fields\", \"enabled\" and \"index\" need a \"component\" type");
    }
    if (auto a = o.find("addComponents"); a != o.end()) {
        const std::string apath = Child(path, "addComponents");
        if (!a->is_array()) Error(apath, "expected a list of components, got " + Show(*a));
        else
            for (size_t i = 0; i < a->size(); ++i) AddComponentEntry(target, (*a)[i], Child(apath, i));
    }
    if (auto act = o.find("active"); act != o.end()) {
        if (act->is_boolean()) target->SetActive(act->get<bool>());
        else Error(Child(path, "active"), "expected true or false, got " + Show(*act));
    }
}

// The registered name of a component reference's target type, for messages.
std::string RefTypeName(const FieldInfo& f) {
    // The field stores the compiler's mangled name of its target type. The registry is searched
    // for a type with the same mangled name, so the message shows the name that content files use;
    // a type not registered is shown demangled, or raw if that fails.
    if (!f.refTypeName) return "component";
    for (const auto& [name, ti] : TypeRegistry::Get().all())
        if (ti->cppType && std::strcmp(ti->cppType->name(), f.refTypeName) == 0) return name;
    int status = 0;
    char* d = abi::__cxa_demangle(f.refTypeName, nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : f.refTypeName;
    // __cxa_demangle allocates its result with malloc, so it is released with free; a null from a
    // failed call is fine there.
    std::free(d);
    return s;
}

void FileBuilder::ResolveReferences() {
    // Resolving a {"prefab": ...} reference can build another file; it has its own builder.
    for (size_t i = 0; i < pending_.size(); ++i) ResolveOne(pending_[i]);
    pending_.clear();
}

// Finds the target of one recorded reference in steps: the id or prefab, then the optional path
// below it, then the kind the field takes. On an error the slot keeps the value it had, except
// that a target marked broken sets it to null without a message.
void FileBuilder::ResolveOne(const PendingRef& p) {
    auto g = gens_.find(p.key);
    // Suppose one override sets a list of three references and a later one sets it to a single
    // reference: the first three carry generation 1 and the last carries 2. Only those matching
    // the current generation are written.
    if (g == gens_.end() || g->second != p.gen) return;  // the field was written again later
    void* addr = p.field->addr(p.comp);
    if (p.index >= 0) {
        // The address is worked out afresh from the list as it is now, and an index beyond its
        // present size has no slot to fill.
        if (static_cast<size_t>(p.index) >= p.field->list.size(addr)) return;
        addr = p.field->list.at(addr, static_cast<size_t>(p.index));
    }
    auto* slot = static_cast<RefBase*>(addr);
    const Json& v = *p.value;
    GameObject* go = nullptr;
    Component* comp = nullptr;
    std::string what;  // how the target was named, for messages
    if (auto r = v.find("ref"); r != v.end()) {
        long long id = r->get<long long>();
        auto it = ids_.find(id);
        if (it == ids_.end()) {
            Error(Child(p.path, "ref"), "unknown id " + std::to_string(id));
            return;
        }
        if (it->second.broken) {  // its own error was reported where it failed
            slot->Reset();
            return;
        }
        go = it->second.go;
        comp = it->second.comp;
        what = (comp ? "component " : "object ") + std::to_string(id);
    } else {
        const std::string& path = v["prefab"].get_ref<const std::string&>();
        // Passes true, so a prefab can refer to itself, or two prefabs to each other, while one of
        // them is still being built. The result is the template object, not a placed copy.
        Library::Result tpl = lib_.Load(path, sink_, true);
        if (!tpl.go) {
            Error(Child(p.path, "prefab"), "missing prefab " + Quoted(path) + ": " + tpl.problem);
            return;
        }
        // Reference slots take a non-const object, so the constness Load adds is removed here. The
        // target remains the shared template.
        go = const_cast<GameObject*>(tpl.go);
        what = "prefab " + Quoted(path);
    }
    if (auto sub = v.find("path"); sub != v.end() && !sub->get_ref<const std::string&>().empty()) {
        const std::string& s = sub->get_ref<const std::string&>();
        // A component id leaves `go` null, and paths are looked up from an object, so the two
        // cannot be combined.
        if (!go) {
            Error(Child(p.path, "path"), "a path needs an object id, but " + what + " is a component");
            return;
        }
        Transform* t = go->transform()->Find(s);
        if (!t) {
            Error(Child(p.path, "path"), "no object at path " + Quoted(s) + " below " + Quoted(go->name));
            return;
        }
        go = t->gameObject();
        what += " path " + Quoted(s);
    }
    if (!p.componentRef) {
        if (!go) {
            Error(p.path, what + " is not an object; this field takes an object");
            return;
        }
        slot->Reset(go);
        return;
    }
    if (go) {
        // An object was named but the field wants a component, so the field's own lookup searches
        // that object for one of its type. Content can therefore give the object's id without
        // giving each component one.
        comp = p.field->findOn ? p.field->findOn(go) : nullptr;
        if (!comp) {
            Error(p.path, Quoted(go->name) + " (" + what + ") has no " + RefTypeName(*p.field) + " component");
            return;
        }
    } else if (!p.field->accepts || !p.field->accepts(comp)) {
        Error(p.path, what + " is a " + (comp->type() ? comp->type()->name : std::string("component")) +
                          "; this field takes a " + RefTypeName(*p.field));
        return;
    }
    slot->Reset(comp);
}

// ---- scenes ----

// The scene's lighting block. Every key is checked; a bad value is reported and left at its
// default, so one typo does not darken a whole level.
void ApplyRenderSettings(const Json& rs, const std::string& rel, Sink& sink) {
    const std::string path = Child("", "renderSettings");
    if (!rs.is_object()) {
        sink.Add(rel, path, "expected an object of lighting settings, got " + Show(rs));
        return;
    }
    // Both distances start from the values in force and are collected first, because they can only
    // be judged as a pair once all keys were read, in whatever order the file has them.
    float start = RenderSettings::fogStartDistance, end = RenderSettings::fogEndDistance;
    for (const auto& [k, v] : rs.items()) {
        const std::string at = Child(path, k);
        if (k == "ambientLight" || k == "fogColor") {
            Color c;
            if (!ReadColor(v, c)) {
                sink.Add(rel, at, std::string(kColourExpected) + ", got " + Show(v));
                continue;
            }
            (k == "ambientLight" ? RenderSettings::ambientLight : RenderSettings::fogColor) = c;
        } else if (k == "fog" || k == "fogMatchesSky") {
            if (!v.is_boolean()) {
                sink.Add(rel, at, "expected true or false, got " + Show(v));
                continue;
            }
            (k == "fog" ? RenderSettings::fog : RenderSettings::fogMatchesSky) = v.get<bool>();
        } else if (k == "fogStartDistance" || k == "fogEndDistance") {
            // Written as a negated >= so that a value that compares false to everything is refused
            // as well.
            if (!v.is_number() || !(v.get<double>() >= 0.0) || !std::isfinite(v.get<double>())) {
                sink.Add(rel, at, "expected a distance of 0 or more, got " + Show(v));
                continue;
            }
            (k == "fogStartDistance" ? start : end) = v.get<float>();
        } else if (k != "comment") {
            sink.Add(rel, at, "unknown key " + Quoted(k));
        }
    }
    // The pair is stored together or not at all. With an end of 60 already in force, a file that
    // gives only a start of 80 is refused and both distances stay as they were.
    if (end <= start) {
        sink.Add(rel, path, "fogEndDistance (" + Show(end) + ") must be greater than fogStartDistance (" + Show(start) + ")");
        return;
    }
    RenderSettings::fogStartDistance = start;
    RenderSettings::fogEndDistance = end;
}

// Builds a scene file into `w`, for the game and for CheckAll alike. False means the file as a
// whole was unusable: bad name, unreadable or without "objects". Problems inside nodes go to the
// sink and the result is still true, with whatever could be built.
bool BuildSceneWith(World& w, const std::string& name, Library& lib, Sink& sink) {
    if (!IsSafeContentName(name)) {
        sink.Add(SceneFile(name), "", "refused: " + Quoted(name) + " is not a safe scene name");
        return false;
    }
    const std::string rel = SceneFile(name);
    Json doc;
    if (!ParseFile(rel, doc, sink)) return false;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        sink.Add(rel, "", "expected {\"objects\": [node, ...]}");
        return false;
    }
    for (const auto& [k, v] : doc.items())
        if (k != "objects" && k != "renderSettings" && k != "comment") sink.Add(rel, Child("", k), "unknown key " + Quoted(k));
    // Applied before the objects are built, so the lighting is already in place when EndBatch runs
    // their Awake.
    if (doc.contains("renderSettings")) ApplyRenderSettings(doc["renderSettings"], rel, sink);
    CurrentWorldScope scope(w);
    // Holds back Awake and OnEnable until EndBatch. The references are resolved before that, so
    // code running in Awake finds its fields filled even when they point further down the file.
    w.BeginBatch();
    {
        FileBuilder b(w, lib, sink, rel);
        const Json& objects = doc["objects"];
        // Each top-level node is independent: one that fails is reported and the next is still
        // built.
        for (size_t i = 0; i < objects.size(); ++i) b.BuildNode(objects[i], Child("/objects", i), nullptr, {});
        b.ResolveReferences();
    }
    w.EndBatch();  // Awake / OnEnable of the whole file, in file order
    return true;
}

// Files with extension .json below `dir`, as content names relative to it without the
// extension, sorted so reports are stable.
std::vector<std::string> ListContent(const fs::path& dir, bool recursive, std::string* problem = nullptr) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (problem) *problem = ec ? ec.message() : fs::exists(dir, ec) ? "it is not a folder" : "it does not exist";
        return out;
    }
    auto add = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file() || e.path().extension() != ".json") return;
        fs::path rel = fs::relative(e.path(), dir, ec);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    };
    if (recursive) {
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
    } else {
        for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
    }
    if (ec && problem) *problem = ec.message();
    std::sort(out.begin(), out.end());
    return out;
}

// Models report "models/<name>.json: <where>: <problem>"; split that back into its parts.
ContentError ModelError(const std::string& name, const std::string& text) {
    ContentError e{"models/" + name + ".json", "", text};
    std::string_view rest = text;
    if (rest.rfind(e.file + ": ", 0) == 0) rest.remove_prefix(e.file.size() + 2);
    size_t colon = rest.find(": ");
    // Text before the next ": " counts as a location only when it has no space.
    // "models/crate.json: /parts/0: bad size" gives "/parts/0" and "bad size", whereas in
    // "models/crate.json: no such part: leg" the words before the colon contain spaces and all of
    // it stays in the message.
    if (colon != std::string_view::npos && rest.substr(0, colon).find(' ') == std::string_view::npos) {
        e.jsonPath = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 2);
    }
    e.message = std::string(rest);
    return e;
}

}  // namespace

namespace Content {

namespace {
// The tags the game knows; empty: any tag is accepted.
std::vector<std::string>& KnownTags() {
    static std::vector<std::string> tags;
    return tags;
}
}  // namespace

// Replaces the whole list. Tags are checked while content is built, so it has to be set before the
// scenes and templates it should apply to.
void SetKnownTags(std::vector<std::string> tags) { KnownTags() = std::move(tags); }

bool IsKnownTag(std::string_view tag) {
    const auto& tags = KnownTags();
    return tags.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool BuildScene(World& w, const std::string& name, std::vector<ContentError>* errors) {
    // Errors go to the log in any case and also to the caller's list when there is one. The sink
    // is new for each call, so a broken model is explained again in the next scene.
    Sink sink{errors, true};
    return BuildSceneWith(w, name, ProcessLibrary(), sink);
}

bool SceneExists(std::string_view name) {
    if (!IsSafeContentName(name)) {
        Log::Write("content: refused scene name " + Quoted(name) + " (not a safe content name)");
        return false;
    }
    // Looks only for the file. A scene that exists can still fail to build.
    return FileExists(SceneFile(name));
}

void Install(World& w) {
    // The world's own scene loading has no place for an error list, so it passes null and problems
    // appear only in the log.
    w.SetSceneBuilder([](World& world, const std::string& name) { return BuildScene(world, name, nullptr); });
    w.SetSceneExists([](const std::string& name) { return SceneExists(name); });
}

const GameObject* LoadTemplate(std::string_view path, std::vector<ContentError>* errors) {
    Sink sink{errors, true};
    if (!IsSafeContentName(path)) {
        sink.Add(TemplateFile(path), "", "refused: " + Quoted(path) + " is not a safe resource path");
        return nullptr;
    }
    // The returned object belongs to the process library and stays usable until UnloadTemplates.
    // It is a pattern to instantiate, hence const.
    Library::Result r = ProcessLibrary().Load(path, sink, false);
    // A missing file, or a template that failed on an earlier call, has reported nothing yet.
    if (!r.go && sink.count == 0) sink.Add(TemplateFile(path), "", "cannot load " + Quoted(path) + ": " + r.problem);
    return r.go;
}

bool TemplateExists(std::string_view path) {
    if (!IsSafeContentName(path)) {
        Log::Write("content: refused resource path " + Quoted(path) + " (not a safe content name)");
        return false;
    }
    return FileExists(TemplateFile(path));
}

// Forgets failures as well as templates, so the next load reads the files again and picks up
// content changed on disk.
void UnloadTemplates() { ProcessLibrary().Clear(); }

// Builds everything the content folder holds without running it: scenes first, then prefabs that
// no scene pulled in, then models. Errors are collected but not logged. One library serves the
// whole check, so a prefab used by many scenes is built and reported once.
std::vector<ContentError> CheckAll() {
    std::vector<ContentError> errors;
    Sink sink{&errors, false};
    Library lib;
    const fs::path root(Resources::assetDir());
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        sink.Add(root.string(), "", "the content folder cannot be read (" +
                                        (fs::exists(root, ec) ? std::string("it is not a folder") : "it does not exist") + ")");
        return errors;
    }
    // The folders the check reads. One that cannot be read fails the check instead of passing
    // empty; only the scenes are required (content without prefabs or models can be whole).
    auto list = [&](const char* folder, bool recursive, bool required) {
        std::string problem;
        std::vector<std::string> names = ListContent(root / folder, recursive, &problem);
        // A missing optional folder is fine, but one that exists and cannot be listed is reported.
        // The required one is reported in both cases.
        if (!problem.empty() && (required || fs::exists(root / folder, ec)))
            sink.Add(std::string(folder) + "/", "", "the folder cannot be read (" + problem + ")");
        return names;
    };
    const std::vector<std::string> scenes = list("scenes", true, true);
    const std::vector<std::string> resources = list("resources", true, false);
    const std::vector<std::string> models = list("models", false, false);
    for (const std::string& name : scenes) {
        // A new World makes itself current when there is none, so the previous one, possibly null,
        // is put back at once. BuildSceneWith makes the scratch world current only while it
        // builds, and it is discarded after each scene.
        World* prev = World::current();
        World scratch;
        World::SetCurrent(prev);
        scratch.lifecycleEnabled = false;
        BuildSceneWith(scratch, name, lib, sink);
    }
    for (const std::string& path : resources) {
        // Other resource kinds (materials, ...) share the folder; only files with a "root" are
        // prefabs. A file that does not parse is reported whatever it was meant to be.
        if (lib.Tried(path)) continue;
        Json doc;
        // Parsed here first to tell prefabs from other resources. A malformed file is reported and
        // skipped at this point, so Load does not report it a second time.
        if (!ParseFile(TemplateFile(path), doc, sink)) continue;
        if (!doc.is_object() || !doc.contains("root")) continue;
        if (!IsSafeContentName(path)) {
            sink.Add(TemplateFile(path), "", "the file name is not a safe content name; nothing can load it");
            continue;
        }
        lib.Load(path, sink, false);
    }
    for (const std::string& name : models) {
        std::vector<std::string> problems;
        Models::Validate(name, problems);
        // Added to the list directly because Validate delivers finished text, which ModelError
        // takes apart into file, location and message.
        for (const std::string& p : problems) errors.push_back(ModelError(name, p));
    }
    return errors;
}

}  // namespace Content

}  // namespace eng
