/*
 * Holds one process-wide table of 32 layer names and a 32 by 32 collision matrix, stored as one
 * row of bits per layer. Queries go through Loaded, which reads the default file first if nothing
 * has been loaded; LoadInto checks a file, builds new tables and stores them, or falls back to the
 * built-in layers. The matrix stays symmetric because both rows of a pair are written together, so
 * one row is enough to answer a query. The revision number tells readers when to fetch the matrix
 * again.
 */
#include "platform/layers.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"

namespace eng {

namespace {

struct LayerState {
    std::array<std::string, Layers::kCount> names;
    std::array<uint32_t, Layers::kCount> rows{};  // rows[a] bit b: a and b collide
    bool loaded = false;
    uint32_t revision = 1;
};

// A function-local static is built on first use, so lookups made from other files' static
// initialisers work.
LayerState& State() {
    static LayerState s;
    return s;
}

void ApplyDefaults(LayerState& s) {
    static const char* const kBuiltIn[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    // Clearing all 32 first keeps names from an earlier file out of slots 6 to 31.
    for (auto& n : s.names) n.clear();
    for (size_t i = 0; i < std::size(kBuiltIn); ++i) s.names[i] = kBuiltIn[i];
    s.rows.fill(kAllLayers);
    ++s.revision;
}

bool LoadInto(LayerState& s, const std::string& path) {
    // Set before reading, so a failed load is not tried again at each lookup.
    s.loaded = true;
    auto fail = [&](const std::string& why) {
        Log::Write("Layers: " + why + " in '" + path + "'; using the built-in layers");
        ApplyDefaults(s);
        return false;
    };
    std::ifstream in(path);
    if (!in) return fail("cannot read the file");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array()) return fail("no \"layers\" array");
    if (layers->size() > static_cast<size_t>(Layers::kCount)) return fail("more than 32 layers");
    for (const auto& n : *layers)
        if (!n.is_string()) return fail("a layer name that is not a string");
    auto collisions = j.find("collisions");
    if (collisions != j.end() && !collisions->is_array()) return fail("\"collisions\" is not an array");

    // The tables are built in locals and stored at the end, so a bad entry found halfway leaves no
    // mix of old and new.
    std::array<std::string, Layers::kCount> names;
    for (size_t i = 0; i < layers->size(); ++i) names[i] = (*layers)[i].get<std::string>();
    // Searches the new names, not the stored ones. With duplicates the lowest index wins, and an
    // empty name never matches an unnamed slot.
    auto indexOf = [&](const std::string& name) {
        if (name.empty()) return -1;
        for (int i = 0; i < Layers::kCount; ++i)
            if (names[static_cast<size_t>(i)] == name) return i;
        return -1;
    };
    std::array<uint32_t, Layers::kCount> rows;
    rows.fill(kAllLayers);
    if (collisions != j.end()) {
        for (const auto& e : *collisions) {
            if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string() || !e[2].is_boolean())
                return fail("a collision entry that is not [layer, layer, bool]");
            int a = indexOf(e[0].get<std::string>());
            int b = indexOf(e[1].get<std::string>());
            if (a < 0 || b < 0) {
                // One bad line should not cost the whole matrix: skip it and say so.
                Log::Write("Layers: skipping collision entry " + e.dump() + " in '" + path + "': unknown layer");
                continue;
            }
            // For layers 4 and 5 the bits are 0x10 and 0x20: false clears 0x20 in row 4 and 0x10
            // in row 5. A later entry for the same pair overrides an earlier one.
            uint32_t bitA = 1u << a, bitB = 1u << b;
            if (e[2].get<bool>()) {
                rows[static_cast<size_t>(a)] |= bitB;
                rows[static_cast<size_t>(b)] |= bitA;
            } else {
                rows[static_cast<size_t>(a)] &= ~bitB;
                rows[static_cast<size_t>(b)] &= ~bitA;
            }
        }
    }
    s.names = std::move(names);
    s.rows = rows;
    ++s.revision;
    return true;
}

// Lookups before any explicit Load read the project's file once.
LayerState& Loaded() {
    LayerState& s = State();
    if (!s.loaded) LoadInto(s, Layers::DefaultPath());
    return s;
}

bool InRange(int layer) { return layer >= 0 && layer < Layers::kCount; }

}  // namespace

std::string Layers::DefaultPath() {
    return Resources::defaultAssetDir() + "/settings/layers.json";
}

bool Layers::Load(const std::string& path) { return LoadInto(State(), path); }

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const LayerState& s = Loaded();
    for (int i = 0; i < kCount; ++i)
        if (s.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    // Gives the returned reference something to refer to for a bad index. For a good index it
    // refers to the shared table, so a later Load changes the text behind it.
    static const std::string kEmpty;
    if (!InRange(layer)) return kEmpty;
    return Loaded().names[static_cast<size_t>(layer)];
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    // With the built-in layers, Water and UI give 1 << 4 | 1 << 5 = 48.
    for (std::string_view n : names)
        if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

bool Layers::Collide(int a, int b) {
    if (!InRange(a) || !InRange(b)) return false;
    return (Loaded().rows[static_cast<size_t>(a)] >> b) & 1u;
}

void Layers::SetCollide(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) return;
    LayerState& s = Loaded();
    uint32_t& ra = s.rows[static_cast<size_t>(a)];
    uint32_t& rb = s.rows[static_cast<size_t>(b)];
    const uint32_t oldA = ra, oldB = rb;
    if (collide) {
        ra |= 1u << b;
        rb |= 1u << a;
    } else {
        ra &= ~(1u << b);
        rb &= ~(1u << a);
    }
    // Setting a pair to what it already is leaves the revision alone, which spares readers a
    // needless refilter.
    if (ra != oldA || rb != oldB) ++s.revision;
}

uint32_t Layers::CollisionMask(int layer) {
    if (!InRange(layer)) return 0;
    return Loaded().rows[static_cast<size_t>(layer)];
}

uint32_t Layers::revision() { return Loaded().revision; }

}  // namespace eng
