// Static scenery merged at level load: the renderers that nothing moves are joined, per
// material state and per square of the ground, into one world-space mesh each, so the renderer
// draws a few big meshes instead of thousands of small ones.
//
// A renderer joins when it is a plain MeshRenderer (not skinned) with an opaque material and a
// static mesh, and its object and every ancestor hold nothing but transforms, mesh renderers and
// colliders without a rigidbody: no script, animator, camera or body that could move it. Its
// pose, vertex colours and material colour are baked into the merged vertices (the instance
// colour of a merged draw is white), so the merged mesh draws what the members drew.
//
// Nothing is assumed: every frame each member is checked (its transform's change stamp, its mesh
// and the mesh's version, its material and that material's colour and state), and a member that was switched off or
// destroyed reports itself through RenderList::RemoveRenderer. A chunk with such a member is
// dissolved: its members are drawn one by one again from that frame on, so a change is never
// missed; the chunk is not rebuilt until the next scene.
#pragma once

#include <memory>
#include <vector>

#include "platform/material.h"
#include "platform/mesh.h"

namespace eng {

class MeshRenderer;
class World;

class StaticBatch {
public:
    // The side of the ground squares (world units, across and along the track) members are grouped by.
    static constexpr float kCellX = 160.0f, kCellZ = 96.0f;
    // The largest outline stray (world units) a member's far mesh may have to be used.
    static constexpr float kFarError = 0.06f;

    struct Member {
        MeshRenderer* renderer;
        const Material* material;
        const Mesh* mesh;
        uint32_t stamp;         // the transform's change stamp when merged
        uint32_t meshVersion;
        Color color;
        Color emission;
    };
    struct Chunk {
        std::shared_ptr<Mesh> mesh;          // world-space vertices, colours baked in
        std::shared_ptr<Material> material;  // the members' shared state (its colour is ignored)
        // The same members with the far versions of their round meshes (Mesh::farMesh) where
        // those stray by at most kFarError; null when no member has one. farError is the
        // largest stray taken (world units): the renderer draws farMesh where that is under
        // half a pixel at the chunk's nearest point.
        std::shared_ptr<Mesh> farMesh;
        float farError = 0.0f;
        Vector3 center;                      // bounding sphere of the merged vertices
        float radius = 0.0f;
        Bounds bounds;                       // and their box
        bool live = false;                   // false once dissolved
        int members = 0;
        std::vector<Member> list;
    };

    // Merges the candidates of `renderers` (see above); chunks of a single member are left out.
    // Replaces whatever was built before.
    void Build(const std::vector<MeshRenderer*>& renderers);
    // Checks every live chunk's members and dissolves the chunks of which one changed.
    void Validate();
    // A member was switched off or is being destroyed: its chunk dissolves.
    void Dissolve(MeshRenderer* member);
    // Lets every member go (scene unload) and drops the chunks.
    void Clear();

    const std::vector<Chunk>& chunks() const { return chunks_; }
    int mergedRenderers() const { return merged_; }

    // True when `r` may be merged (the rule above).
    static bool Candidate(const MeshRenderer& r);

private:
    void DissolveChunk(Chunk& c);
    std::vector<Chunk> chunks_;
    int merged_ = 0;
};

}  // namespace eng
