// Meshes: triangle lists with per-vertex position, normal, colour and uv, optional blend shapes
// (named per-vertex position deltas, for morphs) and bounds. Asset type "Mesh".
//
// Procedural primitives are built on the CPU and cached by name and parameters, so every box
// in a level shares one Mesh (which is what lets the renderer batch them into one instanced
// draw). They are low-poly: boxes, wedges and cylinder sides use flat normals (hard edges),
// spheres and capsules smooth ones. All primitives are centred on the origin and span one unit
// (a box is 1 x 1 x 1, a sphere has diameter 1, a cylinder is 1 wide and 2 tall, the plane is
// 10 x 10 units on the XZ plane, facing up), like the built-in shapes of phone engines.
// Round shapes default to 12 segments: a level draws hundreds of them and software GL pays per
// triangle.
//
// Winding: triangle (a, b, c) faces the side that Cross(b - a, c - a) points to.
//
// GPU data is uploaded lazily by the renderer on the first draw (never without a GL context).
// After editing vertices/indices of a mesh in place call MarkChanged() so the next draw
// re-uploads. Meshes are shared through std::shared_ptr; the cache keeps primitives alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Color color;  // multiplies the material colour
    Vector2 uv;
};

struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaPositions;  // one per vertex; the shape at full weight (100)
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh& o);  // copies the CPU data; the copy gets its own GPU buffers
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangle list
    std::vector<BlendShape> blendShapes;
    // Hint for the upload: meshes rewritten often (blended morphs) use a streaming buffer.
    bool dynamic = false;
    // A coarser version for far away (the round primitives of 10 segments or more have one, of
    // two thirds the segments), and how far its outline strays from the true round shape, in
    // this mesh's units. Copies of a mesh do not keep it.
    std::shared_ptr<Mesh> farMesh;
    float farError = 0.0f;
    // For a mesh made from another to carry blend shapes: that mesh, which a renderer draws in
    // its place while every weight is zero (so the renderers of many such copies share a draw).
    std::shared_ptr<const Mesh> unmorphed;

    const Bounds& bounds() const { return bounds_; }
    // Radius of the sphere around bounds().center that holds every vertex (for culling).
    float boundingRadius() const { return radius_; }
    void RecalculateBounds();
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    int GetBlendShapeIndex(std::string_view shapeName) const;  // -1 when absent
    // Adds a shape; `deltas` must have one entry per vertex (false otherwise).
    bool AddBlendShape(std::string_view shapeName, std::vector<Vector3> deltas);
    // Multiplies every vertex colour (used to tint baked geometry).
    void Tint(const Color& c);

    // Call after editing vertices or indices: bounds are recomputed and the GPU copy refreshed.
    void MarkChanged();
    uint32_t version() const { return version_; }

    // ---- primitives (cached; never null) ----
    static std::shared_ptr<Mesh> Box();                      // 1x1x1, flat
    static std::shared_ptr<Mesh> BevelledBox(float bevel);   // 1x1x1 with chamfered edges, bevel 0..0.5
    // The chamfer BevelledBox builds for `bevel`: clamped to 0..0.5 and snapped to kBevelStep
    // (never snapped to zero), so nearly equal chamfers share one mesh and one draw.
    static constexpr float kBevelStep = 0.025f;
    static float QuantizeBevel(float bevel);
    static std::shared_ptr<Mesh> Sphere(int segments = 12);  // diameter 1, smooth; segments around
    static std::shared_ptr<Mesh> Cylinder(int segments = 12);  // diameter 1, height 2, flat caps
    static std::shared_ptr<Mesh> Capsule(int segments = 12);   // diameter 1, height 2, smooth
    static std::shared_ptr<Mesh> Cone(int segments = 12);      // base diameter 1 at y=-0.5, tip at y=0.5
    static std::shared_ptr<Mesh> Plane();                      // 10x10 on XZ, 10x10 cells, normal +y
    static std::shared_ptr<Mesh> Quad();                       // 1x1 on XY, facing -z (towards a default camera)
    static std::shared_ptr<Mesh> Wedge();                      // 1x1x1 ramp rising along +z: zero height at -z, full at +z
    static std::shared_ptr<Mesh> Torus(float thickness = 0.25f, int segments = 16);  // outer diameter 1, on XZ
    // By name, case-insensitive: "box"/"cube", "bevelbox"/"bevelledbox", "sphere", "cylinder", "capsule",
    // "cone", "plane", "quad", "wedge"/"ramp", "torus"; an optional ":<number>" sets the parameter
    // (segments, or the bevel / thickness), e.g. "sphere:8", "bevelbox:0.1".
    // Unknown names log an error and give null (with `error` filled when given).
    static std::shared_ptr<Mesh> Primitive(std::string_view name, std::string* error = nullptr);
    static bool IsPrimitiveName(std::string_view name);

    // ---- renderer internals: GPU copy (GL names; 0 until uploaded) ----
    struct Gpu {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        uint32_t generation = 0;  // GlContext generation the names belong to
        uint32_t version = 0;     // version() uploaded
        uint32_t vertexCapacity = 0, indexCapacity = 0;
    };
    // Uploads when missing or stale and returns the vertex array (needs a current GL context).
    uint32_t Bind() const;

private:
    Bounds bounds_;
    float radius_ = 0.0f;
    uint32_t version_ = 1;
    mutable Gpu gpu_;
};

}  // namespace eng

template <>
struct eng::AssetTypeName<eng::Mesh> {
    static constexpr const char* value = "Mesh";
};
