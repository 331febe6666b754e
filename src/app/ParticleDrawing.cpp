/*
 * Turns the world's live particles into instanced quads, one batch and one draw call per particle
 * system. Each system's particles are gathered into a shared vector, then drawn with that system's
 * material, or with a plain white transparent one when it has none.
 */
#include "app/ParticleDrawing.h"

#include <vector>

#include "platform/material.h"
#include "platform/particles.h"
#include "platform/render.h"

using namespace eng;

namespace Tolvane::App {

void DrawParticles(World& world, RenderContext& ctx) {
    // The vector keeps its capacity between systems and frames, so it only grows when a system has
    // more particles than any before it.
    static std::vector<ParticleInstance> batch;  // reused every frame
    static std::shared_ptr<Material> fallback = Material::Create(Material::Shader::Transparent, Color::white());
    if (!ctx.renderer) return;
    Particles::ForEachSystem(world, [&](const ParticleSystem& ps) {
        batch.clear();
        ps.ForEachParticle([&](const Vector3& pos, float size, const Color& color, float rotation) {
            batch.push_back({pos, size, color, rotation});
        });
        // Leaves the lambda only: an empty system costs no draw call and the walk goes on with the
        // next.
        if (batch.empty()) return;
        const Material& mat = ps.material ? *ps.material : *fallback;
        ctx.renderer->DrawInstancedQuads(batch.data(), static_cast<int>(batch.size()), mat);
    });
}

}  // namespace Tolvane::App
