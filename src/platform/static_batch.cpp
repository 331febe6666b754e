/*
 * Merges mesh renderers that are not expected to move into shared world-space meshes, one chunk
 * for each combination of ground cell and material state. Build filters the renderers, groups
 * them, bakes transforms and material colours into the vertices, and records what each member
 * looked like at that moment. Validate later compares those records with the members and breaks up
 * a chunk at the first difference. Each member's staticChunk_ holds its index in chunks_, or -1
 * outside a chunk, so dissolved chunks keep their slot until Clear. Chunks hold raw renderer
 * pointers, so a member has to be dissolved before it is deleted.
 */
#include "platform/static_batch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/physics.h"
#include "platform/render.h"

namespace eng {

namespace {

// The material state two members must share to be drawn as one mesh (the colour is baked).
bool SameMergeState(const Material& a, const Material& b) {
    return a.shader == b.shader && a.mainTexture == b.mainTexture && a.doubleSided == b.doubleSided &&
           a.smoothness == b.smoothness && a.emission == b.emission && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset && a.queue() == b.queue();
}

// Only what cannot move an object by itself: its transform, renderers and colliders, as long as
// no rigidbody carries them.
bool InertObject(const GameObject& go) {
    // Works as an allow list: a component of any other type, scripts and rigidbodies included,
    // makes the object unfit. Skinned renderers also pass the cast to MeshRenderer, hence the
    // explicit exclusion.
    for (const auto& c : go.components()) {
        const Component* p = c.get();
        if (dynamic_cast<const Transform*>(p) || dynamic_cast<const Collider*>(p)) continue;
        if (dynamic_cast<const MeshRenderer*>(p) && !dynamic_cast<const SkinnedMeshRenderer*>(p)) continue;
        return false;
    }
    return true;
}

// Appends `src` drawn with `m` and colour `color` to `out`, in world space.
void Append(Mesh& out, const Mesh& src, const Matrix4& m, const Color& color) {
    // Normals as the lit shader turns them: divided by the squared axis scales, then through the
    // matrix (the inverse transpose of a rotation and scale).
    float s2[3];
    // The floor keeps an axis scaled to zero from dividing by zero. For a scale of (2, 1, 1),
    // normal x is divided by 4 and then doubled by the matrix, giving x/2 as the inverse transpose
    // would.
    for (int col = 0; col < 3; ++col)
        s2[col] = std::max(m.m[col][0] * m.m[col][0] + m.m[col][1] * m.m[col][1] + m.m[col][2] * m.m[col][2], 1e-8f);
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (const Vertex& v : src.vertices) {
        Vertex w = v;
        w.position = m.MultiplyPoint(v.position);
        w.normal = m.MultiplyVector({v.normal.x / s2[0], v.normal.y / s2[1], v.normal.z / s2[2]}).normalized();
        w.color = v.color * color;
        out.vertices.push_back(w);
    }
    // Source indices count from zero, so they shift by the vertices already in `out`: with 4
    // there, index 0 becomes 4.
    for (uint32_t i : src.indices) out.indices.push_back(base + i);
}

}  // namespace

bool StaticBatch::Candidate(const MeshRenderer& r) {
    if (dynamic_cast<const SkinnedMeshRenderer*>(&r)) return false;
    const Material* mat = r.sharedMaterial.get();
    const Mesh* mesh = r.mesh.get();
    if (!mat || !mesh || mesh->dynamic || mesh->indices.empty() || !mesh->blendShapes.empty()) return false;
    if (mat->blended() || mat->shader == Material::Shader::Sky) return false;
    if (!r.isActiveAndEnabled() || r.destroyed() || r.gameObject()->destroyed()) return false;
    // The whole parent chain has to be inert, because a script or rigidbody on any ancestor could
    // move this renderer too.
    for (const Transform* t = r.transform(); t; t = t->parent())
        if (!InertObject(*t->gameObject())) return false;
    return true;
}

void StaticBatch::Build(const std::vector<MeshRenderer*>& renderers) {
    Clear();
    // Members grouped by ground square and state, in the order of the renderer list.
    struct Group {
        int cx, cz;
        const Material* state;
        std::shared_ptr<Material> keep;
        std::vector<MeshRenderer*> members;
    };
    std::vector<Group> groups;
    std::map<std::tuple<int, int, size_t>, size_t> index;  // (cx, cz, first state seen) -> group
    std::vector<const Material*> states;                   // distinct merge states
    for (MeshRenderer* r : renderers) {
        if (!Candidate(*r)) continue;
        const Bounds b = r->bounds();
        const int cx = static_cast<int>(std::floor(b.center.x / kCellX));
        // floor rather than a plain cast, which rounds toward zero: centres at -0.5 and 0.5 cells
        // give -1 and 0, where a cast would put both in cell 0.
        const int cz = static_cast<int>(std::floor(b.center.z / kCellZ));
        const Material* mat = r->sharedMaterial.get();
        size_t s = 0;
        while (s < states.size() && !SameMergeState(*states[s], *mat)) ++s;
        // When nothing matched, s already equals the index the new state is about to get, so it is
        // a valid key below.
        if (s == states.size()) states.push_back(mat);
        auto [it, added] = index.try_emplace({cx, cz, s}, groups.size());
        if (added) groups.push_back({cx, cz, mat, r->sharedMaterial, {}});
        groups[it->second].members.push_back(r);
    }

    for (Group& g : groups) {
        // A lone member gains nothing from merging and stays outside any chunk.
        if (g.members.size() < 2) continue;
        Chunk c;
        c.material = g.keep;
        c.mesh = std::make_shared<Mesh>();
        c.mesh->name = "Static batch";
        size_t nv = 0, ni = 0, farV = 0, farI = 0;
        bool anyFar = false;
        // The far mesh a member is drawn with in the chunk's far version (its own when none fits).
        auto farOf = [&](MeshRenderer* r, float& stray) -> const Mesh* {
            const Mesh& src = *r->mesh;
            if (!src.farMesh) return &src;
            const Matrix4& m = r->transform()->localToWorldMatrix();
            float s2 = 0.0f;
            for (int col = 0; col < 3; ++col)
                s2 = std::max(s2, m.m[col][0] * m.m[col][0] + m.m[col][1] * m.m[col][1] + m.m[col][2] * m.m[col][2]);
            // farError is scaled to world units by the largest axis scale, so it is never
            // understated. With farError 0.1 and scale (1, 3, 1), s2 is 9 and stray is 0.3.
            stray = src.farError * std::sqrt(s2);
            return stray <= kFarError ? src.farMesh.get() : &src;
        };
        for (MeshRenderer* r : g.members) {
            nv += r->mesh->vertices.size();
            ni += r->mesh->indices.size();
            float stray = 0.0f;
            const Mesh* far = farOf(r, stray);
            farV += far->vertices.size();
            farI += far->indices.size();
            if (far != r->mesh.get()) {
                anyFar = true;
                // The chunk reports the worst error among the members that really use their far
                // mesh; those keeping their full mesh add none.
                c.farError = std::max(c.farError, stray);
            }
        }
        c.mesh->vertices.reserve(nv);
        c.mesh->indices.reserve(ni);
        if (anyFar) {
            c.farMesh = std::make_shared<Mesh>();
            c.farMesh->name = "Static batch (far)";
            c.farMesh->vertices.reserve(farV);
            c.farMesh->indices.reserve(farI);
        }
        for (MeshRenderer* r : g.members) {
            const Material& mat = *r->sharedMaterial;
            Append(*c.mesh, *r->mesh, r->transform()->localToWorldMatrix(), mat.color);
            if (anyFar) {
                float stray = 0.0f;
                Append(*c.farMesh, *farOf(r, stray), r->transform()->localToWorldMatrix(), mat.color);
            }
            // The snapshot Validate compares against. Colour is stored by value because it is
            // baked into the vertices, so editing the material in place would otherwise go unseen.
            c.list.push_back({r, &mat, r->mesh.get(), r->transform()->changeStamp(), r->mesh->version(), mat.color,
                              mat.emission});
            // The index this chunk will have once it is pushed at the end of the loop body.
            r->staticChunk_ = static_cast<int>(chunks_.size());
        }
        if (c.farMesh) c.farMesh->MarkChanged();
        c.mesh->MarkChanged();
        c.center = c.mesh->bounds().center;
        c.radius = c.mesh->boundingRadius();
        c.bounds = c.mesh->bounds();
        c.members = static_cast<int>(c.list.size());
        c.live = true;
        merged_ += c.members;
        chunks_.push_back(std::move(c));
    }
}

void StaticBatch::Validate() {
    for (Chunk& c : chunks_) {
        if (!c.live) continue;
        const Material& state = *c.material;
        for (const Member& m : c.list) {
            const MeshRenderer* r = m.renderer;
            const Material* mat = r->sharedMaterial.get();
            // The order matters: the pointer comparisons come first, so a material or mesh that
            // was cleared or swapped ends the test before either is dereferenced.
            if (mat != m.material || r->mesh.get() != m.mesh || m.mesh->version() != m.meshVersion ||
                r->transform()->changeStamp() != m.stamp ||
                !(mat->color == m.color) || !(mat->emission == m.emission) || !SameMergeState(*mat, state)) {
                DissolveChunk(c);
                // DissolveChunk has emptied the list being iterated, so the loop must stop here.
                break;
            }
        }
    }
}

// Does nothing to the chunks for a renderer outside them (-1). Otherwise the whole chunk goes,
// since one member's vertices are not taken out of the merged mesh separately, and the other
// members return to -1 as well.
void StaticBatch::Dissolve(MeshRenderer* member) {
    const int i = member->staticChunk_;
    if (i >= 0 && i < static_cast<int>(chunks_.size())) DissolveChunk(chunks_[static_cast<size_t>(i)]);
    member->staticChunk_ = -1;
}

void StaticBatch::DissolveChunk(Chunk& c) {
    if (!c.live) return;
    // The entry stays in chunks_ as a dead slot; erasing it would shift the indices held by
    // members of later chunks.
    c.live = false;
    for (const Member& m : c.list) m.renderer->staticChunk_ = -1;
    merged_ -= c.members;
    c.list.clear();
    c.mesh.reset();
    c.farMesh.reset();
}

void StaticBatch::Clear() {
    // Dissolving before clearing resets staticChunk_ in the members, which would otherwise point
    // into the next set of chunks.
    for (Chunk& c : chunks_) DissolveChunk(c);
    chunks_.clear();
    merged_ = 0;
}

}  // namespace eng
