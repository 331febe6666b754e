// Drawing the world: renderer components and the Renderer that turns a World into a frame.
//
// MeshRenderer: draws `mesh` with `sharedMaterial` at its transform. `material()` gives the
// renderer its own copy of the material on first use (later changes touch only this renderer),
// like phone engines' renderer.material; `sharedMaterial` is the shared one. Reflected fields
// (what content sets and Instantiate copies): "mesh", "material" (the shared material).
//
// SkinnedMeshRenderer: a MeshRenderer whose mesh has blend shapes (an IBlendShapeTarget, so
// animation clips drive its weights). Weights are 0..100; when a weight changes the blended
// vertices are recomputed on the CPU (at the next draw or BakeMesh) into the renderer's own copy
// of the mesh. Bones are not needed: animation moves child objects. GetComponent<MeshRenderer>()
// finds skinned renderers too.
//
// Renderer (one per process, created by the app after the GL context): Render() runs in frame
// phase 8 and draws the main camera's view, in this order:
//   1. opaque renderers, batched by mesh and material state (one instanced draw per batch, the
//      material colour and emission travel per instance), batches front to back, culled by
//      bounding sphere; the static scenery merged into a few meshes (RenderList::statics) draws
//      as one batch per merged mesh;
//      props the main camera is about to fly through are left out (near_camera.h);
//   2. the sky (gradient pass where nothing was drawn) or the camera's solid colour;
//   3. world hooks (particles), with the scene's depth buffer;
//   4. blended renderers (Transparent, Additive, or any material with renderQueue >= 2500) back
//      to front, without depth writes;
//   5. the vignette, when the camera, a volume and the quality level allow it;
//   6. the overlay hook (screen and world-space UI);
//   7. the multisample resolve when the quality level asks for anti-aliasing.
// The frame ends with the context's default framebuffer bound and holding the image (read it
// with Screenshot::Save before GlContext::SwapBuffers).
//
// Renderer components register with their world's RenderList while enabled on an active
// object; the renderer walks that list, so a frame costs nothing per object that is switched
// off. Renderers whose object or component is waiting for Destroy are not drawn. Steady-state
// frames allocate nothing (every list is reused).
//
// GPU objects are made lazily in the current GlContext and re-made when a new context replaces
// it (GlContext::generation()); without a context nothing is uploaded or drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/static_batch.h"

namespace eng {

class MeshRenderer;

// The per-world lists of things the renderer looks at (filled by the components themselves).
class RenderList : public WorldSystem {
public:
    explicit RenderList(World&) {}
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<PostProcessVolume*> volumes;
    uint32_t cameraVersion = 0;  // bumped when a camera is added or removed
    // The static scenery of the scene, merged on its third rendered frame (static_batch.h);
    // merged renderers are in `renderers` too, and skipped while their chunk is live.
    StaticBatch statics;

    void AddRenderer(MeshRenderer* r);     // O(1)
    void RemoveRenderer(MeshRenderer* r);  // O(1); the order of `renderers` is not kept; dissolves its chunk
    // Called by the renderer once a frame before drawing: merges the static scenery when a scene
    // has been drawn for two frames (so whatever its scripts place at start is in place), then
    // checks the merged members.
    void PrepareStatics(const World& world);
    void OnSceneUnload() override;

    template <class T>
    static void Add(std::vector<T*>& list, T* c) {
        for (T* x : list)
            if (x == c) return;
        list.push_back(c);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* c) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == c) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

private:
    int staticScene_ = -1;  // scene load count the statics belong to
    int staticFrames_ = 0;  // frames prepared since that scene loaded (counts to 3)
};

class MeshRenderer : public Component {
    COMPONENT(MeshRenderer)

public:
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> sharedMaterial;

    // This renderer's own material: copies sharedMaterial the first time (a white Lit material
    // when there is none) and uses the copy from then on.
    const std::shared_ptr<Material>& material();
    // True when material() made the current sharedMaterial for this renderer.
    bool hasOwnMaterial() const { return sharedMaterial && sharedMaterial.get() == own_; }

    // World-space axis-aligned bounds of the mesh (empty bounds at the position without a mesh).
    Bounds bounds() const;

    // The mesh the renderer draws this frame (the blended copy for skinned renderers).
    virtual const Mesh* drawMesh() { return mesh.get(); }

    void OnEnable() override;
    void OnDisable() override;

    // True while this renderer is drawn as part of a merged static mesh.
    bool merged() const { return staticChunk_ >= 0; }

private:
    friend class RenderList;
    friend class StaticBatch;
    const Material* own_ = nullptr;
    int listIndex_ = -1;
    int staticChunk_ = -1;  // index of its chunk in the world's StaticBatch, -1 when drawn alone
};

class SkinnedMeshRenderer : public MeshRenderer, public IBlendShapeTarget {
    COMPONENT(SkinnedMeshRenderer)

public:
    // One weight per blend shape of the mesh, 0..100 (missing entries read as 0).
    std::vector<float> blendShapeWeights;

    int blendShapeCount() const { return mesh ? mesh->blendShapeCount() : 0; }
    int GetBlendShapeIndex(std::string_view name) const override { return mesh ? mesh->GetBlendShapeIndex(name) : -1; }
    // Out-of-range indices are ignored (logged once); weights are clamped to 0..100.
    void SetBlendShapeWeight(int index, float weight) override;
    float GetBlendShapeWeight(int index) const override;

    // The mesh with the current weights applied (recomputed only after a weight or mesh change);
    // the mesh itself (or Mesh::unmorphed) while every weight is zero.
    const Mesh* BakeMesh();
    // Makes room for one weight per blend shape of every skinned renderer of `w`, on inactive
    // objects too (once a level has started), so morphing a gun during play allocates nothing.
    static void PrepareAll(World& w);
    const Mesh* drawMesh() override { return BakeMesh(); }

private:
    std::unique_ptr<Mesh> baked_;
    const Mesh* bakedFrom_ = nullptr;
    uint32_t bakedVersion_ = 0;
    std::vector<float> bakedWeights_;
};

// What world hooks get: the frame's camera and matrices.
struct RenderContext {
    World* world = nullptr;
    class Renderer* renderer = nullptr;
    const Camera* camera = nullptr;
    Matrix4 view, projection, viewProj;
    Vector3 cameraPosition;
    Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    int width = 0, height = 0;
};

// One camera-facing quad for DrawInstancedQuads.
struct ParticleInstance {
    Vector3 position;
    float size = 1.0f;        // world units (edge length)
    Color color;              // multiplies the material colour
    float rotation = 0.0f;    // degrees around the view axis
};

// Counters of the last rendered frame (reset when a frame starts). Draw calls and triangles
// cover every pass: renderers, sky, hooks (particles), the vignette, the UI overlay and the UI
// viewport cameras.
struct RenderStats {
    int visible = 0;        // renderers drawn
    int culled = 0;         // renderers outside the view
    int nearHidden = 0;     // props the main camera is about to fly through, not drawn (near_camera.h)
    int batches = 0;        // instanced draws of renderers
    int drawCalls = 0;      // every draw call of the frame
    long long triangles = 0;  // triangles submitted by those draws (instances counted each)
    long frames = 0;        // frames rendered by this renderer so far (not reset)
    bool covered = false;   // an opaque overlay hid the scene, which was not drawn
};

// The counters of the last frame the live renderer drew (all zero without a renderer).
const RenderStats& LastRenderStats();

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The live renderer (the last one constructed), or null.
    static Renderer* current();

    // Draws `world` as seen by its main camera into the current context's default framebuffer
    // (fbWidth x fbHeight pixels). Needs a current GlContext; does nothing without one.
    void Render(World& world, int fbWidth, int fbHeight);

    // Called after the 3D passes with the target bound, the viewport covering it, depth test and
    // face culling off, depth writes off, blending (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) on, and the
    // scene's depth buffer intact (world-space UI may enable GL_DEPTH_TEST). Do not bind another
    // framebuffer without restoring the one bound on entry. frame() holds the camera matrices.
    void SetOverlayHook(std::function<void(World&, int width, int height)> hook);
    // Called before the main camera's passes, with frame() set up for it: true when the overlay
    // is going to cover the whole target with opaque pixels, and the scene's passes (opaque,
    // sky, world hooks, blended, post effects) are left out of the frame. UI viewport cameras
    // still draw, over the overlay.
    void SetCoverHook(std::function<bool(World&, int width, int height)> hook);

    // Called after the opaque pass and the sky, before blended renderers: draw with
    // DrawMeshInstanced / DrawInstancedQuads. Returns an id for RemoveWorldHook.
    using WorldHook = std::function<void(World&, RenderContext&)>;
    int AddWorldHook(WorldHook hook);
    void RemoveWorldHook(int id);
    // Adds the world hook that draws every ParticleSystem (particles.h) of the world: camera-facing
    // quads, or the system's mesh when it is not a billboard; the system's material, or a soft
    // round unlit alpha-blended one. Systems with the same material (and mesh) share one draw.
    // Returns the hook id.
    int AddParticleHook();
    // The material particle systems without one are drawn with.
    static std::shared_ptr<Material> DefaultParticleMaterial();

    // Inside hooks: draws `n` copies of `mesh` with `material`; colors (may be null) multiply the
    // material colour per instance. Blending, depth writes and culling follow the material.
    void DrawMeshInstanced(const Mesh& mesh, const Material& material, const Matrix4* matrices, const Color* colors,
                           int n);
    // Inside hooks: camera-facing quads (the Quad mesh) centred on each instance.
    void DrawInstancedQuads(const ParticleInstance* particles, int n, const Material& material);

    // The camera and matrices of the frame being drawn (or the last one drawn).
    const RenderContext& frame() const;
    const RenderStats& stats() const;
    // For engine code with its own GL drawing (the UI): adds one draw call of `triangles`
    // triangles to the frame's counters of the live renderer.
    static void CountDraw(long long triangles);

    // For engine code with its own GL drawing (the UI): compiles and links a program from
    // "#version 300 es" sources; 0 with `error` on failure. Attribute locations are bound with
    // layout qualifiers in the sources.
    static uint32_t CompileProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
