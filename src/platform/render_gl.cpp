// The Renderer: batching, culling, the sky, blended passes, the vignette and the hooks.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/animator.h"
#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/near_camera.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace eng {

namespace {

// Vertex attributes 0..3 come from the mesh (mesh.cpp); 4..7 are the instance's model matrix
// columns, 8 its colour and 9 its emission (so materials that differ only in colour or emission
// share a draw).
constexpr GLuint kInstanceAttrib = 4;

// The main program, compiled in variants (see MainVariant): MODE 0 lit, 1 unlit, 2 additive;
// TEXTURED samples the material's texture; SPECULAR adds the highlight of smooth lit materials.
// Lighting is per vertex (ambient with a lift on faces looking up, plus the sun), for the front
// of the face and, with TWO_SIDED (lit materials drawn without culling), for its back too, the
// fragment picking one; the fog factor is interpolated from the
// vertices' depth along the view axis (linear in position, so exact across a triangle). The
// fragment part is a few multiply-adds: no pow, exp or log per pixel. The colour shoulder above
// 0.8 runs per vertex unless a texture or a highlight changes the colour per pixel.
const char* kMainPrelude = R"(#version 300 es
)";

const char* kMainVs = R"(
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
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
uniform vec3 uLightDir;       // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uCameraFwd;
uniform vec2 uFogRange;       // start, 1 / (end - start)
out mediump vec4 vFront;
#if MODE == 0 && TWO_SIDED
out mediump vec4 vBack;
#endif
#if TEXTURED
out mediump vec2 vUv;
#endif
#if SPECULAR
out mediump vec3 vNormal;
out mediump vec3 vHalf;
#endif
out float vFog;
#if TEXTURED || (MODE == 0 && SPECULAR)
flat out mediump vec3 vEmission;
#endif
// Soft shoulder above 0.8 so brightly lit colours keep their hue instead of clipping
// (0.2 * (1 - exp(-5 x)) for the part x above 0.8, as a rational function).
vec3 Shoulder(vec3 c) {
    vec3 o = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 - 0.2 / (1.0 + o * 5.0 * (1.0 + o * 2.5 * (1.0 + o * 1.6667)));
}
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 base = aColor * iColor;
#if MODE == 0
    // Normals under a rotation-and-scale matrix: divide by the squared axis scales.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    float ndl = dot(n, uLightDir);
    vec3 lift = uAmbient * (0.25 * n.y);
    vFront = vec4(base.rgb * (uAmbient * 0.85 + lift + uLightColor * max(ndl, 0.0)), base.a);
#if TWO_SIDED
    vBack = vec4(base.rgb * (uAmbient * 0.85 - lift + uLightColor * max(-ndl, 0.0)), base.a);
#endif
#if !TEXTURED && !SPECULAR
    vFront.rgb = Shoulder(vFront.rgb) + iEmission.rgb;
#if TWO_SIDED
    vBack.rgb = Shoulder(vBack.rgb) + iEmission.rgb;
#endif
#endif
#if SPECULAR
    vNormal = n;
    vHalf = uLightDir + normalize(uCameraPos - world.xyz);
#endif
#else
    vFront = base;
#if !TEXTURED
    vFront.rgb += iEmission.rgb;
#endif
#endif
#if TEXTURED || (MODE == 0 && SPECULAR)
    vEmission = iEmission.rgb;
#endif
#if TEXTURED
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
    vFog = (dot(world.xyz - uCameraPos, uCameraFwd) - uFogRange.x) * uFogRange.y;
    gl_Position = uViewProj * world;
}
)";

// Repeats Shoulder because the two stages are compiled separately; a change to the curve has to be
// made in both or textured and plain materials stop matching. Fog fades additive colours to black,
// since adding the fog colour would brighten what lies behind, while the other modes mix towards
// it. The step() factor drops the highlight on pixels facing away from the light.
const char* kMainFs = R"(
precision mediump float;
in vec4 vFront;
#if MODE == 0 && TWO_SIDED
in vec4 vBack;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#if SPECULAR
in vec3 vNormal;
in vec3 vHalf;
uniform highp vec3 uLightDir;
uniform highp vec3 uLightColor;
uniform vec2 uSpecular;       // exponent / 8, strength
#endif
in highp float vFog;
#if TEXTURED || (MODE == 0 && SPECULAR)
flat in vec3 vEmission;
#endif
uniform vec4 uFogColor;       // a = 1 when fog is on
out vec4 fragColor;
vec3 Shoulder(vec3 c) {
    vec3 o = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 - 0.2 / (1.0 + o * 5.0 * (1.0 + o * 2.5 * (1.0 + o * 1.6667)));
}
void main() {
#if MODE == 0 && TWO_SIDED
    vec4 c = gl_FrontFacing ? vFront : vBack;
#else
    vec4 c = vFront;
#endif
#if TEXTURED
    c *= texture(uTex, vUv);
#endif
    vec3 rgb = c.rgb;
#if MODE == 0 && (TEXTURED || SPECULAR)
#if SPECULAR
    vec3 n = normalize(vNormal);
#if TWO_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    // Blinn highlight; pow(x, e) as (1 - (1 - x) e / 8)^8, three squarings.
    float t = max(1.0 - (1.0 - max(dot(n, normalize(vHalf)), 0.0)) * uSpecular.x, 0.0);
    t *= t;
    t *= t;
    t *= t;
    rgb += uLightColor * (t * uSpecular.y * step(0.0001, dot(n, uLightDir)));
#endif
    rgb = Shoulder(rgb) + vEmission;
#elif MODE != 0 && TEXTURED
    rgb += vEmission;
#endif
    float f = clamp(vFog, 0.0, 1.0) * uFogColor.a;
#if MODE == 2
    rgb *= 1.0 - f;
#else
    rgb = mix(rgb, uFogColor.rgb, f);
#endif
    fragColor = vec4(rgb, c.a);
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

// The blend towards the top colour rises quickly: at y = 0.2, k = 0.7 and e is about 0.50, so the
// sky is already half way from the horizon colour. Below the horizon the factor 5 makes the band
// narrower than above it. The sun disc and its glow are both skipped when uSunEdge is above 1.
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in highp vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;    // towards the sun
uniform vec3 uSunColor;
uniform float uSunEdge;  // cos of the sun's angular radius; above 1 without a sun
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float y = d.y;
    // Exponential falloff away from the horizon: a soft band without a hard line at y = 0
    // (exp(-k) as the reciprocal of its first terms: no transcendental per pixel).
    float k = y >= 0.0 ? y * 3.5 : -y * 5.0;
    float e = 1.0 / (1.0 + k * (1.0 + k * (0.5 + k * (0.16667 + k * 0.041667))));
    vec3 c = mix(uHorizon, y >= 0.0 ? uTop : uBottom, 1.0 - e);
    if (uSunEdge <= 1.0) {
        float a = dot(d, uSunDir);
        c = mix(c, uSunColor, smoothstep(uSunEdge - 0.002, uSunEdge + 0.0005, a));
        float g = max(a, 0.0);  // g^64 by six squarings
        g *= g;
        g *= g;
        g *= g;
        g *= g;
        g *= g;
        g *= g;
        c += uSunColor * 0.25 * g;
    }
    fragColor = vec4(c, 1.0);
}
)";

// The vignette multiplies the image: 1 in the middle, the vignette colour towards the edges. It
// is drawn as a grid whose vertices carry the factor (computed on the CPU when the settings
// change); cells where the factor is 1 at every corner are left out, so the middle of the
// screen costs nothing.
const char* kVignetteVs = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPoint;  // clip-space x, y; the factor
out mediump float vF;
void main() {
    vF = aPoint.z;
    gl_Position = vec4(aPoint.xy, 0.0, 1.0);
}
)";

// Its output is used as a multiplier by the blend mode in DrawVignette: vF = 1 gives white and
// leaves the image as it is, vF = 0 multiplies it by uColor.
const char* kVignetteFs = R"(#version 300 es
precision mediump float;
in float vF;
uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uColor, vec3(1.0), vF), 1.0); }
)";

// 13 x 21 vertices and at most 240 cells of six indices each. A finer grid follows the curve more
// closely, as the factor is interpolated linearly inside a cell.
constexpr int kVignetteCols = 12, kVignetteRows = 20;

// The vignette factor at screen position uv (0..1).
float VignetteFactor(float u, float v, float intensity, float smoothness, float aspect) {
    // Falls off with the squared distance from the centre. With intensity 0.4 and aspect 1, a
    // corner has dx = dy = 0.5 * 0.4 * 3 = 0.6, so base = 1 - 0.72 = 0.28. Intensity 0 gives 1
    // everywhere.
    float dx = std::fabs(u - 0.5f) * intensity * 3.0f, dy = std::fabs(v - 0.5f) * intensity * 3.0f;
    // Takes half of the aspect's departure from 1 into account: aspect 2 stretches dx by 1.5,
    // aspect 0.5 shrinks it to 0.75.
    dx *= 1.0f + (aspect - 1.0f) * 0.5f;
    const float base = Mathf::Clamp01(1.0f - (dx * dx + dy * dy));
    // The 0.01 keeps the exponent above zero even for smoothness 0, where pow(0, 0) would turn the
    // darkest spots into 1.
    return std::pow(base, smoothness * 5.0f + 0.01f);
}

// One instance as it lies in the vertex buffer: the matrix in 64 bytes, the colour at byte 64, the
// emission at byte 80. BindInstances describes this layout to GL, and attributes 4 to 9 of kMainVs
// read it, so the three change together.
struct InstanceData {
    float model[16];
    float color[4];
    float emission[4];
};
// Arrays of this struct are uploaded as raw bytes with its size as the stride, so padding or a new
// member has to be noticed here.
static_assert(sizeof(InstanceData) == 96);

// Returns 0 on failure, with the stage and the driver's message in `error` if that is given; the
// caller then has nothing to delete. The message is cut at the size of the buffer, and n excludes
// the terminator.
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
// and the emission are not part of it (they travel per instance).
bool SameState(const Material& a, const Material& b) {
    // Must look at the same fields as CompareState. Items that pass are drawn with the first one's
    // material, so a field that affects drawing and is missing here would give the others the
    // wrong look.
    return a.shader == b.shader && a.mainTexture == b.mainTexture && a.doubleSided == b.doubleSided &&
           a.smoothness == b.smoothness && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset && a.queue() == b.queue();
}

// Strict order on (mesh, state) for sorting.
int CompareState(const Material& a, const Material& b) {
    // Compares field by field and stops at the first difference. A result of 0 means SameState
    // holds, which is what puts shareable items next to each other after sorting. The texture is
    // ordered by its address: the order itself has no meaning, it only has to group equal ones.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int c = cmp(a.queue(), b.queue())) return c;
    if (int c = cmp(a.shader, b.shader)) return c;
    if (int c = cmp(a.mainTexture.get(), b.mainTexture.get())) return c;
    if (int c = cmp(a.doubleSided, b.doubleSided)) return c;
    if (int c = cmp(a.smoothness, b.smoothness)) return c;
    const float ea[4] = {a.mainTextureScale.x, a.mainTextureScale.y, a.mainTextureOffset.x, a.mainTextureOffset.y};
    const float eb[4] = {b.mainTextureScale.x, b.mainTextureScale.y, b.mainTextureOffset.x, b.mainTextureOffset.y};
    for (int i = 0; i < 4; ++i)
        if (int c = cmp(ea[i], eb[i])) return c;
    return 0;
}

// One visible object, as Collect found it. It borrows everything it points to: `model` and `color`
// are read when BuildBatches copies them into the instance data, so they must stay valid until
// then.
struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    const Matrix4* model;
    const Color* color;  // the instance colour: the material's, white for merged statics
    float depth;
};

// One instanced draw: a run of `count` entries in `instances` beginning at `first`. The blended
// batches are drawn after the world hooks, so their mesh and material have to stay alive until
// then.
struct Batch {
    const Mesh* mesh;
    const Material* material;
    int first;  // index into the instance buffer
    int count;
    float depth;  // nearest (opaque) or farthest (blended) member
};

// Copies the 16 floats of the matrix in their stored order, column by column, as the shader
// rebuilds it from four column vectors. The fourth emission value only fills the vec4; the shaders
// read rgb.
void WriteInstance(InstanceData& d, const Matrix4& m, const Color& c, const Color& emission) {
    std::memcpy(d.model, m.data(), sizeof d.model);
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
    d.emission[0] = emission.r;
    d.emission[1] = emission.g;
    d.emission[2] = emission.b;
    d.emission[3] = 0.0f;
}

// The renderer constructed last, or null. Not an owner: the constructor sets it and the destructor
// clears it.
Renderer* g_renderer = nullptr;

}  // namespace

// All the state behind Renderer: GL names, the hooks, and scratch arrays reused from frame to
// frame. Its destructor releases no GL objects, which is what lets EnsureGl overwrite the whole
// struct after a context change; DestroyGl does the releasing.
struct Renderer::Impl {
    // 0 means nothing has been built yet, which DestroyGl relies on.
    uint32_t generation = 0;  // context generation the GL objects below belong to
    // Remembered until the generation changes, so a driver that rejects the shaders is not asked
    // again each frame.
    bool broken = false;      // shaders failed to build in this context
    GLuint skyProg = 0, vignetteProg = 0;
    GLuint emptyVao = 0;
    // Variants of the main program, made when a material first needs one (MainVariant).
    struct MainProgram {
        // 0 after a failed build; `tried` tells that apart from a variant that has not been needed
        // yet.
        GLuint prog = 0;
        bool tried = false;
        uint32_t stamp = 0;  // frame uniforms last written for this stamp
        // Set only once the program is built. A uniform that a variant compiles out has location
        // -1, and GL ignores writes to that, so UseMain can write the full set to any variant.
        GLint viewProj, uvTransform, tex, lightDir, lightColor, ambient, specular, cameraPos, cameraFwd,
            fogColor, fogRange;
    };
    // Three modes times eight flag combinations. Unlit and additive materials do not set the
    // two-sided or specular bits, so of their sixteen slots MainVariant yields just 8, 10, 16 and
    // 18.
    static constexpr int kMainVariants = 24;
    MainProgram mains[kMainVariants];
    // The variant UseMain last made current. Whatever else calls glUseProgram has to reset this to
    // null, or the next material would set its uniforms on a foreign program.
    MainProgram* bound = nullptr;
    // A program whose own stamp differs gets the uniforms rewritten when it is next used. Both
    // start at 0, so the build in EnsureGl writes none before SetFrameUniforms has run.
    uint32_t stamp = 0;  // bumped whenever the frame uniforms change
    // Kept on the CPU because each variant holds its own uniform values and may come into use at
    // any point of the view; UseMain copies them over.
    struct {
        Vector3 lightDir{0, 1, 0}, lightColor, ambient;
        Color fog;
        float fogStart = 0, fogInv = 0;
    } frameU;
    // The vignette grid: vertices with their factor, indices of the cells that darken.
    GLuint vignetteVao = 0, vignetteVbo = 0, vignetteIbo = 0;
    GLsizei vignetteIndices = 0;
    // -1 cannot equal a clamped setting, so the first DrawVignette in a context builds the grid.
    float vignetteKey[3] = {-1, -1, -1};  // intensity, smoothness, aspect of the grid uploaded
    std::vector<float> vignettePoints;
    std::vector<uint32_t> vignetteCells;
    // Two buffers because hooks draw between the opaque and the blended pass: DrawMeshInstanced
    // replaces the contents of streamVbo while instanceVbo still holds the blended instances.
    GLuint instanceVbo = 0, streamVbo = 0;
    size_t instanceCapacity = 0, streamCapacity = 0;  // in instances
    // Multisampled target for anti-aliasing.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaW = 0, msaaH = 0, msaaSamples = 0;

    struct {
        GLint right, up, forward, top, horizon, bottom, sunDir, sunColor, sunEdge;
    } sky{};
    GLint vigColor = -1;

    // Run after the scene and the vignette, with blending on and depth testing off.
    std::function<void(World&, int, int)> overlay;
    // Asked once the main camera's matrices are set; returning true skips that camera's whole
    // scene.
    std::function<bool(World&, int, int)> cover;
    std::vector<std::pair<int, WorldHook>> worldHooks;
    // Only counts up and survives a context change, so an id handed out earlier cannot come to
    // mean another hook.
    int nextHookId = 1;

    // Describes the view being drawn. Viewport cameras overwrite it for a while; Render puts the
    // main view back.
    RenderContext ctx;
    RenderStats stats;
    // True only while the world hooks run; DrawMeshInstanced refuses to draw otherwise.
    bool inFrame = false;
    bool warnedOutside = false;
    // Limits the log to one line per stretch without a camera; cleared as soon as there is one.
    bool warnedNoCamera = false;

    // Cleared and refilled for each view; clearing keeps the capacity, so a steady scene does not
    // allocate.
    std::vector<DrawItem> opaque, blended;
    std::vector<Batch> batches;
    std::vector<InstanceData> instances;
    std::vector<InstanceData> stream;
    std::vector<Matrix4> quadMatrices;
    std::vector<Color> quadColors;

    Impl() {
        // Starting sizes, not limits.
        opaque.reserve(1024);
        blended.reserve(256);
        batches.reserve(256);
        instances.reserve(2048);
        stream.reserve(1024);
    }
    bool EnsureGl();
    void DestroyGl();
    void EnsureMsaa(int w, int h, int samples);
    void Collect(World& world, const Vector3& camPos, const Vector3& camFwd, const float planes[6][4], float nearReach);
    // The prop a renderer is a piece of: its parent (or itself at the top of the scene).
    static const void* PropOf(const MeshRenderer& r) {
        // Siblings under one parent count as one prop, so when one piece is marked in Collect the
        // others can be tested against the wider reach as well.
        const Transform* t = r.transform();
        return t->parent() ? static_cast<const void*>(t->parent()) : static_cast<const void*>(t);
    }
    // Characters (whatever an animator moves) are framed up close on purpose: never hidden.
    static bool Animated(const MeshRenderer& r) { return r.gameObject()->GetComponentInParent<Animator>() != nullptr; }
    NearCamera nearProps;
    void BuildBatches(std::vector<DrawItem>& items, bool blendedPass, int& firstBatch, int& batchCount);
    void SetFrameUniforms(World& world);
    void ApplyMaterial(const Material& m);
    MainProgram* UseMain(int variant);
    void BindInstances(GLuint vbo, size_t firstInstance);
    void DrawSky(const Camera& cam);
    void DrawVignette(const PostProcessVolume& v, int w, int h);
};

// Compiles both stages and links them; returns 0 on any failure, after deleting whatever was made
// on the way, and the program, owned by the caller, on success.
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
    // An attached shader is only flagged here and goes away with the program, so the caller has
    // one name to delete.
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
    // Called at the start of each Render. While the context generation stays the same this is one
    // comparison; after a change it rebuilds the GL side from nothing.
    const uint32_t gen = GlContext::generation();
    if (generation == gen) return !broken;
    // A new context: whatever we held belonged to the old one and died with it.
    {
        // The hooks were set by other code and do not depend on the context, so they are carried
        // across the reset. All else returns to its defaults: zero names, zero capacities, stamps,
        // the vignette key. The old GL names are dropped rather than deleted, since in the new
        // context the same numbers could belong to other objects.
        auto keepOverlay = std::move(overlay);
        auto keepCover = std::move(cover);
        auto keepHooks = std::move(worldHooks);
        const int keepId = nextHookId;
        *this = Impl();
        overlay = std::move(keepOverlay);
        cover = std::move(keepCover);
        worldHooks = std::move(keepHooks);
        nextHookId = keepId;
    }
    // Recorded before building, so that a failure also counts as done for this context.
    generation = gen;
    std::string err;
    // The plain lit variant now (it tells whether the driver takes our shaders); others on demand.
    const bool mainOk = UseMain(0) != nullptr;
    // Each program is built only if the one before it was, so the test of vignetteProg below
    // covers all three. If the lit variant failed, UseMain has already logged the reason and `err`
    // is empty.
    if (mainOk) skyProg = CompileProgram(kSkyVs, kSkyFs, &err);
    if (skyProg) vignetteProg = CompileProgram(kVignetteVs, kVignetteFs, &err);
    if (!vignetteProg) {
        Log::Write("Renderer: shaders do not build: " + err);
        broken = true;
        return false;
    }
    auto S = [&](const char* n) { return glGetUniformLocation(skyProg, n); };
    sky = {S("uRight"), S("uUp"), S("uForward"), S("uTop"), S("uHorizon"), S("uBottom"), S("uSunDir"), S("uSunColor"),
           S("uSunEdge")};
    vigColor = glGetUniformLocation(vignetteProg, "uColor");
    // The sky makes its three corners from gl_VertexID. A vertex array of its own with no
    // attributes enabled keeps it apart from the attribute state of meshes.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &streamVbo);
    return true;
}

void Renderer::Impl::DestroyGl() {
    // Names may be deleted only in the context that made them and while one is current; otherwise
    // they are gone already, or the numbers may stand for someone else's objects.
    if (generation == 0 || generation != GlContext::generation() || !GlContext::current()) return;
    for (const MainProgram& m : mains)
        if (m.prog) glDeleteProgram(m.prog);
    for (GLuint p : {skyProg, vignetteProg})
        if (p) glDeleteProgram(p);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (vignetteVao) glDeleteVertexArrays(1, &vignetteVao);
    for (GLuint b : {vignetteVbo, vignetteIbo})
        if (b) glDeleteBuffers(1, &b);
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
    // The size and sample count of the storage are fixed when it is made here, so a change means
    // new objects.
    if (msaaFbo) {
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = 0;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // GL reports an error and allocates nothing when asked for more samples than it supports.
    samples = std::min(samples, static_cast<int>(maxSamples));
    msaaW = w;
    msaaH = h;
    msaaSamples = samples;
    // msaaFbo stays 0, and Render takes that as the sign to draw straight into the window's
    // framebuffer and to skip the resolve.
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
    // Falling back to 0 here costs only the smoothing: Render then uses the default framebuffer.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Write("Renderer: multisampled framebuffer unavailable; drawing without anti-aliasing");
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = 0;
    }
}

// `nearReach` > 0 hides the props the camera is about to fly through (see near_camera.h).
void Renderer::Impl::Collect(World& world, const Vector3& camPos, const Vector3& camFwd, const float planes[6][4],
                             float nearReach) {
    opaque.clear();
    blended.clear();
    // Whatever lies past the fog's end is still drawn: it is the fog colour there, but the sky
    // behind it is not (the far hills' outlines stand against the sky's gradient).
    auto visible = [&](const Vector3& c, float radius, float& depth) {
        // Signed distance along the view direction, negative behind the camera. Set before the
        // plane test, so it is filled in for rejected objects too.
        depth = Vector3::Dot(c - camPos, camFwd);
        // The planes are normalized, so this compares distances: a sphere of radius 2 with its
        // centre 1.5 outside a plane still reaches in and is kept. Near the frustum's corners it
        // may keep a sphere that is just outside, which costs a draw but loses nothing.
        for (int p = 0; p < 6; ++p)
            if (planes[p][0] * c.x + planes[p][1] * c.y + planes[p][2] * c.z + planes[p][3] < -radius) return false;
        return true;
    };
    // Static because the draw items store their addresses. Merged chunks are drawn with the
    // identity matrix, so their vertices have to be in world space already.
    static const Matrix4 identity;
    static const Color white = Color::white();
    const RenderList& list = world.Get<RenderList>();
    // Pixels per world unit at depth 1 along the view axis (vertically).
    const float pixelsAt1 = ctx.projection.m[1][1] * 0.5f * static_cast<float>(ctx.height);
    for (const StaticBatch::Chunk& ch : list.statics.chunks()) {
        if (!ch.live) continue;
        float depth = 0.0f;
        if (!visible(ch.center, ch.radius, depth)) {
            // Counts the renderers merged into the chunk, so the figures compare with those of
            // single renderers below.
            stats.culled += ch.members;
            continue;
        }
        stats.visible += ch.members;
        // The far version where its largest outline stray is under half a pixel at the box's
        // nearest point along the view axis.
        const Vector3& e = ch.bounds.extents;
        // Centre depth minus the half size of the box projected on the view axis. It can be
        // negative when the box reaches behind the camera.
        const float nearest = Vector3::Dot(ch.bounds.center - camPos, camFwd) -
                              (std::fabs(camFwd.x) * e.x + std::fabs(camFwd.y) * e.y + std::fabs(camFwd.z) * e.z);
        // With a 60 degree view and 1080 pixels of height, pixelsAt1 is about 935; an outline
        // error of 0.05 units is then 46.8, so the far mesh is used from a distance of about 94. A
        // box that reaches the camera's plane keeps the full mesh.
        const bool far = ch.farMesh && nearest > 0.0f && ch.farError * pixelsAt1 < 0.5f * nearest;
        opaque.push_back({far ? ch.farMesh.get() : ch.mesh.get(), ch.material.get(), &identity, &white, depth});
    }
    // The props the camera is about to fly through, found first so that all their pieces go.
    nearProps.Clear();
    // A separate pass, because a piece that comes early in the list may belong to a prop that only
    // a later piece gets marked.
    if (nearReach > 0.0f)
        for (MeshRenderer* r : list.renderers) {
            const Material* mat = r->sharedMaterial.get();
            if (r->merged() || !mat || mat->shader == Material::Shader::Sky || r->destroyed()) continue;
            const Mesh* mesh = r->drawMesh();
            if (mesh && !mesh->indices.empty() &&
                NearCamera::Hides(r->transform()->localToWorldMatrix(), mesh->bounds(), camPos, camFwd,
                                  NearCamera::kLookAhead, nearReach) &&
                !Animated(*r))
                nearProps.Mark(PropOf(*r));
        }
    for (MeshRenderer* r : list.renderers) {
        // Merged renderers were drawn as part of a static chunk above; taking them here too would
        // draw them twice.
        if (r->merged()) continue;
        const Material* mat = r->sharedMaterial.get();
        // Sky materials are left to DrawSky, which takes its material from RenderSettings.
        if (!mat || mat->shader == Material::Shader::Sky || r->destroyed() || r->gameObject()->destroyed()) continue;
        const Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const Vector3 c = m.MultiplyPoint(mesh->bounds().center);
        // The longest matrix column is the largest axis scale: for scales 1, 3 and 2, s2 = 9 and
        // the radius grows by 3. Using the largest keeps the sphere around the mesh under uneven
        // scaling.
        float s2 = 0.0f;
        for (int col = 0; col < 3; ++col)
            s2 = std::max(s2, m.m[col][0] * m.m[col][0] + m.m[col][1] * m.m[col][1] + m.m[col][2] * m.m[col][2]);
        const float radius = mesh->boundingRadius() * std::sqrt(s2);
        float depth = 0.0f;
        if (!visible(c, radius, depth)) {
            ++stats.culled;
            continue;
        }
        // Hidden if the piece itself lies in the way within the look-ahead, or if its prop was
        // marked and it passes the test with no look-ahead and the prop reach. Animated() walks up
        // the hierarchy, so it is asked last.
        if (nearReach > 0.0f &&
            (NearCamera::Hides(m, mesh->bounds(), camPos, camFwd, NearCamera::kLookAhead, nearReach) ||
             (nearProps.Marked(PropOf(*r)) &&
              NearCamera::Hides(m, mesh->bounds(), camPos, camFwd, 0.0f, NearCamera::kPropReach))) &&
            !Animated(*r)) {
            ++stats.nearHidden;
            continue;
        }
        // `m` is a reference and its address goes into the item, as does that of the material's
        // colour; neither may be a temporary.
        ++stats.visible;
        (mat->blended() ? blended : opaque).push_back({mesh, mat, &m, &mat->color, depth});
    }
}

// Appends to `batches` and `instances` rather than replacing them, so the opaque and blended
// passes can share one upload. The range it added comes back in firstBatch and batchCount.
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
            // The queue outranks distance: a blended item in a later queue is drawn on top even if
            // it is farther away.
            if (a.material->queue() != b.material->queue()) return a.material->queue() < b.material->queue();
            return a.depth > b.depth;
        });
    }
    // Only neighbours are joined. Blended items sorted as A A B A give three batches with counts
    // 2, 1, 1 and, in an empty buffer, first = 0, 2, 3; joining the last A to the others would
    // draw it ahead of B.
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].mesh == items[i].mesh && SameState(*items[j].material, *items[i].material))
            ++j;
        // `first` is taken before the loop below appends the members. The depth of item i stands
        // for the batch because the sort has put the nearest (opaque) or farthest (blended) member
        // first.
        Batch b{items[i].mesh, items[i].material, static_cast<int>(instances.size()), static_cast<int>(j - i),
                items[i].depth};
        for (size_t k = i; k < j; ++k) {
            instances.emplace_back();
            // Colour and emission come from each item's own values, not from the batch's material:
            // SameState lets members differ in them.
            WriteInstance(instances.back(), *items[k].model, *items[k].color, items[k].material->emission);
        }
        batches.push_back(b);
        i = j;
    }
    batchCount = static_cast<int>(batches.size()) - firstBatch;
    // Nearest groups first lets the depth test reject more hidden pixels. Only the batch records
    // move; the instances stay put, as `first` is an index. Blended batches must keep the order
    // they have.
    if (!blendedPass)
        std::sort(batches.begin() + firstBatch, batches.end(),
                  [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
}

// Needs the view's `ctx` filled in beforehand: the new stamp makes UseMain send the camera values
// along with the ones gathered here.
void Renderer::Impl::SetFrameUniforms(World& world) {
    const Color amb = RenderSettings::ambientLight;
    frameU.ambient = {amb.r, amb.g, amb.b};
    // The shaders want the direction towards the light, hence the minus sign. Without a light its
    // colour is black, which leaves the ambient part, and the direction is merely a valid unit
    // vector.
    if (const Light* l = Light::MainIn(world)) {
        frameU.lightDir = (-l->direction()).normalized();
        frameU.lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity};
    } else {
        frameU.lightDir = {0, 1, 0};
        frameU.lightColor = {0, 0, 0};
    }
    frameU.fog = RenderSettings::EffectiveFogColor();
    // Alpha is used as the fog switch: the shader multiplies the fog amount by it, so no separate
    // variant is needed.
    frameU.fog.a = RenderSettings::fog ? 1.0f : 0.0f;
    frameU.fogStart = RenderSettings::fogStartDistance;
    // For a start of 20 and an end of 100 this is 0.0125, so a depth of 60 gets (60 - 20) * 0.0125
    // = 0.5. The lower bound avoids dividing by zero when the two distances meet.
    frameU.fogInv = 1.0f / std::max(RenderSettings::fogEndDistance - RenderSettings::fogStartDistance, 1e-3f);
    ++stamp;
    bound = nullptr;  // the next UseMain binds and brings its program up to date
}

// Variant index of the main program for a material: mode * 8 + two-sided * 4 + textured * 2 +
// specular. Only lit two-sided materials light the back of their faces: with back faces culled
// every pixel drawn is a front one.
static int MainVariant(const Material& m) {
    using S = Material::Shader;
    // Any shader other than Unlit and Additive is drawn as lit.
    const int mode = m.shader == S::Unlit ? 1 : (m.shader == S::Additive ? 2 : 0);
    const bool twoSided = mode == 0 && m.doubleSided;
    // Multiplying by plain white changes nothing, so the shared white texture counts as none and
    // saves the sampling.
    const bool textured = m.mainTexture && m.mainTexture != Texture::White();
    const bool specular = mode == 0 && m.smoothness > 0.0f;
    // A lit, double-sided, textured material without smoothness gives 0 + 4 + 2 = 6; a textured
    // additive one gives 16 + 2 = 18. UseMain takes the number apart the same way.
    return mode * 8 + (twoSided ? 4 : 0) + (textured ? 2 : 0) + (specular ? 1 : 0);
}

Renderer::Impl::MainProgram* Renderer::Impl::UseMain(int variant) {
    // Returns the program current and with up-to-date uniforms, building it on first use. The
    // return is null only if the plain lit variant does not build, and EnsureGl stops all drawing
    // in that case.
    MainProgram& p = mains[variant];
    if (!p.tried) {
        // Set before compiling, so a variant that fails is logged once and not compiled again for
        // each batch.
        p.tried = true;
        char defines[128];
        std::snprintf(defines, sizeof defines,
                      "#define MODE %d\n#define TWO_SIDED %d\n#define TEXTURED %d\n#define SPECULAR %d\n", variant / 8,
                      (variant >> 2) & 1, (variant >> 1) & 1, variant & 1);
        // The prelude goes first because #version has to open the source; the defines must come
        // before the first #if.
        const std::string vs = std::string(kMainPrelude) + defines + kMainVs;
        const std::string fs = std::string(kMainPrelude) + defines + kMainFs;
        std::string err;
        p.prog = CompileProgram(vs.c_str(), fs.c_str(), &err);
        if (!p.prog) {
            Log::Write("Renderer: shader variant " + std::to_string(variant) + " does not build: " + err);
        } else {
            auto U = [&](const char* n) { return glGetUniformLocation(p.prog, n); };
            p.viewProj = U("uViewProj"), p.uvTransform = U("uUvTransform"), p.tex = U("uTex");
            p.lightDir = U("uLightDir"), p.lightColor = U("uLightColor"), p.ambient = U("uAmbient");
            p.specular = U("uSpecular"), p.cameraPos = U("uCameraPos");
            p.cameraFwd = U("uCameraFwd"), p.fogColor = U("uFogColor"), p.fogRange = U("uFogRange");
            // glUniform writes to the current program, so it is bound first. The sampler stays on
            // texture unit 0 for good, which is the unit ApplyMaterial binds to. As this went past
            // `bound`, the record is cleared.
            glUseProgram(p.prog);
            glUniform1i(p.tex, 0);
            bound = nullptr;
        }
    }
    // The recursion is one level deep, since variant 0 returns null instead of calling again.
    if (!p.prog) return variant == 0 ? nullptr : UseMain(0);  // the plain lit one stands in
    if (bound != &p) {
        glUseProgram(p.prog);
        bound = &p;
    }
    // A variant used for several batches in a view is written once; one that is not used costs
    // nothing until it is.
    if (p.stamp != stamp) {
        p.stamp = stamp;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, ctx.viewProj.data());
        glUniform3f(p.cameraPos, ctx.cameraPosition.x, ctx.cameraPosition.y, ctx.cameraPosition.z);
        glUniform3f(p.cameraFwd, ctx.cameraForward.x, ctx.cameraForward.y, ctx.cameraForward.z);
        glUniform3f(p.ambient, frameU.ambient.x, frameU.ambient.y, frameU.ambient.z);
        glUniform3f(p.lightDir, frameU.lightDir.x, frameU.lightDir.y, frameU.lightDir.z);
        glUniform3f(p.lightColor, frameU.lightColor.x, frameU.lightColor.y, frameU.lightColor.z);
        glUniform4f(p.fogColor, frameU.fog.r, frameU.fog.g, frameU.fog.b, frameU.fog.a);
        glUniform2f(p.fogRange, frameU.fogStart, frameU.fogInv);
    }
    return &p;
}

// Sets the program, the texture, and the culling, blending and depth-write state for one material.
// All of them are set outright on each call, so nothing depends on what the previous material left
// behind.
void Renderer::Impl::ApplyMaterial(const Material& m) {
    using S = Material::Shader;
    const bool blend = m.blended();
    const int variant = MainVariant(m);
    MainProgram* p = UseMain(variant);
    if (!p) return;
    // The bits are those of the variant asked for. If the plain one stands in, its locations for
    // these uniforms are -1 and the writes are ignored.
    if (variant & 1) {
        // Smoothness 0.5 gives an exponent of 52, sent as 6.5, and a strength of 0.3. In the
        // shader the highlight then ends where the cosine falls to 1 - 1 / 6.5, about 0.85.
        const float exponent = 8.0f + (96.0f - 8.0f) * m.smoothness;
        glUniform2f(p->specular, exponent / 8.0f, m.smoothness * 0.6f);
    }
    if (variant & 2) {
        glUniform4f(p->uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                    m.mainTextureOffset.y);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.mainTexture->Upload());
    }
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (blend) {
        glEnable(GL_BLEND);
        // Additive light leaves what is behind in place. For ordinary blending alpha is combined
        // separately so that it adds up as coverage: over a target alpha of 1 the result is a + (1
        // - a) = 1.
        if (m.shader == S::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against the depth buffer but do not write to it, or one
        // would hide another seen through it.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// Points attributes 4 to 9 at the given instance buffer. This is recorded in the vertex array
// bound at the time, so it has to follow the mesh's Bind(), and it is repeated for each draw
// because `firstInstance` changes.
void Renderer::Impl::BindInstances(GLuint vbo, size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(InstanceData);
    // The start is given as a byte offset because OpenGL ES 3.0 has no draw call with a base
    // instance: instance 10 begins at byte 960.
    const size_t base = firstInstance * sizeof(InstanceData);
    // A mat4 takes four attribute slots of one column each, at offsets 0, 16, 32 and 48. Divisor 1
    // advances them once per instance rather than per vertex.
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
    glEnableVertexAttribArray(kInstanceAttrib + 5);
    glVertexAttribPointer(kInstanceAttrib + 5, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
    glVertexAttribDivisor(kInstanceAttrib + 5, 1);
}

void Renderer::Impl::DrawSky(const Camera& cam) {
    // With no sky material or another clear mode, the colour Render cleared to stays as the
    // background.
    const Material* m = RenderSettings::skybox.get();
    if (!m || cam.clearFlags != Camera::ClearFlags::Skybox) return;
    glUseProgram(skyProg);
    bound = nullptr;
    // Half the size of the view at distance 1. For 60 degrees and 16:9, tanY is 0.577 and tanX
    // 1.026, so the ray through a screen corner is forward + right * 1.026 + up * 0.577.
    const float tanY = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    const float tanX = tanY * (ctx.height > 0 ? static_cast<float>(ctx.width) / ctx.height : 1.0f);
    const Vector3 r = ctx.cameraRight * tanX, up = ctx.cameraUp * tanY, f = ctx.cameraForward;
    glUniform3f(sky.right, r.x, r.y, r.z);
    glUniform3f(sky.up, up.x, up.y, up.z);
    glUniform3f(sky.forward, f.x, f.y, f.z);
    // Any other material used as a skybox gives one flat colour, by passing the same value for all
    // three.
    const bool gradient = m->shader == Material::Shader::Sky;
    const Color top = gradient ? m->skyTop : m->color, hor = gradient ? m->skyHorizon : m->color,
                bot = gradient ? m->skyBottom : m->color;
    glUniform3f(sky.top, top.r, top.g, top.b);
    glUniform3f(sky.horizon, hor.r, hor.g, hor.b);
    glUniform3f(sky.bottom, bot.r, bot.g, bot.b);
    const Vector3 sun = (-m->sunDirection).normalized();
    glUniform3f(sky.sunDir, sun.x, sun.y, sun.z);
    glUniform3f(sky.sunColor, 1.0f, 0.97f, 0.85f);
    // The sun's size is an angle in radians: 0.05 gives an edge of about 0.9988. No cosine reaches
    // 2, so that value turns the sun off in the shader.
    glUniform1f(sky.sunEdge, gradient && m->sunSize > 0.0f ? std::cos(m->sunSize) : 2.0f);
    // Drawn after the opaque pass at the far plane: only pixels nothing covered get shaded.
    glEnable(GL_DEPTH_TEST);
    // The triangle lies exactly at depth 1, the value the buffer was cleared to; GL_LESS would
    // reject every pixel. Render sets GL_LESS again for what follows.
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
    // The three values the grid depends on. The colour is left out because it is a uniform, so
    // changing it needs no new grid.
    const float key[3] = {Mathf::Clamp01(v.vignetteIntensity), Mathf::Clamp(v.vignetteSmoothness, 0.01f, 1.0f),
                          h > 0 ? static_cast<float>(w) / h : 1.0f};
    if (!vignetteVao) {
        glGenVertexArrays(1, &vignetteVao);
        glGenBuffers(1, &vignetteVbo);
        glGenBuffers(1, &vignetteIbo);
        glBindVertexArray(vignetteVao);
        glBindBuffer(GL_ARRAY_BUFFER, vignetteVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vignetteIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindVertexArray(vignetteVao);
    if (std::memcmp(key, vignetteKey, sizeof key) != 0) {
        std::memcpy(vignetteKey, key, sizeof key);
        constexpr int cols = kVignetteCols, rows = kVignetteRows;
        vignettePoints.resize(static_cast<size_t>((cols + 1) * (rows + 1) * 3));
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                const float u = static_cast<float>(i) / cols, t = static_cast<float>(j) / rows;
                // Vertices go row by row, 13 to a row with three floats each: the middle one (i =
                // 6, j = 10) is number 136 and starts at float 408. `at` below numbers them the
                // same way.
                float* p = &vignettePoints[static_cast<size_t>((j * (cols + 1) + i) * 3)];
                p[0] = u * 2.0f - 1.0f;
                p[1] = t * 2.0f - 1.0f;
                p[2] = VignetteFactor(u, t, key[0], key[1], key[2]);
            }
        vignetteCells.clear();
        auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (cols + 1) + i); };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const uint32_t c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                bool dark = false;  // a cell whose corners are all 1 changes nothing
                // A factor of 0.998 changes a full-bright 8-bit channel by about half a step, so
                // cells above it can be left out unseen.
                for (uint32_t k : c) dark = dark || vignettePoints[k * 3 + 2] < 0.998f;
                if (!dark) continue;
                for (uint32_t k : {c[0], c[1], c[2], c[0], c[2], c[3]}) vignetteCells.push_back(k);
            }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vignettePoints.size() * sizeof(float)),
                     vignettePoints.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(vignetteCells.size() * sizeof(uint32_t)),
                     vignetteCells.data(), GL_STATIC_DRAW);
        vignetteIndices = static_cast<GLsizei>(vignetteCells.size());
    }
    // Happens when no corner darkens, as with intensity 0; nothing is drawn then.
    if (vignetteIndices == 0) return;
    glUseProgram(vignetteProg);
    bound = nullptr;
    glUniform3f(vigColor, v.vignetteColor.r, v.vignetteColor.g, v.vignetteColor.b);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);  // image * vignette
    glDrawElements(GL_TRIANGLES, vignetteIndices, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += vignetteIndices / 3;
}

// ---- Renderer ----

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
    // With several renderers alive, the newest is the one current() and CountDraw use.
    g_renderer = this;
}

Renderer::~Renderer() {
    // Has to be called explicitly, as Impl does not free GL objects by itself.
    impl_->DestroyGl();
    // A newer renderer may have taken the place already and must keep it.
    if (g_renderer == this) g_renderer = nullptr;
}

Renderer* Renderer::current() { return g_renderer; }

void Renderer::SetOverlayHook(std::function<void(World&, int, int)> hook) { impl_->overlay = std::move(hook); }
void Renderer::SetCoverHook(std::function<bool(World&, int, int)> hook) { impl_->cover = std::move(hook); }

// Ids start at 1. The hooks run in the order they were added.
int Renderer::AddWorldHook(WorldHook hook) {
    const int id = impl_->nextHookId++;
    impl_->worldHooks.emplace_back(id, std::move(hook));
    return id;
}

void Renderer::RemoveWorldHook(int id) {
    auto& h = impl_->worldHooks;
    // An unknown id removes nothing.
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& p) { return p.first == id; }), h.end());
}

// After Render this is the main camera's view; inside a world hook it is the same object the hook
// receives.
const RenderContext& Renderer::frame() const { return impl_->ctx; }
const RenderStats& Renderer::stats() const { return impl_->stats; }

const RenderStats& LastRenderStats() {
    // Gives callers a valid reference, all at defaults, while no renderer exists.
    static const RenderStats none;
    return g_renderer ? g_renderer->stats() : none;
}

// Lets code that issues its own GL draws have them counted in this frame's figures; a no-op
// without a renderer.
void Renderer::CountDraw(long long triangles) {
    if (!g_renderer) return;
    RenderStats& s = g_renderer->impl_->stats;
    ++s.drawCalls;
    s.triangles += triangles;
}

// Draws one frame: the main camera's view with its vignette, the overlay, then the viewport
// cameras, and last the resolve into the window's framebuffer. The overlay and viewports also go
// into the multisampled target when there is one.
void Renderer::Render(World& world, int fbWidth, int fbHeight) {
    Impl& I = *impl_;
    GlContext* gl = GlContext::current();
    // EnsureGl comes last because it makes GL calls and needs the current context checked before
    // it.
    if (!gl || fbWidth <= 0 || fbHeight <= 0 || !I.EnsureGl()) return;
    // Resets all counters but the frame number.
    I.stats = {.frames = I.stats.frames + 1};
    const GLuint target = gl->defaultFramebuffer();
    const QualityLevel& q = QualitySettings::current();
    I.EnsureMsaa(fbWidth, fbHeight, q.antiAliasing);
    const GLuint drawFbo = I.msaaFbo ? I.msaaFbo : target;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, fbWidth, fbHeight);
    // glClear obeys the scissor and the write masks, so settings left over from earlier drawing
    // would leave parts of the old image or depth behind.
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

    // The horizon colour stands in for the sky where DrawSky does not run, as under an opaque
    // cover. Without a camera the background is black.
    Color clear = cam ? cam->backgroundColor : Color::black();
    if (cam && cam->clearFlags == Camera::ClearFlags::Skybox && RenderSettings::skybox)
        clear = RenderSettings::skybox->shader == Material::Shader::Sky ? RenderSettings::skybox->skyHorizon
                                                                         : RenderSettings::skybox->color;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The passes of one camera's view: the main camera's into the whole target, a viewport
    // camera's into its rectangle (no sky, no world hooks).
    auto drawView = [&](Camera* cam, float aspect, bool viewport) {
        // Fills the rest of `ctx` for this camera. Collect, UseMain, DrawSky and the hooks all
        // read it, so it comes before any of them.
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
        // Under an opaque cover (a loading screen) the scene does not show: draw none of it.
        if (!viewport && I.cover && I.cover(world, fbWidth, fbHeight)) {
            // The false result also keeps the vignette off; the overlay, which Render calls
            // regardless, still draws.
            I.stats.covered = true;
            return false;
        }

        // Frustum planes from the view-projection rows (inside when dot(plane, p) >= 0).
        float planes[6][4];
        const auto& M = ctx.viewProj.m;
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* p = planes[i * 2 + s];
                const float sign = s == 0 ? 1.0f : -1.0f;
                float len = 0.0f;
                // Clip space keeps points with -w <= x, y, z <= w, so each plane is the w row plus
                // or minus one of the others. For i = 0 that gives w + x >= 0 on the left and w -
                // x >= 0 on the right. M is indexed by column first.
                for (int c = 0; c < 4; ++c) p[c] = M[c][3] + sign * M[c][i];
                len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                // Scales the plane so that its result is a distance in world units, which Collect
                // compares with a radius. A plane without a direction is left alone to avoid
                // dividing by zero.
                if (len > 0.0f)
                    for (int c = 0; c < 4; ++c) p[c] /= len;
            }
        // 0 turns off the hiding of near props for viewport cameras.
        const float nearReach = viewport ? 0.0f : NearCamera::Reach(cam->nearClipPlane, cam->fieldOfView, aspect);
        I.Collect(world, ctx.cameraPosition, ctx.cameraForward, planes, nearReach);

        I.batches.clear();
        I.instances.clear();
        int opFirst = 0, opCount = 0, blFirst = 0, blCount = 0;
        I.BuildBatches(I.opaque, false, opFirst, opCount);
        I.BuildBatches(I.blended, true, blFirst, blCount);

        // One upload for every renderer of the frame.
        glBindBuffer(GL_ARRAY_BUFFER, I.instanceVbo);
        const size_t bytes = I.instances.size() * sizeof(InstanceData);
        // Grows at least twofold, so a slowly filling scene does not enlarge the buffer each
        // frame: a need of 1001 with room for 1000 makes it 2000.
        if (I.instances.size() > I.instanceCapacity)
            I.instanceCapacity = std::max(I.instances.size(), I.instanceCapacity * 2);
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, I.instanceCapacity * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, I.instances.data());

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // triangles wind clockwise as seen from their front (see mesh.h)
        // After `ctx` is complete and before the first ApplyMaterial, which sends both to the
        // program.
        I.SetFrameUniforms(world);
        auto drawBatches = [&](int first, int count) {
            for (int b = first; b < first + count; ++b) {
                const Batch& bt = I.batches[static_cast<size_t>(b)];
                // BindInstances has to follow Bind(), since it adds the instance attributes to the
                // vertex array the mesh has made current.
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
            // After the opaque pass, so covered pixels are skipped, but before the hooks and the
            // blended pass: blended surfaces leave no depth, and a later sky would paint over
            // them.
            I.DrawSky(*cam);

            I.inFrame = true;
            // The list is walked in place, so hooks must not be added or removed from inside one.
            for (auto& [id, hook] : I.worldHooks) {
                // Set again for each hook, because the sky or the hook before may have changed it.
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
        I.bound = nullptr;  // the sky and the hooks used other programs
        // The blended instances are still in instanceVbo from the upload above; hooks drawing
        // through DrawMeshInstanced use the other buffer.
        drawBatches(blFirst, blCount);
        return true;
    };

    if (cam) {
        I.warnedNoCamera = false;
        // Has to come before Collect, which reads the static chunks.
        world.Get<RenderList>().PrepareStatics(world);
        const bool shown = drawView(cam, static_cast<float>(fbWidth) / static_cast<float>(fbHeight), false);
        if (shown && q.postProcessing && cam->GetComponent<PostProcessLayer>() &&
            cam->GetComponent<PostProcessLayer>()->isActiveAndEnabled())
            if (const PostProcessVolume* v = PostProcessVolume::ActiveIn(world)) I.DrawVignette(*v, fbWidth, fbHeight);
    } else if (!I.warnedNoCamera) {
        I.warnedNoCamera = true;
        Log::Write("Renderer: no camera to render with");
    }

    // The state the overlay can count on: no depth, no culling, ordinary alpha blending, the full
    // viewport.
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
        // Corners 0 and 2 are opposite each other; min and max cope with a flipped rectangle.
        // Rounding goes outwards, then the result is cut to the target: x from 10.4 to 99.2
        // becomes 10 to 100. The corners are taken as framebuffer pixels directly.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(c[0].x, c[2].x))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(c[0].y, c[2].y))));
        const int x1 = std::min(fbWidth, static_cast<int>(std::ceil(std::max(c[0].x, c[2].x))));
        const int y1 = std::min(fbHeight, static_cast<int>(std::ceil(std::max(c[0].y, c[2].y))));
        // Also drops rectangles wholly off the screen, whose size comes out negative, and keeps
        // the aspect below from dividing by zero.
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        glViewport(x0, y0, x1 - x0, y1 - y0);
        // glClear pays no attention to the viewport; the scissor is what confines the depth clear
        // to the rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        // Depth writes were turned off for the overlay, and glClear would skip the depth buffer
        // with them off. The colour is not cleared, so the UI stays visible behind the objects.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        drawView(vc, static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0), true);
        // Back to the overlay's state, whichever way the loop goes on.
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
        // Averages the samples into the window's framebuffer. A multisampled source needs equal
        // rectangles on both sides, as here; depth is not copied.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, fbWidth, fbHeight, 0, 0, fbWidth, fbHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshInstanced(const Mesh& mesh, const Material& material, const Matrix4* matrices,
                                 const Color* colors, int n) {
    // Draws n copies of a mesh for a world hook in one call. The data is copied into `stream`
    // first, so the caller's arrays are free again on return.
    Impl& I = *impl_;
    // Inside a hook the target, `ctx` and the frame uniforms are known to be set up. Elsewhere the
    // call is dropped, with a single log line per context.
    if (!I.inFrame) {
        if (!I.warnedOutside) Log::Write("Renderer: DrawMeshInstanced works only inside a world hook");
        I.warnedOutside = true;
        return;
    }
    if (n <= 0 || mesh.indices.empty()) return;
    I.stream.resize(static_cast<size_t>(n));
    // Colours given per instance tint the material's; without them each instance has the
    // material's own. Emission is the same for all.
    for (int i = 0; i < n; ++i)
        WriteInstance(I.stream[static_cast<size_t>(i)], matrices[i],
                      colors ? colors[i] * material.color : material.color, material.emission);
    glBindBuffer(GL_ARRAY_BUFFER, I.streamVbo);
    if (I.stream.size() > I.streamCapacity) I.streamCapacity = std::max(I.stream.size(), I.streamCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, I.streamCapacity * sizeof(InstanceData), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, I.stream.size() * sizeof(InstanceData), I.stream.data());
    I.bound = nullptr;  // the hook may have drawn with programs of its own
    // The same order as for the scene's batches: material, mesh, then the instance attributes on
    // the mesh's vertex array.
    I.ApplyMaterial(material);
    mesh.Bind();
    I.BindInstances(I.streamVbo, 0);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr, n);
    ++I.stats.drawCalls;
    I.stats.triangles += static_cast<long long>(mesh.indices.size() / 3) * n;
}

void Renderer::DrawInstancedQuads(const ParticleInstance* p, int n, const Material& material) {
    // Turns each particle into a matrix and a colour and passes them to DrawMeshInstanced, whose
    // rule about world hooks therefore applies here too.
    Impl& I = *impl_;
    if (n <= 0) return;
    I.quadMatrices.resize(static_cast<size_t>(n));
    I.quadColors.resize(static_cast<size_t>(n));
    // The quads take the axes of the view being drawn, so they face along its direction wherever
    // they are on the screen.
    const Vector3 r = I.ctx.cameraRight, u = I.ctx.cameraUp, f = I.ctx.cameraForward;
    for (int i = 0; i < n; ++i) {
        // Rotation is in degrees and turns the quad in its own plane: at 90, c = 0 and s = 1, so x
        // becomes the camera's up and y its left.
        const float a = p[i].rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a), k = p[i].size;
        // The third axis is scaled like the others, so the matrix stays a plain rotation and
        // scale, the form the normal calculation in kMainVs expects.
        const Vector3 x = (r * c + u * s) * k, y = (u * c - r * s) * k, z = f * k;
        Matrix4& m = I.quadMatrices[static_cast<size_t>(i)];
        // Written as columns: the first index picks the axis, and column 3 is the position.
        m.m[0][0] = x.x, m.m[0][1] = x.y, m.m[0][2] = x.z, m.m[0][3] = 0;
        m.m[1][0] = y.x, m.m[1][1] = y.y, m.m[1][2] = y.z, m.m[1][3] = 0;
        m.m[2][0] = z.x, m.m[2][1] = z.y, m.m[2][2] = z.z, m.m[2][3] = 0;
        m.m[3][0] = p[i].position.x, m.m[3][1] = p[i].position.y, m.m[3][2] = p[i].position.z, m.m[3][3] = 1;
        I.quadColors[static_cast<size_t>(i)] = p[i].color;
    }
    DrawMeshInstanced(*Mesh::Quad(), material, I.quadMatrices.data(), I.quadColors.data(), n);
}

}  // namespace eng
