// Cloth: a hanging sheet of soft-body cloth (over Bullet's soft-body library, kept out of this
// header), pinned along its top edge, that hits push and tear.
//
// - The sheet is a grid of columns x rows points spanning width x height in the object's local
//   x/y plane, hanging down from the object's origin (top edge at y = 0, centred on x); its
//   face is the local -z side. Points of the top row are pinned where they were made.
// - The component draws itself through a MeshRenderer on the same object (added when missing):
//   it owns a dynamic mesh (uv 0..1 across the sheet, so a texture prints on it) and rewrites
//   it after each simulated step. Only intact grid squares are drawn, so cut links show holes.
// - Simulation runs while the component is enabled (OnEnable builds the soft body the first
//   time, in world space at the object's pose); a disabled cloth keeps its last shape and costs
//   nothing. Steps follow the frame's scaled time in Update (at most kMaxStep at a time).
// - A sheet that has hung still for kRestSteps steps in a row (no point faster than
//   kRestSpeed) rests: it keeps its shape and stops stepping until a hit or a re-enable wakes
//   it, so a row of flags waiting for the soldier costs nothing. Points of a torn-off piece
//   that fall three sheet heights below the top edge stop there (out of sight).
// - Tearing: while `tearing` is on, a link stretched beyond its rest length by more than
//   kTearStretch x tearResistanceFactor breaks; a factor of 0 rips the sheet apart under its own
//   weight. Hit(point, impulse, radius) pushes the points near a world point and cuts the links
//   there (a bullet hole), whatever the tearing switch says.
// - Nothing is allocated per step once the cloth exists; the mesh and the link lists keep
//   their capacity.
// The cloth does not collide with other bodies: what passes through it is the game's business.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace eng {

class Mesh;

class Cloth final : public Component {
    COMPONENT(Cloth)
public:
    Cloth();
    ~Cloth() override;

    int columns = 12, rows = 10;    // grid points across and down (at least 2 each)
    float width = 2.6f, height = 2.2f;
    float mass = 0.4f;              // of the whole sheet
    float stiffness = 0.9f;         // linear stiffness of the links, 0..1
    float damping = 0.05f;
    bool tearing = true;
    float tearResistanceFactor = 1.0f;

    static constexpr float kTearStretch = 0.6f;  // stretch beyond rest length that breaks a link at factor 1
    static constexpr float kMaxStep = 1.0f / 30.0f;
    static constexpr float kRestSpeed = 0.01f;  // units per second
    static constexpr int kRestSteps = 30;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // Pushes the points within `radius` of `worldPoint` by `impulse` (shared out among them) and
    // cuts the links whose middle lies within `radius`. Builds the sheet when it has not been yet.
    void Hit(const Vector3& worldPoint, const Vector3& impulse, float radius);
    // The share (0..1) of the sheet's grid squares whose centre lies in the world-space box
    // [min, max] (in x and y; any z) that are torn or have swung out of it: 1 means the way
    // through that box is open.
    float OpenFraction(const Vector3& min, const Vector3& max) const;
    // Links still holding, and grid squares still drawn.
    int linkCount() const;
    int intactSquares() const;
    // Simulated steps so far (a disabled cloth does not step).
    int steps() const { return steps_; }
    bool resting() const { return stillSteps_ >= kRestSteps; }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Mesh> mesh_;
    int steps_ = 0;
    int stillSteps_ = 0;  // steps in a row with every point slower than kRestSpeed

    void Build();
    void Step(float dt);
    void RefreshMesh(bool indices);
};

}  // namespace eng
