// The Renderer: batching, culling, the sky, blended passes, the vignette and the hooks.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace eng {

namespace {

// Vertex attributes 0..3 come from the mesh (mesh.cpp); 4..7 are the instance's model matrix
// columns and 8 its colour.
constexpr GLuint kInstanceAttrib = 4;

const char* kMainVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorldPos;
out mediump vec3 vNormal;
out mediump vec4 vColor;
out mediump vec2 vUv;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals under a rotation-and-scale matrix: divide by the squared axis scales.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
    vWorldPos = world.xyz;
    vColor = aColor * iColor;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * world;
}
)";

const char* kMainFs = R"(#version 300 es
precision mediump float;
in highp vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform int uMode;            // 0 lit, 1 unlit, 2 additive
uniform vec3 uLightDir;       // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform highp vec3 uCameraPos;
uniform vec4 uFogColor;       // a = 1 when fog is on
uniform highp vec2 uFogRange; // start, 1 / (end - start)
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, uLightDir), 0.0);
        // Soft ambient, a little brighter on surfaces facing up.
        vec3 light = uAmbient * (0.85 + 0.25 * n.y) + uLightColor * ndl;
        rgb *= light;
        if (uSmoothness > 0.0) {
            vec3 v = normalize(uCameraPos - vWorldPos);
            vec3 h = normalize(uLightDir + v);
            float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uSmoothness)) * uSmoothness * 0.6;
            rgb += uLightColor * highlight * step(0.0001, ndl);
        }
        // Soft shoulder above 0.8 so brightly lit colours keep their hue instead of clipping.
        vec3 over = max(rgb - 0.8, 0.0);
        rgb = min(rgb, 0.8) + 0.2 * (1.0 - exp(-over * 5.0));
    }
    rgb += uEmission;
    if (uFogColor.a > 0.0) {
        float f = clamp((length(vWorldPos - uCameraPos) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
        rgb = uMode == 2 ? rgb * (1.0 - f) : mix(rgb, uFogColor.rgb, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// Full-screen triangle at the far plane; the view direction is interpolated per pixel.
const char* kSkyVs = R"(#version 300 es
precision highp float;
uniform vec3 uRight;    // camera right * tan(half fov) * aspect
uniform vec3 uUp;       // camera up * tan(half fov)
uniform vec3 uForward;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vDir = uForward + uRight * p.x + uUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 300 es
precision mediump float;
in highp vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;    // towards the sun
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float y = d.y;
    // Exponential falloff away from the horizon: a soft band without a hard line at y = 0.
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, 1.0 - exp(-y * 3.5)) : mix(uHorizon, uBottom, 1.0 - exp(y * 5.0));
    if (uSunSize > 0.0) {
        float a = dot(d, uSunDir);
        float edge = cos(uSunSize);
        c = mix(c, uSunColor, smoothstep(edge - 0.002, edge + 0.0005, a));
        c += uSunColor * 0.25 * pow(max(a, 0.0), 64.0);
    }
    fragColor = vec4(c, 1.0);
}
)";

const char* kVignetteVs = R"(#version 300 es
precision highp float;
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Multiplies the image: 1 in the middle, the vignette colour towards the edges.
const char* kVignetteFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec3 uColor;
uniform float uIntensity;
uniform float uSmoothness;
uniform float uAspect;
out vec4 fragColor;
void main() {
    vec2 d = abs(vUv - 0.5) * uIntensity * 3.0;
    d.x *= mix(1.0, uAspect, 0.5);
    float f = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), uSmoothness * 5.0 + 0.01);
    fragColor = vec4(mix(uColor, vec3(1.0), f), 1.0);
}
)";

struct InstanceData {
    float model[16];
    float color[4];
};
static_assert(sizeof(InstanceData) == 80);

GLuint CompileStage(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + std::string(buf, n);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Material state that decides whether two renderers can share one instanced draw; the colour
// is not part of it (it travels per instance).
bool SameState(const Material& a, const Material& b) {
    return a.shader == b.shader && a.mainTexture == b.mainTexture && a.doubleSided == b.doubleSided &&
           a.smoothness == b.smoothness && a.emission == b.emission && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset && a.queue() == b.queue();
}

// Strict order on (mesh, state) for sorting.
int CompareState(const Material& a, const Material& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int c = cmp(a.queue(), b.queue())) return c;
    if (int c = cmp(a.shader, b.shader)) return c;
    if (int c = cmp(a.mainTexture.get(), b.mainTexture.get())) return c;
    if (int c = cmp(a.doubleSided, b.doubleSided)) return c;
    if (int c = cmp(a.smoothness, b.smoothness)) return c;
    const float ea[6] = {a.emission.r, a.emission.g, a.emission.b, a.mainTextureScale.x, a.mainTextureScale.y,
                         a.mainTextureOffset.x};
    const float eb[6] = {b.emission.r, b.emission.g, b.emission.b, b.mainTextureScale.x, b.mainTextureScale.y,
                         b.mainTextureOffset.x};
    for (int i = 0; i < 6; ++i)
        if (int c = cmp(ea[i], eb[i])) return c;
    if (int c = cmp(a.mainTextureOffset.y, b.mainTextureOffset.y)) return c;
    return cmp(a.emission.a, b.emission.a);
}

struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    const Matrix4* model;
    float depth;
};

struct Batch {
    const Mesh* mesh;
    const Material* material;
    int first;  // index into the instance buffer
    int count;
    float depth;  // nearest (opaque) or farthest (blended) member
};

void WriteInstance(InstanceData& d, const Matrix4& m, const Color& c) {
    std::memcpy(d.model, m.data(), sizeof d.model);
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
}

Renderer* g_renderer = nullptr;

}  // namespace

struct Renderer::Impl {
    uint32_t generation = 0;  // context generation the GL objects below belong to
    bool broken = false;      // shaders failed to build in this context
    GLuint mainProg = 0, skyProg = 0, vignetteProg = 0;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0, streamVbo = 0;
    size_t instanceCapacity = 0, streamCapacity = 0;  // in instances
    // Multisampled target for anti-aliasing.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaW = 0, msaaH = 0, msaaSamples = 0;

    struct {
        GLint viewProj, uvTransform, tex, mode, lightDir, lightColor, ambient, emission, smoothness, cameraPos,
            fogColor, fogRange;
    } u{};
    struct {
        GLint right, up, forward, top, horizon, bottom, sunDir, sunColor, sunSize;
    } sky{};
    struct {
        GLint color, intensity, smoothness, aspect;
    } vig{};

    std::function<void(World&, int, int)> overlay;
    std::vector<std::pair<int, WorldHook>> worldHooks;
    int nextHookId = 1;

    RenderContext ctx;
    RenderStats stats;
    bool inFrame = false;
    bool warnedOutside = false;
    bool warnedNoCamera = false;

    std::vector<DrawItem> opaque, blended;
    std::vector<Batch> batches;
    std::vector<InstanceData> instances;
    std::vector<InstanceData> stream;
    std::vector<Matrix4> quadMatrices;
    std::vector<Color> quadColors;

    Impl() {
        opaque.reserve(1024);
        blended.reserve(256);
        batches.reserve(256);
        instances.reserve(2048);
        stream.reserve(1024);
    }
    bool EnsureGl();
    void DestroyGl();
    void EnsureMsaa(int w, int h, int samples);
    void Collect(World& world, const Vector3& camPos, const Vector3& camFwd, const float planes[6][4]);
    void BuildBatches(std::vector<DrawItem>& items, bool blendedPass, int& firstBatch, int& batchCount);
    void SetFrameUniforms(World& world);
    void ApplyMaterial(const Material& m);
    void BindInstances(GLuint vbo, size_t firstInstance);
    void DrawSky(const Camera& cam);
    void DrawVignette(const PostProcessVolume& v, int w, int h);
};

uint32_t Renderer::CompileProgram(const char* vs, const char* fs, std::string* error) {
    GLuint v = CompileStage(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(p, sizeof buf, &n, buf);
        if (error) *error = "link: " + std::string(buf, n);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool Renderer::Impl::EnsureGl() {
    const uint32_t gen = GlContext::generation();
    if (generation == gen) return !broken;
    // A new context: whatever we held belonged to the old one and died with it.
    {
        auto keepOverlay = std::move(overlay);
        auto keepHooks = std::move(worldHooks);
        const int keepId = nextHookId;
        *this = Impl();
        overlay = std::move(keepOverlay);
        worldHooks = std::move(keepHooks);
        nextHookId = keepId;
    }
    generation = gen;
    std::string err;
    mainProg = CompileProgram(kMainVs, kMainFs, &err);
    if (mainProg) skyProg = CompileProgram(kSkyVs, kSkyFs, &err);
    if (skyProg) vignetteProg = CompileProgram(kVignetteVs, kVignetteFs, &err);
    if (!vignetteProg) {
        Log::Write("Renderer: shaders do not build: " + err);
        broken = true;
        return false;
    }
    auto U = [&](const char* n) { return glGetUniformLocation(mainProg, n); };
    u = {U("uViewProj"), U("uUvTransform"), U("uTex"),       U("uMode"),      U("uLightDir"), U("uLightColor"),
         U("uAmbient"),  U("uEmission"),    U("uSmoothness"), U("uCameraPos"), U("uFogColor"), U("uFogRange")};
    auto S = [&](const char* n) { return glGetUniformLocation(skyProg, n); };
    sky = {S("uRight"), S("uUp"), S("uForward"), S("uTop"), S("uHorizon"), S("uBottom"), S("uSunDir"), S("uSunColor"),
           S("uSunSize")};
    auto V = [&](const char* n) { return glGetUniformLocation(vignetteProg, n); };
    vig = {V("uColor"), V("uIntensity"), V("uSmoothness"), V("uAspect")};
    glUseProgram(mainProg);
    glUniform1i(u.tex, 0);
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &streamVbo);
    return true;
}

void Renderer::Impl::DestroyGl() {
    if (generation == 0 || generation != GlContext::generation() || !GlContext::current()) return;
    for (GLuint p : {mainProg, skyProg, vignetteProg})
        if (p) glDeleteProgram(p);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (GLuint b : {instanceVbo, streamVbo})
        if (b) glDeleteBuffers(1, &b);
    if (msaaFbo) {
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
    }
}

void Renderer::Impl::EnsureMsaa(int w, int h, int samples) {
    if (msaaFbo && msaaW == w && msaaH == h && msaaSamples == samples) return;
    if (msaaFbo) {
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = 0;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    msaaW = w;
    msaaH = h;
    msaaSamples = samples;
    if (samples <= 1) return;
    glGenFramebuffers(1, &msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Write("Renderer: multisampled framebuffer unavailable; drawing without anti-aliasing");
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = 0;
    }
}

void Renderer::Impl::Collect(World& world, const Vector3& camPos, const Vector3& camFwd, const float planes[6][4]) {
    opaque.clear();
    blended.clear();
    for (MeshRenderer* r : world.Get<RenderList>().renderers) {
        const Material* mat = r->sharedMaterial.get();
        if (!mat || mat->shader == Material::Shader::Sky || r->destroyed() || r->gameObject()->destroyed()) continue;
        const Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const Vector3 c = m.MultiplyPoint(mesh->bounds().center);
        float s2 = 0.0f;
        for (int col = 0; col < 3; ++col)
            s2 = std::max(s2, m.m[col][0] * m.m[col][0] + m.m[col][1] * m.m[col][1] + m.m[col][2] * m.m[col][2]);
        const float radius = mesh->boundingRadius() * std::sqrt(s2);
        bool inside = true;
        for (int p = 0; p < 6 && inside; ++p)
            inside = planes[p][0] * c.x + planes[p][1] * c.y + planes[p][2] * c.z + planes[p][3] >= -radius;
        if (!inside) {
            ++stats.culled;
            continue;
        }
        ++stats.visible;
        const float depth = Vector3::Dot(c - camPos, camFwd);
        (mat->blended() ? blended : opaque).push_back({mesh, mat, &m, depth});
    }
}

void Renderer::Impl::BuildBatches(std::vector<DrawItem>& items, bool blendedPass, int& firstBatch, int& batchCount) {
    firstBatch = static_cast<int>(batches.size());
    if (!blendedPass) {
        // Group by mesh and state, nearest first inside a group; then groups front to back.
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (int c = CompareState(*a.material, *b.material)) return c < 0;
            return a.depth < b.depth;
        });
    } else {
        // Back to front; neighbours with the same mesh and state still share a draw.
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.material->queue() != b.material->queue()) return a.material->queue() < b.material->queue();
            return a.depth > b.depth;
        });
    }
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].mesh == items[i].mesh && SameState(*items[j].material, *items[i].material))
            ++j;
        Batch b{items[i].mesh, items[i].material, static_cast<int>(instances.size()), static_cast<int>(j - i),
                items[i].depth};
        for (size_t k = i; k < j; ++k) {
            instances.emplace_back();
            WriteInstance(instances.back(), *items[k].model, items[k].material->color);
        }
        batches.push_back(b);
        i = j;
    }
    batchCount = static_cast<int>(batches.size()) - firstBatch;
    if (!blendedPass)
        std::sort(batches.begin() + firstBatch, batches.end(),
                  [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
}

void Renderer::Impl::SetFrameUniforms(World& world) {
    glUseProgram(mainProg);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, ctx.viewProj.data());
    glUniform3f(u.cameraPos, ctx.cameraPosition.x, ctx.cameraPosition.y, ctx.cameraPosition.z);
    const Color amb = RenderSettings::ambientLight;
    glUniform3f(u.ambient, amb.r, amb.g, amb.b);
    if (const Light* l = Light::MainIn(world)) {
        const Vector3 d = (-l->direction()).normalized();
        glUniform3f(u.lightDir, d.x, d.y, d.z);
        glUniform3f(u.lightColor, l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity);
    } else {
        glUniform3f(u.lightDir, 0, 1, 0);
        glUniform3f(u.lightColor, 0, 0, 0);
    }
    const Color fog = RenderSettings::EffectiveFogColor();
    glUniform4f(u.fogColor, fog.r, fog.g, fog.b, RenderSettings::fog ? 1.0f : 0.0f);
    const float span = std::max(RenderSettings::fogEndDistance - RenderSettings::fogStartDistance, 1e-3f);
    glUniform2f(u.fogRange, RenderSettings::fogStartDistance, 1.0f / span);
}

void Renderer::Impl::ApplyMaterial(const Material& m) {
    using S = Material::Shader;
    const bool blend = m.blended();
    const int mode = m.shader == S::Unlit ? 1 : (m.shader == S::Additive ? 2 : 0);
    glUniform1i(u.mode, mode);
    glUniform3f(u.emission, m.emission.r, m.emission.g, m.emission.b);
    glUniform1f(u.smoothness, mode == 0 ? m.smoothness : 0.0f);
    glUniform4f(u.uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, (m.mainTexture ? m.mainTexture : Texture::White())->Upload());
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (blend) {
        glEnable(GL_BLEND);
        if (m.shader == S::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void Renderer::Impl::BindInstances(GLuint vbo, size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(InstanceData);
    const size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(kInstanceAttrib + i);
        glVertexAttribPointer(kInstanceAttrib + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
        glVertexAttribDivisor(kInstanceAttrib + i, 1);
    }
    glEnableVertexAttribArray(kInstanceAttrib + 4);
    glVertexAttribPointer(kInstanceAttrib + 4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribDivisor(kInstanceAttrib + 4, 1);
}

void Renderer::Impl::DrawSky(const Camera& cam) {
    const Material* m = RenderSettings::skybox.get();
    if (!m || cam.clearFlags != Camera::ClearFlags::Skybox) return;
    glUseProgram(skyProg);
    const float tanY = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    const float tanX = tanY * (ctx.height > 0 ? static_cast<float>(ctx.width) / ctx.height : 1.0f);
    const Vector3 r = ctx.cameraRight * tanX, up = ctx.cameraUp * tanY, f = ctx.cameraForward;
    glUniform3f(sky.right, r.x, r.y, r.z);
    glUniform3f(sky.up, up.x, up.y, up.z);
    glUniform3f(sky.forward, f.x, f.y, f.z);
    const bool gradient = m->shader == Material::Shader::Sky;
    const Color top = gradient ? m->skyTop : m->color, hor = gradient ? m->skyHorizon : m->color,
                bot = gradient ? m->skyBottom : m->color;
    glUniform3f(sky.top, top.r, top.g, top.b);
    glUniform3f(sky.horizon, hor.r, hor.g, hor.b);
    glUniform3f(sky.bottom, bot.r, bot.g, bot.b);
    const Vector3 sun = (-m->sunDirection).normalized();
    glUniform3f(sky.sunDir, sun.x, sun.y, sun.z);
    glUniform3f(sky.sunColor, 1.0f, 0.97f, 0.85f);
    glUniform1f(sky.sunSize, gradient ? m->sunSize : 0.0f);
    // Drawn after the opaque pass at the far plane: only pixels nothing covered get shaded.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::DrawVignette(const PostProcessVolume& v, int w, int h) {
    glUseProgram(vignetteProg);
    glUniform3f(vig.color, v.vignetteColor.r, v.vignetteColor.g, v.vignetteColor.b);
    glUniform1f(vig.intensity, Mathf::Clamp01(v.vignetteIntensity));
    glUniform1f(vig.smoothness, Mathf::Clamp(v.vignetteSmoothness, 0.01f, 1.0f));
    glUniform1f(vig.aspect, h > 0 ? static_cast<float>(w) / h : 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);  // image * vignette
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    g_renderer = this;
}

Renderer::~Renderer() {
    impl_->DestroyGl();
    if (g_renderer == this) g_renderer = nullptr;
}

Renderer* Renderer::current() { return g_renderer; }

void Renderer::SetOverlayHook(std::function<void(World&, int, int)> hook) { impl_->overlay = std::move(hook); }

int Renderer::AddWorldHook(WorldHook hook) {
    const int id = impl_->nextHookId++;
    impl_->worldHooks.emplace_back(id, std::move(hook));
    return id;
}

void Renderer::RemoveWorldHook(int id) {
    auto& h = impl_->worldHooks;
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& p) { return p.first == id; }), h.end());
}

const RenderContext& Renderer::frame() const { return impl_->ctx; }
const RenderStats& Renderer::stats() const { return impl_->stats; }

const RenderStats& LastRenderStats() {
    static const RenderStats none;
    return g_renderer ? g_renderer->stats() : none;
}

void Renderer::CountDraw(long long triangles) {
    if (!g_renderer) return;
    RenderStats& s = g_renderer->impl_->stats;
    ++s.drawCalls;
    s.triangles += triangles;
}

void Renderer::Render(World& world, int fbWidth, int fbHeight) {
    Impl& I = *impl_;
    GlContext* gl = GlContext::current();
    if (!gl || fbWidth <= 0 || fbHeight <= 0 || !I.EnsureGl()) return;
    I.stats = {.frames = I.stats.frames + 1};
    const GLuint target = gl->defaultFramebuffer();
    const QualityLevel& q = QualitySettings::current();
    I.EnsureMsaa(fbWidth, fbHeight, q.antiAliasing);
    const GLuint drawFbo = I.msaaFbo ? I.msaaFbo : target;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    Camera* cam = Camera::MainIn(world);
    RenderContext& ctx = I.ctx;
    ctx.world = &world;
    ctx.renderer = this;
    ctx.camera = cam;
    ctx.width = fbWidth;
    ctx.height = fbHeight;

    Color clear = cam ? cam->backgroundColor : Color::black();
    if (cam && cam->clearFlags == Camera::ClearFlags::Skybox && RenderSettings::skybox)
        clear = RenderSettings::skybox->shader == Material::Shader::Sky ? RenderSettings::skybox->skyHorizon
                                                                         : RenderSettings::skybox->color;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The passes of one camera's view: the main camera's into the whole target, a viewport
    // camera's into its rectangle (no sky, no world hooks).
    auto drawView = [&](Camera* cam, float aspect, bool viewport) {
        ctx.camera = cam;
        const Transform* ct = cam->transform();
        const Quaternion rot = ct->rotation();
        ctx.view = cam->worldToCameraMatrix();
        ctx.projection = cam->ProjectionMatrix(aspect);
        ctx.viewProj = ctx.projection * ctx.view;
        ctx.cameraPosition = ct->position();
        ctx.cameraRight = rot * Vector3::right();
        ctx.cameraUp = rot * Vector3::up();
        ctx.cameraForward = rot * Vector3::forward();

        // Frustum planes from the view-projection rows (inside when dot(plane, p) >= 0).
        float planes[6][4];
        const auto& M = ctx.viewProj.m;
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* p = planes[i * 2 + s];
                const float sign = s == 0 ? 1.0f : -1.0f;
                float len = 0.0f;
                for (int c = 0; c < 4; ++c) p[c] = M[c][3] + sign * M[c][i];
                len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0.0f)
                    for (int c = 0; c < 4; ++c) p[c] /= len;
            }
        I.Collect(world, ctx.cameraPosition, ctx.cameraForward, planes);

        I.batches.clear();
        I.instances.clear();
        int opFirst = 0, opCount = 0, blFirst = 0, blCount = 0;
        I.BuildBatches(I.opaque, false, opFirst, opCount);
        I.BuildBatches(I.blended, true, blFirst, blCount);

        // One upload for every renderer of the frame.
        glBindBuffer(GL_ARRAY_BUFFER, I.instanceVbo);
        const size_t bytes = I.instances.size() * sizeof(InstanceData);
        if (I.instances.size() > I.instanceCapacity)
            I.instanceCapacity = std::max(I.instances.size(), I.instanceCapacity * 2);
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, I.instanceCapacity * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, I.instances.data());

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // triangles wind clockwise as seen from their front (see mesh.h)
        I.SetFrameUniforms(world);
        auto drawBatches = [&](int first, int count) {
            for (int b = first; b < first + count; ++b) {
                const Batch& bt = I.batches[static_cast<size_t>(b)];
                I.ApplyMaterial(*bt.material);
                bt.mesh->Bind();
                I.BindInstances(I.instanceVbo, static_cast<size_t>(bt.first));
                glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(bt.mesh->indices.size()), GL_UNSIGNED_INT,
                                        nullptr, bt.count);
                ++I.stats.drawCalls;
                I.stats.triangles += static_cast<long long>(bt.mesh->indices.size() / 3) * bt.count;
                ++I.stats.batches;
            }
        };
        drawBatches(opFirst, opCount);

        if (!viewport) {
            I.DrawSky(*cam);

            I.inFrame = true;
            for (auto& [id, hook] : I.worldHooks) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LESS);
                glFrontFace(GL_CW);
                hook(world, ctx);
            }
            I.inFrame = false;
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glFrontFace(GL_CW);
        I.SetFrameUniforms(world);
        drawBatches(blFirst, blCount);
    };

    if (cam) {
        I.warnedNoCamera = false;
        drawView(cam, static_cast<float>(fbWidth) / static_cast<float>(fbHeight), false);
        if (q.postProcessing && cam->GetComponent<PostProcessLayer>() &&
            cam->GetComponent<PostProcessLayer>()->isActiveAndEnabled())
            if (const PostProcessVolume* v = PostProcessVolume::ActiveIn(world)) I.DrawVignette(*v, fbWidth, fbHeight);
    } else if (!I.warnedNoCamera) {
        I.warnedNoCamera = true;
        Log::Write("Renderer: no camera to render with");
    }

    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, fbWidth, fbHeight);
    if (I.overlay) I.overlay(world, fbWidth, fbHeight);

    // UI viewport cameras draw over the UI, each into its rectangle's screen area.
    const RenderContext mainView = ctx;
    for (Camera* vc : world.Get<RenderList>().cameras) {
        if (!vc->isActiveAndEnabled() || !vc->targetRect) continue;
        RectTransform* rt = vc->targetRect.get();
        if (!rt->isActiveAndEnabled() || !rt->gameObject()->activeInHierarchy() || !rt->canvas()) continue;
        Vector3 c[4];
        rt->GetWorldCorners(c);
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(c[0].x, c[2].x))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(c[0].y, c[2].y))));
        const int x1 = std::min(fbWidth, static_cast<int>(std::ceil(std::max(c[0].x, c[2].x))));
        const int y1 = std::min(fbHeight, static_cast<int>(std::ceil(std::max(c[0].y, c[2].y))));
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        glViewport(x0, y0, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        drawView(vc, static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0), true);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, fbWidth, fbHeight);
    }
    ctx = mainView;

    if (I.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, fbWidth, fbHeight, 0, 0, fbWidth, fbHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshInstanced(const Mesh& mesh, const Material& material, const Matrix4* matrices,
                                 const Color* colors, int n) {
    Impl& I = *impl_;
    if (!I.inFrame) {
        if (!I.warnedOutside) Log::Write("Renderer: DrawMeshInstanced works only inside a world hook");
        I.warnedOutside = true;
        return;
    }
    if (n <= 0 || mesh.indices.empty()) return;
    I.stream.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        WriteInstance(I.stream[static_cast<size_t>(i)], matrices[i],
                      colors ? colors[i] * material.color : material.color);
    glBindBuffer(GL_ARRAY_BUFFER, I.streamVbo);
    if (I.stream.size() > I.streamCapacity) I.streamCapacity = std::max(I.stream.size(), I.streamCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, I.streamCapacity * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, I.stream.size() * sizeof(InstanceData), I.stream.data());
    I.SetFrameUniforms(*I.ctx.world);
    I.ApplyMaterial(material);
    mesh.Bind();
    I.BindInstances(I.streamVbo, 0);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, n);
    ++I.stats.drawCalls;
    I.stats.triangles += static_cast<long long>(mesh.indices.size() / 3) * n;
}

void Renderer::DrawInstancedQuads(const ParticleInstance* p, int n, const Material& material) {
    Impl& I = *impl_;
    if (n <= 0) return;
    I.quadMatrices.resize(static_cast<size_t>(n));
    I.quadColors.resize(static_cast<size_t>(n));
    const Vector3 r = I.ctx.cameraRight, u = I.ctx.cameraUp, f = I.ctx.cameraForward;
    for (int i = 0; i < n; ++i) {
        const float a = p[i].rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a), k = p[i].size;
        const Vector3 x = (r * c + u * s) * k, y = (u * c - r * s) * k, z = f * k;
        Matrix4& m = I.quadMatrices[static_cast<size_t>(i)];
        m.m[0][0] = x.x, m.m[0][1] = x.y, m.m[0][2] = x.z, m.m[0][3] = 0;
        m.m[1][0] = y.x, m.m[1][1] = y.y, m.m[1][2] = y.z, m.m[1][3] = 0;
        m.m[2][0] = z.x, m.m[2][1] = z.y, m.m[2][2] = z.z, m.m[2][3] = 0;
        m.m[3][0] = p[i].position.x, m.m[3][1] = p[i].position.y, m.m[3][2] = p[i].position.z, m.m[3][3] = 1;
        I.quadColors[static_cast<size_t>(i)] = p[i].color;
    }
    DrawMeshInstanced(*Mesh::Quad(), material, I.quadMatrices.data(), I.quadColors.data(), n);
}

}  // namespace eng
