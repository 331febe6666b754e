/*
 * Holds mesh data on the CPU, works out its bounds, copies it to GL buffers when it is bound, and
 * builds the primitive shapes. A request by name is split into base and number, then passed to a
 * shape function, which clamps the parameter, looks in a shared cache and on a miss runs a Make
 * function. Those add vertices and triangles through Builder and end in Finish, which sets the
 * bounds. Edits reach the GPU through a version counter: MarkChanged raises it, and the next Bind
 * compares it with the uploaded one.
 */
#include "platform/mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>

#include "platform/assets.h"
#include "platform/gl_context.h"
#include "platform/log.h"

namespace eng {

// The GPU names, the version, farMesh, farError and unmorphed are left at their defaults. The copy
// starts at version 1 with an uploaded version of 0, so its first Bind makes and fills new
// buffers. Sharing the names instead would have two destructors delete the same buffers.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices(o.vertices), indices(o.indices), blendShapes(o.blendShapes), dynamic(o.dynamic),
      bounds_(o.bounds_), radius_(o.radius_) {}

Mesh::~Mesh() {
    // GL names mean something only in the context generation that made them. After a context
    // change the same numbers may belong to other objects, so they are deleted only when the
    // generation still matches and a context is current.
    if (gpu_.vao && gpu_.generation == GlContext::generation() && GlContext::current()) {
        glDeleteVertexArrays(1, &gpu_.vao);
        glDeleteBuffers(1, &gpu_.vbo);
        glDeleteBuffers(1, &gpu_.ibo);
    }
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        radius_ = 0.0f;
        return;
    }
    // Both corners start from a real vertex, not from zero, so a mesh lying away from the origin
    // does not get a box stretched to reach it.
    Vector3 lo = vertices[0].position, hi = lo;
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
    // The radius needs a second pass because it is measured from the box centre, known only now.
    // Squared lengths are compared and one root is taken at the end: for the unit box, 0.25 * 3 =
    // 0.75 gives about 0.866.
    float r2 = 0.0f;
    for (const Vertex& v : vertices) r2 = std::max(r2, (v.position - bounds_.center).sqrMagnitude());
    radius_ = std::sqrt(r2);
}

int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    // The first match wins. AddBlendShape accepts duplicate names, so a later shape with the same
    // name can be reached only by its index.
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

bool Mesh::AddBlendShape(std::string_view shapeName, std::vector<Vector3> deltas) {
    // The size is checked only here; code that later adds or removes vertices has to keep the
    // deltas in step itself. The version is not raised, since Bind does not upload deltas.
    if (deltas.size() != vertices.size()) return false;
    blendShapes.push_back({std::string(shapeName), std::move(deltas)});
    return true;
}

void Mesh::Tint(const Color& c) {
    // The colour is changed in place, so repeated tints multiply up. Cached primitives are shared
    // by their users; copy one before tinting it, or the others change colour too.
    for (Vertex& v : vertices) v.color = v.color * c;
    MarkChanged();
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    // Bind compares for inequality with the version it last uploaded. Without this step an edit
    // would stay on the CPU.
    ++version_;
}

uint32_t Mesh::Bind() const {
    const uint32_t gen = GlContext::generation();
    // Names from an older generation are dropped without being deleted, as their context is gone.
    // Resetting the whole struct also clears the capacities and the uploaded version, which forces
    // the full glBufferData path below.
    if (!gpu_.vao || gpu_.generation != gen) {
        gpu_ = {};
        gpu_.generation = gen;
        glGenVertexArrays(1, &gpu_.vao);
        glGenBuffers(1, &gpu_.vbo);
        glGenBuffers(1, &gpu_.ibo);
        glBindVertexArray(gpu_.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu_.vbo);
        // The vertex array records the index buffer binding, so this has to come after
        // glBindVertexArray. The array buffer binding is not recorded that way; each
        // glVertexAttribPointer call captures the buffer bound at that moment.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_.ibo);
        // Shaders must read position, normal, colour and uv from locations 0, 1, 2 and 3. A change
        // to the types in Vertex needs the matching component counts changed here.
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    } else {
        glBindVertexArray(gpu_.vao);
    }
    if (gpu_.version != version_) {
        const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        // The array buffer must be bound again because binding the vertex array does not restore
        // it. The index buffer needs no such call, as it comes back with the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, gpu_.vbo);
        // Storage grows but does not shrink. Going from 100 vertices to 80 rewrites the front of
        // the buffer, and going on to 120 reallocates. The usage hint is passed only on
        // reallocation, so changing `dynamic` later has no effect until the buffer grows or is
        // made anew.
        if (vertices.size() > gpu_.vertexCapacity) {
            glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), usage);
            gpu_.vertexCapacity = static_cast<uint32_t>(vertices.size());
        } else if (!vertices.empty()) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vertices.size() * sizeof(Vertex), vertices.data());
        }
        if (indices.size() > gpu_.indexCapacity) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), usage);
            gpu_.indexCapacity = static_cast<uint32_t>(indices.size());
        } else if (!indices.empty()) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indices.size() * sizeof(uint32_t), indices.data());
        }
        gpu_.version = version_;
    }
    // The vertex array is still bound on return, so the caller can draw at once.
    return gpu_.vao;
}

// ---- primitives ----

namespace {

// Builds meshes face by face; triangles are turned to face `outward`.
struct Builder {
    Mesh& m;

    uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
        // White is the neutral value for a colour that gets multiplied, so a fresh primitive shows
        // the plain material colour.
        m.vertices.push_back({p, n, Color::white(), uv});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // `outward` need not be unit length or exact, since only the sign of its dot product counts.
    // For points (0,0,0), (1,0,0), (0,1,0) the cross product is +z; with an outward of -z, b and c
    // are swapped. Callers can therefore list points in either direction.
    void Tri(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
        const Vector3& pa = m.vertices[a].position;
        Vector3 n = Vector3::Cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
        // The test is on the squared cross product, so it drops triangles whose cross product is
        // shorter than 1e-7. Their vertices stay in the mesh.
        if (n.sqrMagnitude() < 1e-14f) return;  // degenerate (poles)
        if (Vector3::Dot(n, outward) < 0.0f) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Flat polygon with its own vertices (convex, points in order around it).
    void FlatPoly(std::initializer_list<Vector3> pts, const Vector3& n, std::initializer_list<Vector2> uvs = {}) {
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        auto uv = uvs.begin();
        // Points beyond the end of `uvs` get a default uv, which lets callers leave the list out.
        for (const Vector3& p : pts) Add(p, n, uv != uvs.end() ? *uv++ : Vector2{});
        // This is a fan around the first point: four points give (0,1,2) and (0,2,3). Writing the
        // test as i + 1 < size avoids an unsigned wrap for an empty list.
        for (uint32_t i = 1; i + 1 < pts.size(); ++i) Tri(base, base + i, base + i + 1, n);
    }
    // Two rings of `count + 1` vertices joined by quads that face the way the vertex normals point.
    void Strip(uint32_t ringA, uint32_t ringB, int count) {
        for (int i = 0; i < count; ++i) {
            // Reading i + 1 is valid at the last step because each ring has one extra vertex that
            // repeats the first position, so the index does not wrap round.
            const uint32_t a0 = ringA + i, a1 = ringA + i + 1, b0 = ringB + i, b1 = ringB + i + 1;
            // The sum of two opposite corner normals is enough to tell inside from outside. Where
            // one ring is a pole, one triangle of each quad has no area and Tri drops it.
            Vector3 mid = (m.vertices[a0].normal + m.vertices[b1].normal);
            Tri(a0, b0, b1, mid);
            Tri(a0, b1, a1, mid);
        }
    }
};

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, std::string name) {
    m->name = std::move(name);
    // This sets the bounds from the finished vertices, so a Make function must call Finish after
    // its last Add.
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> MakeBox() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vector3 n = axes[axis] * sign;
            // On the y axis, up is parallel to the normal and the cross product below would be
            // zero, so forward takes its place.
            Vector3 v = axis == 1 ? Vector3::forward() * sign : Vector3::up();
            // The cross product is taken while v still has unit length; halving v first would make
            // u too short. With this order u x v equals n, so the corners already wind outward.
            Vector3 u = Vector3::Cross(v, n);
            Vector3 c = n * 0.5f;
            u = u * 0.5f;
            v = v * 0.5f;
            b.FlatPoly({c - u - v, c + u - v, c + u + v, c - u + v}, n, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
    }
    return Finish(m, "Box");
}

std::shared_ptr<Mesh> MakeBevelledBox(float bevel) {
    bevel = Mathf::Clamp(bevel, 0.0f, 0.5f);
    // With no bevel the chamfers would have no width, so the plain box is used.
    if (bevel <= 0.0f) return MakeBox();
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // `in` is where the flat part of a face ends: a bevel of 0.1 leaves faces reaching 0.4 from
    // their centre, 0.8 wide. At 0.5 the faces and edge strips shrink to nothing, Tri drops them,
    // and the eight corners form an octahedron.
    const float h = 0.5f, in = 0.5f - bevel;
    auto P = [](int axis, float a, float bb, float c) {
        // Point with coordinate `a` on `axis` and `bb`, `c` on the two following axes.
        Vector3 p;
        p[axis] = a;
        // The axes wrap round: for axis 1, `a` goes to y, `bb` to z and `c` to x.
        p[(axis + 1) % 3] = bb;
        p[(axis + 2) % 3] = c;
        return p;
    };
    // Faces.
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {1.0f, -1.0f}) {
            Vector3 n;
            n[axis] = s;
            b.FlatPoly({P(axis, s * h, -in, -in), P(axis, s * h, in, -in), P(axis, s * h, in, in), P(axis, s * h, -in, in)},
                       n, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
    // Edge chamfers: between the face on `axis` and the face on axis+1, running along axis+2.
    for (int axis = 0; axis < 3; ++axis) {
        // Pairing each axis with the next gives xy, yz and zx once each; four sign choices for
        // each pair make the 12 edges.
        const int a2 = (axis + 1) % 3;
        for (float s1 : {1.0f, -1.0f})
            for (float s2 : {1.0f, -1.0f}) {
                Vector3 n;
                n[axis] = s1;
                n[a2] = s2;
                n = n.normalized();
                b.FlatPoly({P(axis, s1 * h, s2 * in, -in), P(axis, s1 * h, s2 * in, in), P(axis, s1 * in, s2 * h, in),
                            P(axis, s1 * in, s2 * h, -in)},
                           n);
            }
    }
    // Corners.
    for (float sx : {1.0f, -1.0f})
        for (float sy : {1.0f, -1.0f})
            for (float sz : {1.0f, -1.0f}) {
                Vector3 n = Vector3{sx, sy, sz}.normalized();
                // Each corner triangle has one point on each of the three faces that meet there,
                // matching the corners of the faces and chamfers so that no gap is left.
                b.FlatPoly({{sx * h, sy * in, sz * in}, {sx * in, sy * h, sz * in}, {sx * in, sy * in, sz * h}}, n);
            }
    return Finish(m, "BevelledBox");
}

// Smooth surface of revolution around y: profile points (radius, y) with their 2D normals.
struct ProfilePoint {
    float r, y;
    // These need not have unit length, because AddRevolved normalises the turned normal.
    float nr, ny;
    float v;
};

void AddRevolved(Builder& b, const std::vector<ProfilePoint>& prof, int segments) {
    const uint32_t base = static_cast<uint32_t>(b.m.vertices.size());
    // The first column is repeated at the end of each ring so that u can run from 0 to 1 without a
    // seam triangle running backwards. The default sphere has 7 profile points of 13 vertices, 91
    // in total.
    const int ring = segments + 1;
    for (const ProfilePoint& p : prof)
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float c = std::cos(a), s = std::sin(a);
            b.Add({p.r * c, p.y, p.r * s}, Vector3{p.nr * c, p.ny, p.nr * s}.normalized(),
                  {static_cast<float>(i) / static_cast<float>(segments), p.v});
        }
    // Vertices are stored ring after ring, so profile point k starts at base + k * ring. Strip
    // relies on that order.
    for (size_t k = 0; k + 1 < prof.size(); ++k)
        b.Strip(base + static_cast<uint32_t>(k * ring), base + static_cast<uint32_t>((k + 1) * ring), segments);
}

// The cap has its own rim vertices instead of using those of the side, which keeps its normal flat
// and the rim a hard edge. `ny` is 1 or -1 and also decides the winding through Tri.
void AddCap(Builder& b, float y, float radius, int segments, float ny) {
    const Vector3 n{0, ny, 0};
    const uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(b.m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        b.Add({radius * std::cos(a), y, radius * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) b.Tri(centre, first + i, first + i + 1, n);
}

std::shared_ptr<Mesh> MakeSphere(int segments) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // At least two bands are needed: with one, the profile would be just the two poles and no
    // triangle would have an area.
    const int rings = std::max(2, segments / 2);
    std::vector<ProfilePoint> prof;
    for (int k = 0; k <= rings; ++k) {
        const float t = kPi * static_cast<float>(k) / static_cast<float>(rings);  // 0 at the top
        const float r = std::sin(t), y = std::cos(t);
        prof.push_back({0.5f * r, 0.5f * y, r, y, 1.0f - static_cast<float>(k) / rings});
    }
    AddRevolved(b, prof, segments);
    return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> MakeCapsule(int segments) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int half = std::max(1, segments / 4);  // rings per hemisphere
    std::vector<ProfilePoint> prof;
    // The upper half is centred at y = 0.5 and the lower at -0.5. Both loops include their
    // equator, so the strip joining the two forms the straight wall. With 12 segments, each half
    // has 3 bands.
    for (int k = 0; k <= half; ++k) {
        const float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(half);
        prof.push_back({0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t), std::sin(t), std::cos(t), 0});
    }
    for (int k = 0; k <= half; ++k) {
        const float t = 0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / static_cast<float>(half);
        prof.push_back({0.5f * std::sin(t), -0.5f + 0.5f * std::cos(t), std::sin(t), std::cos(t), 0});
    }
    // v follows the height, not the ring number, so the wall gets its fair share of the texture: y
    // = 0.5 gives 0.75 and y = -0.5 gives 0.25.
    for (ProfilePoint& p : prof) p.v = (p.y + 1.0f) * 0.5f;
    AddRevolved(b, prof, segments);
    return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> MakeCylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // The side normals point straight out from the axis and neighbouring sides share them, so the
    // side shades as round while the caps stay flat.
    AddRevolved(b, {{0.5f, 1.0f, 1, 0, 1}, {0.5f, -1.0f, 1, 0, 0}}, segments);
    AddCap(b, 1.0f, 0.5f, segments, 1.0f);
    AddCap(b, -1.0f, 0.5f, segments, -1.0f);
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> MakeCone(int segments) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // Side normal of a cone with radius 0.5 and height 1: (1, 0.5) normalised in (r, y).
    const float nr = 1.0f, ny = 0.5f;
    // The rim goes in before the tips, so base + i still finds rim vertex i while tips are being
    // added behind it.
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        b.Add({0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)}, Vector3{nr * std::cos(a), ny, nr * std::sin(a)}.normalized(),
              {static_cast<float>(i) / segments, 0});
    }
    for (int i = 0; i < segments; ++i) {
        // One tip vertex per side, with the normal of the side's middle, so shading stays smooth.
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        Vector3 n = Vector3{nr * std::cos(a), ny, nr * std::sin(a)}.normalized();
        const uint32_t tip = b.Add({0, 0.5f, 0}, n, {(i + 0.5f) / segments, 1});
        b.Tri(base + i, base + i + 1, tip, n);
    }
    AddCap(b, -0.5f, 0.5f, segments, -1.0f);
    return Finish(m, "Cone");
}

std::shared_ptr<Mesh> MakePlane() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({-5.0f + x, 0.0f, -5.0f + z}, Vector3::up(), {x / static_cast<float>(cells), z / static_cast<float>(cells)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row holds 11 vertices, one more than its cells. For x = 0, z = 1 the corners are
            // 11, 12, 22 and 23. Neighbouring cells can share vertices because the plane has one
            // normal.
            const uint32_t i0 = z * (cells + 1) + x, i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
            b.Tri(i0, i2, i3, Vector3::up());
            b.Tri(i0, i3, i1, Vector3::up());
        }
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // In this order the points wind towards +z, so Tri swaps them to face -z. The uvs belong to
    // the vertices and are not affected.
    b.FlatPoly({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, Vector3::back(),
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    return Finish(m, "Quad");
}

std::shared_ptr<Mesh> MakeWedge() {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const float h = 0.5f;
    // bottom, front (the tall end at +z), slope rising from the -z edge, two sides
    b.FlatPoly({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, Vector3::down(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.FlatPoly({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, Vector3::forward(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The slope runs along (0, 1, 1), so (0, 1, -1) is at right angles to it and points up and
    // out. No face is needed at -z, where the height is zero.
    b.FlatPoly({{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, Vector3{0, 1, -1}.normalized(),
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.FlatPoly({{h, -h, -h}, {h, -h, h}, {h, h, h}}, Vector3::right(), {{0, 0}, {1, 0}, {1, 1}});
    b.FlatPoly({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, Vector3::left(), {{0, 0}, {1, 0}, {1, 1}});
    return Finish(m, "Wedge");
}

std::shared_ptr<Mesh> MakeTorus(float thickness, int segments) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    // `thickness` is the diameter of the tube, and R is set so that the outer edge stays at 0.5. A
    // thickness of 0.25 gives r = 0.125, R = 0.375 and a hole of radius 0.25. At the upper limit
    // of 0.5 the hole just closes.
    const float r = Mathf::Clamp(thickness, 0.02f, 0.5f) * 0.5f, R = 0.5f - r;
    const int tube = std::max(6, segments / 2);
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * i / segments;
        const Vector3 dir{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j <= tube; ++j) {
            const float t = 2.0f * kPi * j / tube;
            Vector3 n = dir * std::cos(t) + Vector3::up() * std::sin(t);
            b.Add(dir * R + n * r, n, {static_cast<float>(i) / segments, static_cast<float>(j) / tube});
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < tube; ++j) {
            // Vertices are stored one tube circle after another, tube + 1 to a circle, so b0 is
            // the same place on the next circle. The indices start from 0, which holds because the
            // mesh was empty.
            const uint32_t a0 = i * (tube + 1) + j, a1 = a0 + 1, b0 = a0 + tube + 1, b1 = b0 + 1;
            Vector3 n = m->vertices[a0].normal + m->vertices[b1].normal;
            b.Tri(a0, b0, b1, n);
            b.Tri(a0, b1, a1, n);
        }
    return Finish(m, "Torus");
}

std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Cache() {
    // A local static is built on first use, so a primitive can also be requested while other
    // globals are still being initialised.
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> c;
    return c;
}

template <class F>
std::shared_ptr<Mesh> Cached(const std::string& key, F make) {
    // The key must hold each parameter that shapes the mesh, in the clamped form that `make` uses.
    // Otherwise a request could get a mesh built for other values.
    auto& c = Cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto m = make();
    c.emplace(key, m);
    return m;
}

// Gives a round primitive of 10 segments or more its far version (two thirds the segments; its
// outline, a polygon of `far` sides round a radius of 0.5, strays up to 0.5 (1 - cos(pi / far))).
template <class F>
std::shared_ptr<Mesh> WithFar(std::shared_ptr<Mesh> m, int segments, F make) {
    // The mesh comes from the cache, so this work is done on the first request only. `make` goes
    // through the public function, so the far mesh is cached and may get a far mesh of its own: 24
    // leads to 16, 10 and then 6, where the chain ends.
    if (segments >= 10 && !m->farMesh) {
        const int far = segments * 2 / 3;
        m->farMesh = make(far);
        // For the default 12 segments, far is 8 and the error is 0.5 * (1 - cos(22.5 degrees)),
        // about 0.038.
        m->farError = 0.5f * (1.0f - std::cos(kPi / static_cast<float>(far)));
    }
    return m;
}

std::string Key(const char* base, float p) {
    char buf[48];
    // %g keeps six significant digits, so values that print alike share one mesh. Whole numbers
    // print without a point, as in "sphere:12".
    std::snprintf(buf, sizeof buf, "%s:%g", base, p);
    return buf;
}

int ClampSegments(int s) { return Mathf::Clamp(s, 3, 128); }

enum class Kind { Box, Bevel, Sphere, Cylinder, Capsule, Cone, Plane, Quad, Wedge, Torus, Unknown };

Kind ParseKind(std::string_view n) {
    static const std::pair<const char*, Kind> names[] = {
        {"box", Kind::Box},          {"cube", Kind::Box},         {"bevelbox", Kind::Bevel},  {"bevelledbox", Kind::Bevel},
        {"beveledbox", Kind::Bevel}, {"sphere", Kind::Sphere},    {"cylinder", Kind::Cylinder}, {"capsule", Kind::Capsule},
        {"cone", Kind::Cone},        {"plane", Kind::Plane},      {"quad", Kind::Quad},       {"wedge", Kind::Wedge},
        {"ramp", Kind::Wedge},       {"torus", Kind::Torus},
    };
    // The comparison is exact, so the name must already be in lower case, as SplitName leaves it.
    for (const auto& [s, k] : names)
        if (n == s) return k;
    return Kind::Unknown;
}

bool SplitName(std::string_view name, std::string& base, float& param, bool& hasParam) {
    base.clear();
    hasParam = false;
    const size_t colon = name.find(':');
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char ch : name.substr(0, colon)) base += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (colon == std::string_view::npos) return true;
    std::string_view num = name.substr(colon + 1);
    auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), param);
    // This is set even if the number turns out bad, so check the return value before using
    // `param`.
    hasParam = true;
    // The number must fill the rest of the name: "sphere:8" passes, while "sphere:8x" and
    // "sphere:" fail.
    return ec == std::errc() && ptr == num.data() + num.size();
}

}  // namespace

float Mesh::QuantizeBevel(float bevel) {
    // Every part of a gun is a bevelled box with its own chamfer, and each distinct chamfer is
    // its own mesh and so its own instanced draw. Snapping to steps of kBevelStep lets parts
    // with nearly equal chamfers share one mesh: a chamfer moves by at most half a step of the
    // part's size (a few tenths of a millimetre on a gun part), which the eye does not see.
    bevel = Mathf::Clamp(bevel, 0.0f, 0.5f);
    // Zero is handled before snapping, because the lower limit of one step below would turn it
    // into a chamfer.
    if (bevel <= 0.0f) return 0.0f;
    // For example, 0.11 / 0.025 = 4.4 rounds to 4 and gives 0.1, while 0.005 rounds to 0 steps and
    // is raised to one, 0.025.
    const float steps = std::round(bevel / kBevelStep);
    return Mathf::Clamp(std::max(steps, 1.0f) * kBevelStep, 0.0f, 0.5f);
}

std::shared_ptr<Mesh> Mesh::Box() {
    return Cached("box", [] { return MakeBox(); });
}
std::shared_ptr<Mesh> Mesh::BevelledBox(float bevel) {
    // Snapping comes before the key is made, so 0.1 and 0.11 find the same entry.
    bevel = QuantizeBevel(bevel);
    if (bevel <= 0.0f) return Box();
    return Cached(Key("bevelbox", bevel), [&] { return MakeBevelledBox(bevel); });
}
std::shared_ptr<Mesh> Mesh::Sphere(int segments) {
    segments = ClampSegments(segments);
    return WithFar(Cached(Key("sphere", segments), [&] { return MakeSphere(segments); }), segments,
                   [](int far) { return Sphere(far); });
}
std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
    segments = ClampSegments(segments);
    return WithFar(Cached(Key("cylinder", segments), [&] { return MakeCylinder(segments); }), segments,
                   [](int far) { return Cylinder(far); });
}
std::shared_ptr<Mesh> Mesh::Capsule(int segments) {
    // Four is the smallest count for which segments / 4 gives a band in each hemisphere.
    segments = std::max(4, ClampSegments(segments));
    return WithFar(Cached(Key("capsule", segments), [&] { return MakeCapsule(segments); }), segments,
                   [](int far) { return Capsule(far); });
}
std::shared_ptr<Mesh> Mesh::Cone(int segments) {
    segments = ClampSegments(segments);
    return WithFar(Cached(Key("cone", segments), [&] { return MakeCone(segments); }), segments,
                   [](int far) { return Cone(far); });
}
std::shared_ptr<Mesh> Mesh::Plane() {
    return Cached("plane", [] { return MakePlane(); });
}
std::shared_ptr<Mesh> Mesh::Quad() {
    return Cached("quad", [] { return MakeQuad(); });
}
std::shared_ptr<Mesh> Mesh::Wedge() {
    return Cached("wedge", [] { return MakeWedge(); });
}
std::shared_ptr<Mesh> Mesh::Torus(float thickness, int segments) {
    thickness = Mathf::Clamp(thickness, 0.02f, 0.5f);
    segments = ClampSegments(segments);
    // The two keys join into one such as "torus:0.25:16". Thickness is clamped above, although
    // MakeTorus clamps too, so that out-of-range values share an entry.
    return Cached(Key("torus", thickness) + Key("", segments), [&] { return MakeTorus(thickness, segments); });
}

bool Mesh::IsPrimitiveName(std::string_view name) {
    std::string base;
    float p = 0;
    bool hasParam = false;
    // Nothing is built or logged here. "box:5" counts as a name, since the number only has to be
    // readable, while "sphere:x" does not.
    return SplitName(name, base, p, hasParam) && ParseKind(base) != Kind::Unknown;
}

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name, std::string* error) {
    std::string base;
    float p = 0;
    bool hasParam = false;
    const bool numberOk = SplitName(name, base, p, hasParam);
    const Kind k = ParseKind(base);
    // An unknown name is reported ahead of a bad number. `error` is written only on failure, so an
    // earlier text in it survives a success.
    if (k == Kind::Unknown || !numberOk) {
        std::string msg = k == Kind::Unknown ? "unknown primitive mesh \"" + std::string(name) + "\""
                                             : "bad parameter in primitive mesh name \"" + std::string(name) + "\"";
        Log::Write("Mesh: " + msg);
        if (error) *error = msg;
        return nullptr;
    }
    // The fraction is cut off, so "sphere:8.9" gives 8 segments; the shape functions then clamp
    // the count. Box, plane, quad and wedge ignore the number.
    const int seg = static_cast<int>(p);
    switch (k) {
        case Kind::Box: return Box();
        case Kind::Bevel: return hasParam ? BevelledBox(p) : BevelledBox(0.1f);
        case Kind::Sphere: return hasParam ? Sphere(seg) : Sphere();
        case Kind::Cylinder: return hasParam ? Cylinder(seg) : Cylinder();
        case Kind::Capsule: return hasParam ? Capsule(seg) : Capsule();
        case Kind::Cone: return hasParam ? Cone(seg) : Cone();
        case Kind::Plane: return Plane();
        case Kind::Quad: return Quad();
        case Kind::Wedge: return Wedge();
        // The number sets the thickness; the segment count stays at its default.
        case Kind::Torus: return hasParam ? Torus(p) : Torus();
        default: return nullptr;
    }
}

// Content names meshes by primitive name ("box", "sphere:8") in asset fields.
static const bool kMeshLoader = [] {
    // The initialiser of this constant runs during static initialisation, which registers the
    // loader without an explicit call. A failed lookup gives a null pointer with `error` filled
    // in.
    Assets::RegisterLoader("Mesh", [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
        return Mesh::Primitive(name, &error);
    });
    return true;
}();

}  // namespace eng
