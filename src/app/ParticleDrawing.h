// Draws every live particle system of the world through the renderer's instanced quads,
// installed by the app as a world hook of the renderer.
#pragma once

namespace eng {
class World;
struct RenderContext;
}  // namespace eng

namespace Tolvane::App {

void DrawParticles(eng::World& world, eng::RenderContext& ctx);

}  // namespace Tolvane::App
