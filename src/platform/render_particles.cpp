// Drawing particle systems: a world hook that turns every live particle into an instance.
#include <cmath>
#include <map>

#include "platform/particles.h"
#include "platform/render.h"

namespace eng {

// The static is built on the first call and shared by every later caller, so a change made through
// the returned pointer shows up in everything that uses it.
std::shared_ptr<Material> Renderer::DefaultParticleMaterial() {
    static std::shared_ptr<Material> m = [] {
        // A soft white disc; unlit and alpha-blended (queue 3000), tinted by the particle colour.
        const int n = 64;
        std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples at pixel centres mapped to -1..1: x = 0 gives -0.984 and x = 63 gives
                // 0.984, which keeps the disc symmetric.
                const float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Opaque out to 0.6 of the radius, then fading to zero at the rim. At d = 0.8, a
                // is 0.5 and the squared value stored below is 63.
                const float a = Mathf::Clamp01((1.0f - d) * 2.5f);
                uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                // Colour stays white even where alpha is zero, so filtering across the rim mixes
                // in no dark fringe.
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

// The hook works in two passes: it gathers the particles of all systems into groups, then issues
// one instanced draw per group.
int Renderer::AddParticleHook() {
    // Systems that share a material (and mesh) are drawn together: one draw per group. Groups
    // are slots reused from frame to frame, so their lists keep their storage.
    struct Group {
        const Material* material = nullptr;
        const Mesh* mesh = nullptr;  // null: camera-facing quads
        // A group fills either quads or the matrices and colors pair, as mesh decides; entry i of
        // both lists in the pair belongs to the same particle.
        std::vector<ParticleInstance> quads;
        std::vector<Matrix4> matrices;
        std::vector<Color> colors;
    };
    struct Scratch {
        std::vector<Group> groups;
        // Groups from this index on are leftovers of earlier frames; their pointers may be stale
        // and must not be read.
        size_t used = 0;
        std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
        // The returned reference holds only until the next Find, which may grow the vector and
        // move the groups.
        Group& Find(const Material* mat, const Mesh* mesh) {
            for (size_t i = 0; i < used; ++i)
                if (groups[i].material == mat && groups[i].mesh == mesh) return groups[i];
            if (used == groups.size()) groups.emplace_back();
            Group& g = groups[used++];
            g.material = mat;
            g.mesh = mesh;
            g.quads.clear();
            g.matrices.clear();
            g.colors.clear();
            return g;
        }
    };
    // Shared ownership keeps the scratch alive for as long as the hook, and copies of the lambda
    // use the same one.
    auto scratch = std::make_shared<Scratch>();
    scratch->groups.reserve(32);
    return AddWorldHook([scratch](World& world, RenderContext& ctx) {
        Scratch& s = *scratch;
        s.used = 0;
        const std::shared_ptr<Material>& fallback = DefaultParticleMaterial();
        Particles::ForEachSystem(world, [&](const ParticleSystem& ps) {
            if (ps.particleCount() == 0) return;
            const Material* mat = ps.material ? ps.material.get() : fallback.get();
            const bool quad = ps.billboard && (ps.mesh.empty() || ps.mesh == "quad" || ps.mesh == "Quad");
            if (quad) {
                Group& g = s.Find(mat, nullptr);
                ps.ForEachParticle([&](const Vector3& pos, float size, const Color& c, float rot) {
                    g.quads.push_back({pos, size, c, rot});
                });
                return;
            }
            auto it = s.meshes.find(ps.mesh);
            // A null result is cached too, so an unknown name is looked up only once.
            if (it == s.meshes.end()) it = s.meshes.emplace(ps.mesh, Mesh::Primitive(ps.mesh)).first;
            if (!it->second) return;  // unknown mesh name: logged once by the lookup above
            Group& g = s.Find(mat, it->second.get());
            ps.ForEachParticle([&](const Vector3& pos, float size, const Color& c, float rot) {
                g.matrices.push_back(Matrix4::TRS(pos, Quaternion::Euler(0, 0, rot), {size, size, size}));
                g.colors.push_back(c);
            });
        });
        // Draws go out in order of first use: systems with materials A, B, A give one draw for
        // both A systems, then B.
        for (size_t i = 0; i < s.used; ++i) {
            const Group& g = s.groups[i];
            if (!g.mesh)
                ctx.renderer->DrawInstancedQuads(g.quads.data(), static_cast<int>(g.quads.size()), *g.material);
            else
                ctx.renderer->DrawMeshInstanced(*g.mesh, *g.material, g.matrices.data(), g.colors.data(),
                                                static_cast<int>(g.matrices.size()));
        }
    });
}

}  // namespace eng
