/*
 * Paints a model into a sprite on the CPU and gives that sprite to the card's Image. Awake names
 * the sprite and registers a painter for it; when the painter runs, Picture takes the model's
 * triangles in view space, fits them to an enlarged buffer, fills them with a depth test, averages
 * the result down and adds the outline. The name from SpriteName is the key by which cards share a
 * picture, so the model, texture and view all go into it.
 */
#include "shop/ShopModelIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/models.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/ui.h"

using namespace eng;

REFLECT(ShopModelIcon, "ShopModelIcon") { REFLECT_FIELDS(_model, _texture, _yaw, _pitch); }

namespace {

// Each sprite pixel is averaged from 2 x 2 samples, so the working buffer is 512 x 320 for a 256 x
// 160 sprite.
constexpr int kScale = 2;                   // supersampling
constexpr float kMargin = 0.08f;            // of the sprite's size, on every side
constexpr float kOutline = 2.5f;            // pixels of the sprite

struct Tri {
    Vector3 a, b, c;  // view space: x right, y up, z towards the viewer
    Color color;
    Vector2 ua, ub, uc;  // texture coordinates from the side view
};

// Every triangle of the model's visible renderers in view space.
std::vector<Tri> Triangles(const std::string& model, float yaw, float pitch) {
    std::vector<Tri> out;
    // The model lives in a temporary world that ends with this function, so the triangles hold
    // copies of positions and colours and no pointers into it.
    World scratch;
    GameObject* root = Models::Build(scratch, model);
    if (!root) return out;
    // The right-hand rotation applies first: the model turns about its up axis, then tilts about
    // the view's horizontal axis.
    const Quaternion view = Quaternion::Euler(pitch, 0, 0) * Quaternion::Euler(0, yaw, 0);
    std::vector<MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers, false);
    for (MeshRenderer* r : renderers) {
        const Mesh* mesh = r->drawMesh();
        if (!mesh || !r->enabled() || !r->sharedMaterial) continue;
        const Material& m = *r->sharedMaterial;
        // Glows and shells (additive, transparent) are effects, not the item.
        if (m.shader == Material::Shader::Transparent || m.shader == Material::Shader::Additive) continue;
        const Matrix4& toWorld = r->transform()->localToWorldMatrix();
        // Three indices make a triangle; one or two left over at the end are ignored.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            Tri t;
            Vector3* p[3] = {&t.a, &t.b, &t.c};
            Color c = m.color;
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = mesh->vertices[mesh->indices[i + static_cast<size_t>(k)]];
                *p[k] = view * toWorld.MultiplyPoint(v.position);
                // The first corner's colour tints the whole triangle, which keeps the shading
                // flat.
                if (k == 0) c = c * v.color;
            }
            t.color = c;
            // An alpha of 2 lies outside the normal 0 to 1 range, and Picture recognises it by
            // testing for more than 1.5.
            if (m.shader == Material::Shader::Emissive) t.color.a = 2.0f;  // marks "lit by itself"
            out.push_back(t);
        }
    }
    return out;
}

}  // namespace

std::vector<uint8_t> ShopModelIcon::Picture(const std::string& model, const std::string& texture, float yaw,
                                            float pitch) {
    const int w = kWidth * kScale, h = kHeight * kScale;
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    std::vector<Tri> tris = Triangles(model, yaw, pitch);
    // With no triangles the buffer is still all zero, which is a fully transparent picture.
    if (tris.empty()) return rgba;
    // Fit the model's extent into the picture.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Tri& t : tris)
        for (const Vector3* p : {&t.a, &t.b, &t.c}) {
            lo = {std::min(lo.x, p->x), std::min(lo.y, p->y), std::min(lo.z, p->z)};
            hi = {std::max(hi.x, p->x), std::max(hi.y, p->y), std::max(hi.z, p->z)};
        }
    const float availW = w * (1 - 2 * kMargin), availH = h * (1 - 2 * kMargin);
    // The smaller of the two scales keeps the proportions and fits both ways. A model 2 wide and 1
    // high allows 430.08 / 2 = 215.04 across and 268.8 / 1 upwards, so 215.04 is used. The 1e-4
    // floor avoids dividing by zero for a model with no extent on one axis.
    const float s = std::min(availW / std::max(hi.x - lo.x, 1e-4f), availH / std::max(hi.y - lo.y, 1e-4f));
    const float cx = (lo.x + hi.x) * 0.5f, cy = (lo.y + hi.y) * 0.5f;
    // The y axis flips because rows run downwards while view space points up. The z value stays
    // unscaled, as it is used only to compare depths.
    auto toPx = [&](const Vector3& p) { return Vector3{w * 0.5f + (p.x - cx) * s, h * 0.5f - (p.y - cy) * s, p.z}; };
    std::shared_ptr<Texture> tex;
    if (!texture.empty()) tex = Texture::Load(texture);
    const Vector3 light = Vector3{-0.45f, 0.75f, 0.55f}.normalized();

    // A larger z is nearer the viewer, so minus infinity lets the first triangle on a pixel win.
    std::vector<float> depth(static_cast<size_t>(w) * h, -std::numeric_limits<float>::infinity());
    std::vector<Color> color(static_cast<size_t>(w) * h, Color(0, 0, 0, 0));
    for (const Tri& t : tris) {
        const Vector3 a = toPx(t.a), b = toPx(t.b), c = toPx(t.c);
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Triangles seen edge-on cover no pixels, and their area is a divisor below.
        if (std::fabs(area) < 1e-6f) continue;
        Vector3 n = Vector3::Cross(t.b - t.a, t.c - t.a);
        if (n.sqrMagnitude() < 1e-14f) continue;
        n = n.normalized();
        if (n.z < 0) n = -n;  // both faces of thin parts
        const bool glow = t.color.a > 1.5f;
        // Lit faces range from 0.42 when turned away from the light to 1.12 when facing it.
        // Glowing parts take 1.15 whatever their direction, and the clamp below cuts off any
        // excess.
        const float shade = glow ? 1.15f : 0.42f + 0.7f * std::max(0.0f, Vector3::Dot(n, light));
        // The triangle's bounding box is cut to the buffer, so the loops below cannot index
        // outside it.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Samples are taken at pixel centres.
                const float px = x + 0.5f, py = y + 0.5f;
                // These are the weights of the three corners. Dividing by the signed area makes
                // them positive inside the triangle for either winding, so a negative weight means
                // the pixel lies outside.
                const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                const size_t i = static_cast<size_t>(y) * w + x;
                // At equal depth the triangle drawn first stays.
                if (z <= depth[i]) continue;
                depth[i] = z;
                Color base = t.color;
                if (tex && !glow && tex->width > 0 && tex->height > 0) {
                    // The camouflage laid over the side view, a few repeats along the gun.
                    const int tx = ((x * 3 / 2) % tex->width + tex->width) % tex->width;
                    // The pattern follows picture coordinates and not the model's own. In a
                    // texture 128 wide, column 100 becomes 150 and wraps to 22. The texel replaces
                    // the material colour, and shading is applied afterwards.
                    const int ty = ((y * 3 / 2) % tex->height + tex->height) % tex->height;
                    const uint8_t* q = &tex->pixels[(static_cast<size_t>(ty) * tex->width + tx) * 4];
                    base = Color(q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1.0f);
                }
                color[i] = Color(Mathf::Clamp01(base.r * shade), Mathf::Clamp01(base.g * shade),
                                 Mathf::Clamp01(base.b * shade), 1.0f);
            }
    }
    // Down-sample, then a dark outline round the covered pixels.
    std::vector<float> cover(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    std::vector<Color> avg(static_cast<size_t>(kWidth) * kHeight, Color(0, 0, 0, 0));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Color sum(0, 0, 0, 0);
            int n = 0;
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx) {
                    const Color& c = color[static_cast<size_t>(y * kScale + dy) * w + (x * kScale + dx)];
                    if (c.a > 0) {
                        // Only covered samples are summed, so the empty background does not darken
                        // the edges. Coverage is kept apart: 3 of 4 samples give 0.75.
                        sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b, 0);
                        ++n;
                    }
                }
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            cover[i] = static_cast<float>(n) / (kScale * kScale);
            if (n > 0) avg[i] = Color(sum.r / n, sum.g / n, sum.b / n, 1);
        }
    const Color ink(0.06f, 0.07f, 0.12f, 1.0f);
    // Rounded up to 3, so the search square holds every pixel the outline can reach.
    const int r = static_cast<int>(std::ceil(kOutline));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            float rim = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= kWidth || yy >= kHeight) continue;
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    if (d > kOutline + 0.5f) continue;
                    // The outline is at full strength up to 2 pixels from a covered pixel, about
                    // 0.76 at one 2.24 away, and fades to nothing at 3.
                    rim = std::max(rim, cover[static_cast<size_t>(yy) * kWidth + xx] * Mathf::Clamp01(kOutline + 0.5f - d));
                }
            const float a = cover[i];
            // Partly covered edge pixels blend into the ink, so the item runs smoothly into its
            // outline.
            const Color c = Color::Lerp(ink, avg[i], a);
            const float alpha = std::max(a, rim);
            uint8_t* o = &rgba[i * 4];
            o[0] = static_cast<uint8_t>(Mathf::Clamp01(a > 0 ? c.r : ink.r) * 255.0f + 0.5f);
            o[1] = static_cast<uint8_t>(Mathf::Clamp01(a > 0 ? c.g : ink.g) * 255.0f + 0.5f);
            o[2] = static_cast<uint8_t>(Mathf::Clamp01(a > 0 ? c.b : ink.b) * 255.0f + 0.5f);
            // Adding 0.5 before the cast rounds to the nearest byte.
            o[3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
        }
    return rgba;
}

std::string ShopModelIcon::SpriteName(const std::string& model, const std::string& texture, float yaw, float pitch) {
    std::string name = "model_icon:" + model;
    if (!texture.empty()) name += "+" + texture;
    // The default side view adds no suffix. For "guns/mp5" without a texture, yaw 45 and pitch 10
    // give "model_icon:guns/mp5@45,10".
    if (yaw != 90.0f || pitch != 0.0f)
        name += "@" + std::to_string(static_cast<int>(yaw)) + "," + std::to_string(static_cast<int>(pitch));
    return name;
}

void ShopModelIcon::Awake() {
    if (_model.empty()) return;
    const std::string name = SpriteName(_model, _texture, _yaw, _pitch);
    // A name that is already registered is reused, so a second card with the same look adds no
    // painter.
    if (!Sprites::Exists(name)) {
        // The painter may run after this component is gone, so it captures copies and not the
        // component itself.
        const std::string model = _model, texture = _texture;
        const float yaw = _yaw, pitch = _pitch;
        Sprites::RegisterLazy(name, kWidth, kHeight, {}, [name, model, texture, yaw, pitch] {
            const std::vector<uint8_t> px = Picture(model, texture, yaw, pitch);
            Sprites::Register(name, px.data(), kWidth, kHeight);
        });
    }
    if (auto* image = GetComponent<Image>()) {
        image->sprite = Sprites::Get(name);
        image->preserveAspect = true;
    }
}
