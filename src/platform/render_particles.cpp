// Drawing particle systems: a world hook that turns every live particle into an instance.
#include <cmath>
#include <map>

#include "platform/particles.h"
#include "platform/render.h"

namespace eng {

std::shared_ptr<Material> Renderer::DefaultParticleMaterial() {
    static std::shared_ptr<Material> m = [] {
        // A soft white disc; unlit and alpha-blended (queue 3000), tinted by the particle colour.
        const int n = 64;
        std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = Mathf::Clamp01((1.0f - d) * 2.5f);
                uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * a * 255.0f);
            }
        auto mat = Material::Create(Material::Shader::Unlit);
        mat->name = "Default-Particle";
        mat->renderQueue = 3000;
        mat->mainTexture = Texture::FromPixels(n, n, px.data());
        mat->mainTexture->name = "soft-disc";
        mat->mainTexture->wrap = Texture::Wrap::Clamp;
        return mat;
    }();
    return m;
}

int Renderer::AddParticleHook() {
    struct Scratch {
        std::vector<ParticleInstance> quads;
        std::vector<Matrix4> matrices;
        std::vector<Color> colors;
        std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    };
    auto scratch = std::make_shared<Scratch>();
    scratch->quads.reserve(1024);
    scratch->matrices.reserve(256);
    scratch->colors.reserve(256);
    return AddWorldHook([scratch](World& world, RenderContext& ctx) {
        Scratch& s = *scratch;
        const std::shared_ptr<Material>& fallback = DefaultParticleMaterial();
        Particles::ForEachSystem(world, [&](const ParticleSystem& ps) {
            if (ps.particleCount() == 0) return;
            const Material& mat = ps.material ? *ps.material : *fallback;
            const bool quad = ps.billboard && (ps.mesh.empty() || ps.mesh == "quad" || ps.mesh == "Quad");
            if (quad) {
                s.quads.clear();
                ps.ForEachParticle([&](const Vector3& pos, float size, const Color& c, float rot) {
                    s.quads.push_back({pos, size, c, rot});
                });
                ctx.renderer->DrawInstancedQuads(s.quads.data(), static_cast<int>(s.quads.size()), mat);
                return;
            }
            auto it = s.meshes.find(ps.mesh);
            if (it == s.meshes.end()) it = s.meshes.emplace(ps.mesh, Mesh::Primitive(ps.mesh)).first;
            if (!it->second) return;  // unknown mesh name: logged once by the lookup above
            s.matrices.clear();
            s.colors.clear();
            ps.ForEachParticle([&](const Vector3& pos, float size, const Color& c, float rot) {
                s.matrices.push_back(Matrix4::TRS(pos, Quaternion::Euler(0, 0, rot), {size, size, size}));
                s.colors.push_back(c);
            });
            ctx.renderer->DrawMeshInstanced(*it->second, mat, s.matrices.data(), s.colors.data(),
                                            static_cast<int>(s.matrices.size()));
        });
    });
}

}  // namespace eng
