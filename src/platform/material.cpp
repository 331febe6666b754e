/*
 * Turns image files, generated patterns and JSON material files into shared Texture and Material
 * objects, and uploads texture pixels to OpenGL on demand. Material::Load finds a file and hands
 * its text to Parse, which reads colours, vectors and textures through small helpers that report
 * failure by returning false. Both Load functions keep what they loaded in a cache for the life of
 * the process, so callers asking for the same name share one object. Pixels are RGBA, four bytes
 * each, with the bottom row first. The loaders are registered with Assets during static
 * initialisation, and the fog and sky defaults sit at the end.
 */
#include "platform/resources.h"
#include "platform/material.h"

#include <epoxy/gl.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "platform/assets.h"
#include "platform/gl_context.h"
#include "platform/log.h"

namespace eng {

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
    // cast.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

// ---- colours ----

bool ParseHexColor(std::string_view t, Color& out) {
    // Accepts three, six or eight digits after the #. out is written only on success, so a
    // caller's default survives a bad text.
    if (t.empty() || t[0] != '#') return false;
    t.remove_prefix(1);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // All digits are checked before any is used, so the arithmetic below never meets the -1 that
    // hex returns for a bad one.
    for (char c : t)
        if (hex(c) < 0) return false;
    // Joins two digits into a byte and scales it to 0..1: "80" is 8 * 16 + 0 = 128, and 128 / 255
    // is about 0.502.
    auto byte = [&](size_t i) { return (hex(t[i]) * 16 + hex(t[i + 1])) / 255.0f; };
    if (t.size() == 3) {
        // Dividing by 15 equals doubling the digit: 8 / 15 is the same as 0x88 / 255, so #f80 and
        // #ff8800 give the same colour.
        out = {hex(t[0]) / 15.0f, hex(t[1]) / 15.0f, hex(t[2]) / 15.0f, 1.0f};
        return true;
    }
    if (t.size() == 6 || t.size() == 8) {
        out = {byte(0), byte(2), byte(4), t.size() == 8 ? byte(6) : 1.0f};
        return true;
    }
    return false;
}

// ---- textures ----

Texture::~Texture() {
    // A GL name means something only in the context that made it. After the context has been
    // replaced, the same number may belong to another texture, so it is deleted only when the
    // generation still matches and a context is current.
    if (glName_ && glGeneration_ == GlContext::generation() && GlContext::current()) glDeleteTextures(1, &glName_);
}

// rgba must hold at least width * height * 4 bytes, which are copied in the order given. Negative
// sizes become 0 and give an empty texture.
std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba) {
    auto t = std::make_shared<Texture>();
    t->width = std::max(width, 0);
    t->height = std::max(height, 0);
    t->pixels.assign(rgba, rgba + static_cast<size_t>(t->width) * t->height * 4);
    return t;
}

std::shared_ptr<Texture> Texture::Load(std::string_view pathIn, std::string* error) {
    // Keyed by the path as the caller wrote it, so a relative and an absolute path to one file
    // load twice. Failures are not stored, so the next call tries the file again and logs again.
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
    if (auto it = cache.find(pathIn); it != cache.end()) return it->second;
    std::string path(pathIn);
    if (path.empty() || path[0] != '/') path = Resources::assetDir() + "/" + path;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and is not used further.
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        std::string msg = std::string(pathIn) + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
        if (error) *error = msg;
        Log::Write("Texture: " + msg);
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->name = std::string(pathIn);
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<size_t>(w) * h * 4);
    // Image files list rows top to bottom; GL wants the bottom row first.
    for (int y = 0; y < h; ++y)
        std::memcpy(&t->pixels[static_cast<size_t>(y) * w * 4], data + static_cast<size_t>(h - 1 - y) * w * 4,
                    static_cast<size_t>(w) * 4);
    stbi_image_free(data);
    cache.emplace(std::string(pathIn), t);
    return t;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, const Color& a, const Color& b) {
    // At least one pixel and one cell, which also keeps the division by size below from dividing
    // by zero.
    size = std::max(size, 1);
    cells = std::max(cells, 1);
    auto t = std::make_shared<Texture>();
    t->name = "checker";
    t->width = t->height = size;
    t->pixels.resize(static_cast<size_t>(size) * size * 4);
    t->filter = Filter::Point;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Multiplying before dividing spreads the cells evenly even when size is not a
            // multiple of cells. With size 64 and cells 8, x = 7 gives 56 / 64 = 0 and x = 8 gives
            // 1, so the colour changes every 8 pixels. The bottom-left cell has colour a.
            const bool odd = ((x * cells / size) + (y * cells / size)) % 2 != 0;
            const Color& c = odd ? b : a;
            uint8_t* p = &t->pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    return t;
}

std::shared_ptr<Texture> Texture::Gradient(int width, int height, const Color& top, const Color& bottom) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto t = std::make_shared<Texture>();
    t->name = "gradient";
    t->width = width;
    t->height = height;
    // With repeat, filtering at the edges would blend the top colour into the bottom one.
    t->wrap = Wrap::Clamp;
    t->pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Row 0 is the bottom. Dividing by height - 1 makes the last row exactly the top colour
        // (63 / 63 = 1 for height 64); a single row takes the midpoint, which avoids dividing by
        // zero.
        const Color c = Color::Lerp(bottom, top, height > 1 ? static_cast<float>(y) / (height - 1) : 0.5f);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &t->pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    }
    return t;
}

std::shared_ptr<Texture> Texture::White() {
    // One texture shared by all callers, so a change made to it shows everywhere it is used.
    static std::shared_ptr<Texture> white = [] {
        const uint8_t px[4] = {255, 255, 255, 255};
        auto t = FromPixels(1, 1, px);
        t->name = "white";
        t->mipmaps = false;
        return t;
    }();
    return white;
}

// Needs a current GL context. Changed pixels or sampling settings reach GL only when version_
// differs from the version last uploaded. The early return does not bind the texture, whereas an
// upload leaves it bound, so callers must bind the returned name themselves.
uint32_t Texture::Upload() const {
    const uint32_t gen = GlContext::generation();
    if (glName_ && glGeneration_ == gen && glVersion_ == version_) return glName_;
    if (!glName_ || glGeneration_ != gen) {
        // The old name belonged to an earlier context, so it is forgotten rather than deleted.
        glName_ = 0;
        glGenTextures(1, &glName_);
        glGeneration_ = gen;
    }
    glBindTexture(GL_TEXTURE_2D, glName_);
    // The rows are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With no pixels, null makes GL allocate the storage and leave its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    const bool mips = mipmaps && filter == Filter::Bilinear && width > 1 && height > 1;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = filter == Filter::Point ? GL_NEAREST : GL_LINEAR;
    // A mipmap filter on a texture without its mip levels makes it incomplete in GL, so the filter
    // falls back to plain linear when none were generated.
    const GLint min = filter == Filter::Point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    const GLint wrapMode = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    glVersion_ = version_;
    return glName_;
}

// ---- materials ----

std::shared_ptr<Material> Material::Create(Shader shader, const Color& color) {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = color;
    // An emissive material glows in its own colour unless told otherwise; Parse applies the same
    // rule.
    if (shader == Shader::Emissive) m->emission = color;
    return m;
}

std::shared_ptr<Material> Material::CreateSky(const Color& top, const Color& horizon, const Color& bottom) {
    auto m = std::make_shared<Material>();
    m->name = "Sky";
    m->shader = Shader::Sky;
    m->skyTop = top;
    m->skyHorizon = horizon;
    m->skyBottom = bottom;
    m->color = horizon;
    return m;
}

// The copy has its own settings but shares the texture object with the original. The suffix is
// added once, so a clone of a clone keeps the same name, and an unnamed material stays unnamed.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    if (!m->name.empty() && m->name.find(" (Instance)") == std::string::npos) m->name += " (Instance)";
    return m;
}

int Material::queue() const {
    // Zero or more is an explicit choice; a negative value means the queue follows from the
    // shader.
    if (renderQueue >= 0) return renderQueue;
    return shader == Shader::Transparent || shader == Shader::Additive ? 3000 : 2000;
}

// Ignores case and accepts aliases, so "Standard" parses as Lit, which ShaderName writes back as
// "lit". out is left alone for an unknown name.
bool Material::ParseShader(std::string_view name, Shader& out) {
    static const std::pair<const char*, Shader> names[] = {
        {"lit", Shader::Lit},           {"standard", Shader::Lit},         {"unlit", Shader::Unlit},
        {"transparent", Shader::Transparent}, {"emissive", Shader::Emissive}, {"additive", Shader::Additive},
        {"sky", Shader::Sky},           {"skybox", Shader::Sky},
    };
    const std::string l = Lower(name);
    for (const auto& [n, s] : names)
        if (l == n) {
            out = s;
            return true;
        }
    return false;
}

const char* Material::ShaderName(Shader s) {
    switch (s) {
        case Shader::Lit: return "lit";
        case Shader::Unlit: return "unlit";
        case Shader::Transparent: return "transparent";
        case Shader::Emissive: return "emissive";
        case Shader::Additive: return "additive";
        case Shader::Sky: return "sky";
    }
    return "lit";
}

namespace {

using nlohmann::json;

// Takes a hex string or an array of three or four numbers, with alpha 1 when the fourth is absent.
// Array numbers are neither scaled nor clamped, so [2, 1, 0.5] keeps its 2. out changes only on
// success.
bool ReadColor(const json& v, Color& out) {
    if (v.is_string()) return ParseHexColor(v.get<std::string>(), out);
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            c[i] = v[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

bool ReadVec3(const json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    // Checked before any conversion, because get<float> throws on a value that is not a number.
    for (size_t i = 0; i < 3; ++i)
        if (!v[i].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

// A string is a file path; an object asks for a generated pattern, and checker wins if both keys
// are present. On failure err holds the reason, which Parse puts behind the file and key.
bool ReadTexture(const json& v, std::shared_ptr<Texture>& out, std::string& err) {
    if (v.is_string()) {
        out = Texture::Load(v.get<std::string>(), &err);
        return out != nullptr;
    }
    if (v.is_object() && v.contains("checker")) {
        const json& c = v["checker"];
        Color a = Color::white(), b = Color(0.8f, 0.8f, 0.8f);
        if (!c.is_array() || c.size() != 3 || !c[0].is_number_integer() || !ReadColor(c[1], a) || !ReadColor(c[2], b)) {
            err = "checker wants [cells, colourA, colourB]";
            return false;
        }
        out = Texture::Checker(64, c[0].get<int>(), a, b);
        return true;
    }
    if (v.is_object() && v.contains("gradient")) {
        const json& g = v["gradient"];
        Color top, bottom;
        if (!g.is_array() || g.size() != 2 || !ReadColor(g[0], top) || !ReadColor(g[1], bottom)) {
            err = "gradient wants [topColour, bottomColour]";
            return false;
        }
        // Four columns are enough, since the colour changes only from row to row.
        out = Texture::Gradient(4, 64, top, bottom);
        return true;
    }
    err = "a texture is a file path, {\"checker\": [...]} or {\"gradient\": [...]}";
    return false;
}

std::string ResourceDir() { return Resources::assetDir() + "/resources/"; }

}  // namespace

// Strict and all or nothing: an unknown key, a value of the wrong type or a texture that fails to
// load rejects the whole file. Keys that are absent keep the defaults of a new Material.
std::shared_ptr<Material> Material::Parse(std::string_view text, std::string_view file, std::string* error) {
    auto fail = [&](const std::string& key, const std::string& problem) -> std::shared_ptr<Material> {
        if (error) *error = std::string(file) + ": " + (key.empty() ? "" : key + ": ") + problem;
        return nullptr;
    };
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("", "not valid JSON");
    if (!doc.is_object()) return fail("", "a material file holds one JSON object");
    auto m = std::make_shared<Material>();
    // nlohmann's object visits its keys in sorted order, so color and emission come before shader.
    // Whether emission should follow color can therefore be decided only after the loop.
    bool emissionSet = false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "shader") {
            if (!v.is_string() || !ParseShader(v.get<std::string>(), m->shader))
                return fail(k, "unknown shader (lit, unlit, transparent, emissive, additive, sky)");
        } else if (k == "color" || k == "emission" || k == "skyTop" || k == "skyHorizon" || k == "skyBottom") {
            Color c;
            if (!ReadColor(v, c)) return fail(k, "a colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
            if (k == "color") m->color = c;
            else if (k == "emission") m->emission = c, emissionSet = true;
            else if (k == "skyTop") m->skyTop = c;
            else if (k == "skyHorizon") m->skyHorizon = c;
            else m->skyBottom = c;
        } else if (k == "smoothness" || k == "sunSize") {
            if (!v.is_number()) return fail(k, "expected a number");
            (k == "smoothness" ? m->smoothness : m->sunSize) = v.get<float>();
        } else if (k == "doubleSided") {
            if (!v.is_boolean()) return fail(k, "expected true or false");
            m->doubleSided = v.get<bool>();
        } else if (k == "renderQueue") {
            if (!v.is_number_integer()) return fail(k, "expected an integer");
            m->renderQueue = v.get<int>();
        } else if (k == "sunDirection") {
            if (!ReadVec3(v, m->sunDirection)) return fail(k, "expected [x, y, z]");
        } else if (k == "texture") {
            std::string err;
            if (!ReadTexture(v, m->mainTexture, err)) return fail(k, err);
        } else if (k == "textureScale" || k == "textureOffset") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return fail(k, "expected [x, y]");
            (k == "textureScale" ? m->mainTextureScale : m->mainTextureOffset) = {v[0].get<float>(), v[1].get<float>()};
        } else if (k == "name") {
            if (!v.is_string()) return fail(k, "expected a string");
            m->name = v.get<std::string>();
        } else {
            return fail(k, "unknown key");
        }
    }
    // {"shader": "emissive", "color": "#ff0000"} thus gets a red emission, while an explicit
    // emission, even black, is kept.
    if (m->shader == Shader::Emissive && !emissionSet) m->emission = m->color;
    return m;
}

std::shared_ptr<Material> Material::Load(std::string_view nameIn, std::string* error) {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
    std::string name(nameIn);
    // "Rock", "Rock.json" and "Materials/Rock" all become "Materials/Rock", so they share one
    // cache entry.
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    if (!name.starts_with("Materials/")) name = "Materials/" + name;
    // Everyone who loads this name gets the same object; a caller that wants to change it alone
    // should Clone it first.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string rel = "resources/" + name + ".json";
    std::string text;
    if (!ReadFile(ResourceDir() + name + ".json", text)) {
        if (error) *error = rel + ": no such material file";
        return nullptr;
    }
    auto m = Parse(text, rel, error);
    if (!m) return nullptr;
    // A file without a name takes the last part of its path: "Materials/Props/Rock" becomes
    // "Rock".
    if (m->name.empty()) m->name = name.substr(name.rfind('/') + 1);
    cache.emplace(name, m);
    return m;
}

// Content names materials and textures by name in asset fields.
static const bool kMaterialLoaders = [] {
    // Runs before main. The shared_ptr<void> still destroys a Material correctly, but whoever
    // receives it must cast back to the type registered under this name.
    Assets::RegisterLoader("Material", [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
        return Material::Load(name, &error);
    });
    Assets::RegisterLoader("Texture", [](std::string_view name, std::string& error) -> std::shared_ptr<void> {
        return Texture::Load(name, &error);
    });
    return true;
}();

// ---- render settings ----

void RenderSettings::Reset() {
    // Drops only this reference; a sky that came from Material::Load stays in its cache.
    skybox.reset();
    ambientLight = Color(0.42f, 0.44f, 0.50f);
    fog = false;
    fogColor = Color::Hex(0xcfe8f7);
    fogMatchesSky = true;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
}

Color RenderSettings::EffectiveFogColor() {
    // Fog in the horizon colour lets distant objects fade into the sky. Without a skybox, or with
    // one that uses another shader, there is no horizon colour to match and fogColor applies.
    if (fogMatchesSky && skybox && skybox->shader == Material::Shader::Sky) return skybox->skyHorizon;
    return fogColor;
}

}  // namespace eng
