// Renderer components and the per-world render lists. The drawing itself is in render_gl.cpp.
#include "platform/render.h"

#include "platform/log.h"

namespace eng {

// own_ is not among the reflected fields, so a renderer filled from them shares the material until
// its own material() call clones it.
REFLECT(MeshRenderer, "MeshRenderer") {
    REFLECT_FIELDS(mesh);
    r.field("material", &MeshRenderer::sharedMaterial);
}

REFLECT(SkinnedMeshRenderer, "SkinnedMeshRenderer") {
    r.base<MeshRenderer>();
    REFLECT_FIELDS(blendShapeWeights);
}

// ---- lists ----

void RenderList::AddRenderer(MeshRenderer* r) {
    // listIndex_ doubles as the membership flag, so adding a renderer twice leaves one entry.
    if (r->listIndex_ >= 0) return;
    r->listIndex_ = static_cast<int>(renderers.size());
    renderers.push_back(r);
}

void RenderList::OnSceneUnload() {
    statics.Clear();
    staticFrames_ = 0;
}

void RenderList::PrepareStatics(const World& world) {
    // A changed load count restarts the wait even when the unload callback did not run, so chunks
    // of an earlier scene are not kept for the new one.
    if (staticScene_ != world.sceneLoadCount()) {
        staticScene_ = world.sceneLoadCount();
        staticFrames_ = 0;
        statics.Clear();
    }
    // The counter goes 1, 2, 3 over three calls and Build runs only on the step to 3. After that
    // the first test fails and the counter stays put, so a scene is merged once.
    if (staticFrames_ < 3 && ++staticFrames_ == 3) statics.Build(renderers);
    statics.Validate();
}

void RenderList::RemoveRenderer(MeshRenderer* r) {
    // The merged mesh contains this renderer's geometry, so it would stay visible after being
    // disabled unless its chunk is dissolved first.
    if (r->staticChunk_ >= 0) statics.Dissolve(r);
    const int i = r->listIndex_;
    if (i < 0 || i >= static_cast<int>(renderers.size()) || renderers[static_cast<size_t>(i)] != r) return;
    MeshRenderer* last = renderers.back();
    // The last entry fills the gap: removing B from A, B, C, D gives A, D, C with D's index now 1.
    // When r is itself the last entry, the line above the pop writes its index back, so the reset
    // to -1 must come last.
    renderers[static_cast<size_t>(i)] = last;
    last->listIndex_ = i;
    renderers.pop_back();
    r->listIndex_ = -1;
}

// ---- mesh renderer ----

void MeshRenderer::OnEnable() { world()->Get<RenderList>().AddRenderer(this); }
void MeshRenderer::OnDisable() { world()->Get<RenderList>().RemoveRenderer(this); }

const std::shared_ptr<Material>& MeshRenderer::material() {
    // own_ is compared only for identity. Assigning a different sharedMaterial breaks the match,
    // and the next call clones that one; otherwise the existing copy is returned.
    if (!sharedMaterial || sharedMaterial.get() != own_) {
        sharedMaterial = sharedMaterial ? sharedMaterial->Clone() : Material::Create(Material::Shader::Lit);
        own_ = sharedMaterial.get();
    }
    return sharedMaterial;
}

Bounds MeshRenderer::bounds() const {
    const Matrix4& m = transform()->localToWorldMatrix();
    Bounds out;
    if (!mesh) {
        out.center = transform()->position();
        return out;
    }
    // Transformed box: centre moves with the matrix, extents grow by the absolute rotation-scale.
    const Bounds& b = mesh->bounds();
    out.center = m.MultiplyPoint(b.center);
    for (int row = 0; row < 3; ++row) {
        float e = 0.0f;
        // Absolute values pick, per world axis, the corner that reaches farthest. Turned 90
        // degrees about z, extents (2, 1, 0) become (1, 2, 0).
        for (int col = 0; col < 3; ++col) e += std::fabs(m.m[col][row]) * b.extents[col];
        out.extents[row] = e;
    }
    return out;
}

// ---- skinned mesh renderer ----

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const int n = blendShapeCount();
    if (index < 0 || index >= n) {
        Log::Once("SkinnedMeshRenderer: blend shape index out of range on " + std::string(name()));
        return;
    }
    const float clamped = Mathf::Clamp(weight, 0.0f, 100.0f);
    // A missing entry already reads as 0: setting one to 0 needs no room (a preview resetting
    // its shapes during play allocates nothing).
    if (index >= static_cast<int>(blendShapeWeights.size())) {
        if (clamped == 0.0f) return;
        // Grows to the full shape count rather than index + 1, so setting further shapes of this
        // mesh needs no more room.
        blendShapeWeights.resize(static_cast<size_t>(n), 0.0f);
    }
    blendShapeWeights[static_cast<size_t>(index)] = clamped;
}

void SkinnedMeshRenderer::PrepareAll(World& w) {
    std::vector<SkinnedMeshRenderer*> all;
    w.FindObjectsOfType(all, true);
    for (SkinnedMeshRenderer* r : all) {
        const size_t n = static_cast<size_t>(r->blendShapeCount());
        // Only grows, so weights already set by content are kept.
        if (r->blendShapeWeights.size() < n) r->blendShapeWeights.resize(n, 0.0f);
    }
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(blendShapeWeights.size())) return 0.0f;
    return blendShapeWeights[static_cast<size_t>(index)];
}

const Mesh* SkinnedMeshRenderer::BakeMesh() {
    if (!mesh || mesh->blendShapes.empty()) return mesh.get();
    const size_t n = mesh->blendShapes.size();
    // With every weight at zero the mesh is its own blend (or the one it was made from): drawn as
    // it is, it batches with the other renderers of that mesh.
    bool allZero = true;
    for (size_t i = 0; i < n && i < blendShapeWeights.size() && allZero; ++i) allZero = blendShapeWeights[i] == 0.0f;
    if (allZero) {
        // The unmorphed mesh stands in only when its vertex count and indices match; otherwise it
        // would draw different geometry. Returning here leaves the last bake intact, so going back
        // to its weights needs no new one.
        const Mesh* plain = mesh->unmorphed.get();
        return plain && plain->vertices.size() == mesh->vertices.size() && plain->indices == mesh->indices ? plain
                                                                                                            : mesh.get();
    }
    bool dirty = !baked_ || bakedFrom_ != mesh.get() || bakedVersion_ != mesh->version();
    if (!dirty) {
        for (size_t i = 0; i < n && !dirty; ++i) {
            const float w = i < blendShapeWeights.size() ? blendShapeWeights[i] : 0.0f;
            // Runs only when the bake matches the current mesh and version, so bakedWeights_ has
            // been filled by then.
            dirty = w != bakedWeights_[i];
        }
    }
    if (!dirty) return baked_.get();
    // Name and indices are copied only when the source mesh changed; a change of weights alone
    // redoes just the vertices.
    if (!baked_ || bakedFrom_ != mesh.get() || bakedVersion_ != mesh->version()) {
        if (!baked_) baked_ = std::make_unique<Mesh>();
        baked_->name = mesh->name + " (Baked)";
        baked_->indices = mesh->indices;
        baked_->dynamic = true;
        bakedFrom_ = mesh.get();
        bakedVersion_ = mesh->version();
    }
    // Each bake starts from the source positions, because the deltas are added in place and would
    // otherwise pile up from bake to bake.
    baked_->vertices = mesh->vertices;  // same size every time: no allocation after the first
    bakedWeights_.resize(n);
    for (size_t s = 0; s < n; ++s) {
        const float w = s < blendShapeWeights.size() ? Mathf::Clamp(blendShapeWeights[s], 0.0f, 100.0f) : 0.0f;
        // The raw weight is stored, not the clamped one, because the check above compares raw
        // values. A 150 written straight into the vector would otherwise differ from a stored 100
        // on every call and bake each time.
        bakedWeights_[s] = s < blendShapeWeights.size() ? blendShapeWeights[s] : 0.0f;
        if (w == 0.0f) continue;
        const float k = w / 100.0f;
        const auto& d = mesh->blendShapes[s].deltaPositions;
        const size_t count = std::min(d.size(), baked_->vertices.size());
        // Shapes add up independently: weight 25 with a delta of (0, 2, 0) moves the vertex up by
        // 0.5.
        for (size_t v = 0; v < count; ++v) baked_->vertices[v].position += d[v] * k;
    }
    baked_->MarkChanged();
    return baked_.get();
}

}  // namespace eng
