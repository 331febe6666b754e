// Materials, textures and the scene-wide render settings (sky, ambient light, fog).
//
// Material (asset type "Material"): how a surface looks. Shaders:
// - Lit:         colour x texture x vertex colour, lit by the main directional light plus
//                ambient, with a small highlight when smoothness > 0; fogged.
// - Unlit:       colour x texture x vertex colour, no lighting; fogged.
// - Transparent: like Lit, alpha-blended, drawn back to front after the opaque pass, no depth writes.
// - Emissive:    like Lit plus the emission colour (defaults to the colour: a glowing surface).
// - Additive:    unlit, added onto what is behind (sparks, muzzle flashes, glows); no depth writes.
// - Sky:         only meaningful as RenderSettings::skybox: a vertical gradient (skyTop,
//                skyHorizon, skyBottom) with an optional sun disc towards -sunDirection.
// Materials are shared: every renderer holding the same shared_ptr shows the same changes.
// MeshRenderer::material() gives a renderer its own copy (see render.h).
//
// Material files: assets/resources/Materials/<name>.json, loaded with Material::Load(name):
//     {"shader": "lit", "color": "#ff8800" | [r, g, b, a], "emission": ..., "smoothness": 0.3,
//      "texture": "textures/wood.png" | {"checker": [8, "#ffffff", "#cccccc"]} |
//                 {"gradient": ["#top", "#bottom"]},
//      "doubleSided": false, "renderQueue": 2000,
//      "skyTop": ..., "skyHorizon": ..., "skyBottom": ..., "sunDirection": [x, y, z], "sunSize": 0.04}
// Colours in files are sRGB-ish 0..1 values as written; "#rrggbb" and "#rrggbbaa" both work.
//
// Texture (asset type "Texture"): RGBA8 pixels on the CPU, uploaded to the GPU on first use.
//
// RenderSettings: process-wide (one running scene at a time); RenderSettings::Reset() restores
// the defaults (the lead's scene switch calls it before building a scene).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

class Texture {
public:
    enum class Filter : uint8_t { Point, Bilinear };
    enum class Wrap : uint8_t { Repeat, Clamp };

    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, rows bottom to top (GL order)
    Filter filter = Filter::Bilinear;
    Wrap wrap = Wrap::Repeat;
    bool mipmaps = true;

    // Copies `rgba` (width*height*4 bytes, first row at the bottom).
    static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba);
    // A PNG/JPG file: an absolute path, or relative to the asset directory. Cached by path.
    static std::shared_ptr<Texture> Load(std::string_view path, std::string* error = nullptr);
    static std::shared_ptr<Texture> Checker(int size, int cells, const Color& a, const Color& b);
    static std::shared_ptr<Texture> Gradient(int width, int height, const Color& top, const Color& bottom);
    static std::shared_ptr<Texture> White();  // 1x1, the stand-in when a material has no texture

    // Call after editing pixels: the GPU copy is refreshed on next use.
    void MarkChanged() { ++version_; }

    // Renderer internals: uploads when needed and returns the GL texture name (needs a context).
    uint32_t Upload() const;

private:
    uint32_t version_ = 1;
    mutable uint32_t glName_ = 0, glGeneration_ = 0, glVersion_ = 0;
};

class Material {
public:
    enum class Shader : uint8_t { Lit, Unlit, Transparent, Emissive, Additive, Sky };

    std::string name;
    Shader shader = Shader::Lit;
    Color color = Color::white();
    Color emission = Color::black();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    float smoothness = 0.0f;  // 0..1: size and strength of the highlight
    bool doubleSided = false;
    // Draw order class: < 2500 opaque (front to back), >= 2500 blended (back to front).
    // -1 picks the shader's default (2000 opaque, 3000 transparent/additive).
    int renderQueue = -1;

    // Sky.
    Color skyTop = Color::Hex(0x4d9be6);
    Color skyHorizon = Color::Hex(0xcfe8f7);
    Color skyBottom = Color::Hex(0x8fb4c9);
    Vector3 sunDirection{-0.3f, -0.6f, 1.0f};  // the way the sunlight travels
    float sunSize = 0.0f;                       // 0: no sun disc; ~0.03 a small sun

    static std::shared_ptr<Material> Create(Shader shader, const Color& color = Color::white());
    static std::shared_ptr<Material> CreateSky(const Color& top, const Color& horizon, const Color& bottom);
    // A copy that can be changed without touching this one (textures stay shared).
    std::shared_ptr<Material> Clone() const;

    // "Red" or "Materials/Red" → assets/resources/Materials/Red.json; cached, so loading the same
    // name twice gives the same material. Null with `error` ("<file>: <problem>") on failure.
    static std::shared_ptr<Material> Load(std::string_view name, std::string* error = nullptr);
    // Parses the material file format from text (for tests and tools); `file` names errors.
    static std::shared_ptr<Material> Parse(std::string_view json, std::string_view file, std::string* error);
    static bool ParseShader(std::string_view name, Shader& out);  // "lit", "unlit", ... (case-insensitive)
    static const char* ShaderName(Shader s);

    int queue() const;
    bool blended() const { return queue() >= 2500; }
};

// "#rgb", "#rrggbb", "#rrggbbaa" → colour; false when the text is not one of these.
bool ParseHexColor(std::string_view text, Color& out);

struct RenderSettings {
    // The sky drawn behind everything by cameras that clear with Skybox. A Sky material gives
    // the gradient; any other material gives a flat sky of its colour; null → the camera's
    // background colour.
    static inline std::shared_ptr<Material> skybox;
    static inline Color ambientLight = Color(0.42f, 0.44f, 0.50f);
    static inline bool fog = false;
    static inline Color fogColor = Color::Hex(0xcfe8f7);
    // When set and the skybox is a Sky material, fog uses its horizon colour instead of fogColor,
    // so distant objects melt into the horizon.
    static inline bool fogMatchesSky = true;
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;

    static void Reset();
    // The colour fog blends into with the current settings.
    static Color EffectiveFogColor();
};

}  // namespace eng

template <>
struct eng::AssetTypeName<eng::Material> {
    static constexpr const char* value = "Material";
};
template <>
struct eng::AssetTypeName<eng::Texture> {
    static constexpr const char* value = "Texture";
};
