// Procedural meshes: shape, winding and normals of every primitive, the name cache, blend shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/mesh.h"

using namespace eng;

namespace {

Vector3 FaceNormal(const Mesh& m, size_t tri) {
    const Vector3& a = m.vertices[m.indices[tri * 3]].position;
    const Vector3& b = m.vertices[m.indices[tri * 3 + 1]].position;
    const Vector3& c = m.vertices[m.indices[tri * 3 + 2]].position;
    return Vector3::Cross(b - a, c - a).normalized();
}

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

struct PrimitiveCase {
    const char* name;
    Vector3 extents;
    bool convex;  // every face points away from `inside`
    bool flat;    // every vertex normal equals the normal of its faces
    int vertices, triangles;  // -1: not checked
    Vector3 inside{};         // a point strictly inside convex shapes
};

TEST(MeshPrimitives, GeometryWindingAndNormals) {
    const PrimitiveCase cases[] = {
        {"box", {0.5f, 0.5f, 0.5f}, true, true, 24, 12},
        {"bevelbox", {0.5f, 0.5f, 0.5f}, true, true, -1, 6 * 2 + 12 * 2 + 8},
        {"sphere", {0.5f, 0.5f, 0.5f}, true, false, -1, -1},
        {"cylinder", {0.5f, 1.0f, 0.5f}, true, false, -1, -1},
        {"capsule", {0.5f, 1.0f, 0.5f}, true, false, -1, -1},
        {"cone", {0.5f, 0.5f, 0.5f}, true, false, -1, -1},
        {"wedge", {0.5f, 0.5f, 0.5f}, true, true, 18, 8, {0, -0.2f, 0.2f}},
        {"plane", {5.0f, 0.0f, 5.0f}, false, true, 121, 200},
        {"quad", {0.5f, 0.5f, 0.0f}, false, true, 4, 2},
        {"torus", {0.5f, 0.125f, 0.5f}, false, false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::Primitive(c.name);
        ASSERT_TRUE(m);
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        if (c.vertices >= 0) { EXPECT_EQ(static_cast<int>(m->vertices.size()), c.vertices); }
        if (c.triangles >= 0) { EXPECT_EQ(m->triangleCount(), c.triangles); }
        ExpectNear(m->bounds().center, Vector3::zero(), "bounds centre");
        ExpectNear(m->bounds().extents, c.extents, "bounds extents");
        // Culling relies on the bounding sphere holding every vertex.
        for (const Vertex& v : m->vertices)
            EXPECT_LE((v.position - m->bounds().center).magnitude(), m->boundingRadius() + 1e-5f);
        EXPECT_GE(m->boundingRadius(), std::max({c.extents.x, c.extents.y, c.extents.z}) - 1e-5f);
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (const Vertex& v : m->vertices) EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f);
        for (size_t t = 0; t < static_cast<size_t>(m->triangleCount()); ++t) {
            const Vector3 fn = FaceNormal(*m, t);
            Vector3 centroid;
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = m->vertices[m->indices[t * 3 + k]];
                centroid += v.position / 3.0f;
                // The winding agrees with the shading normal (a flipped triangle would be culled).
                EXPECT_GT(Vector3::Dot(fn, v.normal), 0.0f) << "triangle " << t;
                if (c.flat) { EXPECT_GT(Vector3::Dot(fn, v.normal), 0.9999f) << "triangle " << t; }
            }
            if (c.convex) { EXPECT_GT(Vector3::Dot(fn, centroid - c.inside), 0.0f) << "triangle " << t << " faces inwards"; }
        }
    }
}

TEST(MeshPrimitives, OneSidedShapesFaceTheDocumentedWay) {
    for (const Vertex& v : Mesh::Plane()->vertices) ExpectNear(v.normal, Vector3::up(), "plane faces up");
    for (const Vertex& v : Mesh::Quad()->vertices) ExpectNear(v.normal, Vector3::back(), "quad faces -z");
    // Smooth sphere: the normal is the direction from the centre.
    for (const Vertex& v : Mesh::Sphere()->vertices) ExpectNear(v.normal, v.position * 2.0f, "sphere normal");
    // The ramp rises towards +z.
    float highestZ = -1;
    for (const Vertex& v : Mesh::Wedge()->vertices)
        if (v.position.y > 0.49f) highestZ = std::max(highestZ, v.position.z);
    EXPECT_NEAR(highestZ, 0.5f, 1e-5f);
    for (const Vertex& v : Mesh::Wedge()->vertices)
        if (v.position.y > 0.49f) { EXPECT_NEAR(v.position.z, 0.5f, 1e-5f); }
}

// Chamfers snap to steps so the many nearly equal bevels of gun parts share one mesh (one draw);
// a chamfer never snaps to none, and the mesh built has the snapped chamfer.
TEST(MeshPrimitives, BevelsSnapToStepsAndShareMeshes) {
    const float step = Mesh::kBevelStep;
    struct Case {
        float a, b;
        bool same;
    } cases[] = {
        {0.131f, 0.137f, true},   // the same step
        {0.1f, 0.1f + 0.4f * step, true},
        {0.1f, 0.1f + step, false},  // a step apart stays apart
        {0.001f, 0.3f * step, true},  // the smallest chamfers share the first step
        {0.001f, 0.0f, false},        // ... and never become the plain box
        {0.0f, -1.0f, true},          // none and below: the plain box
        {0.5f, 9.0f, true},           // above the half clamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mesh::BevelledBox(c.a) == Mesh::BevelledBox(c.b), c.same);
    }
    EXPECT_EQ(Mesh::BevelledBox(0.0f), Mesh::Box());
    EXPECT_EQ(Mesh::Primitive("bevelbox:0.131"), Mesh::BevelledBox(0.137f));
    for (float bevel : {0.001f, 0.053f, 0.137f, 0.45f, 0.5f}) {
        const float q = Mesh::QuantizeBevel(bevel);
        EXPECT_LE(std::abs(q - bevel), (bevel < 0.5f * step ? step : 0.5f * step) + 1e-6f) << bevel;
        EXPECT_GT(q, 0.0f) << bevel;
        // The face of +x spans 0.5 - chamfer on the other axes.
        float faceEdge = 0.0f;
        for (const auto& vert : Mesh::BevelledBox(bevel)->vertices)
            if (vert.position.x > 0.5f - 1e-5f) faceEdge = std::max(faceEdge, vert.position.y);
        EXPECT_NEAR(faceEdge, 0.5f - q, 1e-5f) << bevel;
    }
}

TEST(MeshPrimitives, NamesAreCachedAndCaseInsensitive) {
    EXPECT_EQ(Mesh::Primitive("Box"), Mesh::Box());
    EXPECT_EQ(Mesh::Primitive("cube"), Mesh::Box());
    EXPECT_EQ(Mesh::Primitive("sphere"), Mesh::Sphere());
    EXPECT_EQ(Mesh::Primitive("sphere:8"), Mesh::Sphere(8));
    EXPECT_NE(Mesh::Sphere(8), Mesh::Sphere(16));
    EXPECT_LT(Mesh::Sphere(8)->vertices.size(), Mesh::Sphere(16)->vertices.size());
    EXPECT_EQ(Mesh::Primitive("BevelBox:0.2"), Mesh::BevelledBox(0.2f));
    EXPECT_EQ(Mesh::Primitive("ramp"), Mesh::Wedge());

    for (const char* bad : {"pyramid", "sphere:lots", ""}) {
        std::string err;
        EXPECT_FALSE(Mesh::Primitive(bad, &err)) << bad;
        EXPECT_NE(err.find(std::string("\"") + bad + "\""), std::string::npos) << err;
    }
}

TEST(MeshData, BlendShapesAndEdits) {
    Mesh m(*Mesh::Box());
    EXPECT_FALSE(m.AddBlendShape("short", std::vector<Vector3>(3)));
    std::vector<Vector3> up(m.vertices.size(), Vector3{0, 1, 0});
    EXPECT_TRUE(m.AddBlendShape("lift", up));
    EXPECT_EQ(m.blendShapeCount(), 1);
    EXPECT_EQ(m.GetBlendShapeIndex("lift"), 0);
    EXPECT_EQ(m.GetBlendShapeIndex("missing"), -1);

    // Editing in place: MarkChanged refreshes the bounds and the version the GPU copy checks.
    const uint32_t before = m.version();
    for (Vertex& v : m.vertices) v.position = v.position * 2.0f;
    m.MarkChanged();
    EXPECT_NE(m.version(), before);
    ExpectNear(m.bounds().extents, {1, 1, 1}, "edited bounds");
    // The cached primitive is untouched by edits of a copy.
    ExpectNear(Mesh::Box()->bounds().extents, {0.5f, 0.5f, 0.5f}, "cached box");
}
