// Layers: 32 named object layers and the matrix of which layers meet in physics.
//
// Every GameObject has a `layer` (0..31). Layer names and the collision matrix come from
// assets/settings/layers.json:
//
//     {"layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", ...],
//      "collisions": [["Bullet", "Bullet", false], ...]}
//
// Pairs of layers collide unless the file lists them with `false`. The matrix decides which
// colliders touch physically and which trigger pairs are reported; query layer masks
// (Physics::Raycast and friends) filter by layer bits independently of the matrix.
//
// Loading: Load(path) replaces names and matrix. Any lookup made before an explicit Load reads
// the project's file once (settings/layers.json of Resources::defaultAssetDir). A missing or malformed
// file logs one line and leaves the built-in layers (0..5) with every pair colliding.
// Process-wide, read in any frame phase; SetCollide takes effect at the next physics sync.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

// Mask with every layer bit set: the default of every query.
constexpr uint32_t kAllLayers = ~0u;

class Layers {
public:
    static constexpr int kCount = 32;

    // Loads names and the collision matrix; false (one log line, built-in defaults) on a bad file.
    static bool Load(const std::string& path);
    // The project's own layers file.
    static std::string DefaultPath();

    // Layer index of a name, -1 when no layer has that name (or the name is empty).
    static int NameToLayer(std::string_view name);
    // Name of a layer; empty for unnamed or out-of-range layers.
    static const std::string& LayerToName(int layer);
    // Bits of the named layers; unknown names add nothing.
    static uint32_t Mask(std::initializer_list<std::string_view> names);

    // Whether colliders on layers a and b meet. Out-of-range layers never collide.
    static bool Collide(int a, int b);
    static void SetCollide(int a, int b, bool collide);
    // Bits of every layer that collides with `layer`.
    static uint32_t CollisionMask(int layer);

    // Bumped whenever the matrix changes (Load, SetCollide); physics refilters its pairs then.
    static uint32_t revision();
};

}  // namespace eng
