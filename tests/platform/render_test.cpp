// Cameras, materials, quality levels and the renderer. Camera maths and material rules run
// anywhere; the drawing tests render into a small headless EGL framebuffer and read pixels back
// (they skip when no EGL device can be created).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/alloc_counter.h"
#include "platform/gl_context.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/near_camera.h"
#include "platform/quality.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/screenshot.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/ui_internal.h"

using namespace eng;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

GameObject* MakeCamera(World& w, const Vector3& pos, const Vector3& euler, const char* tag = "MainCamera") {
    GameObject* go = GameObject::Create("Camera", &w);
    go->tag = tag;
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    go->AddComponent<Camera>();
    return go;
}

MeshRenderer* MakeRenderer(World& w, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& pos,
                           const Vector3& scale = {1, 1, 1}, const Vector3& euler = {}) {
    GameObject* go = GameObject::Create("Thing", &w);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetEulerAngles(euler);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterial = std::move(mat);
    return r;
}

// Screen::width/height drive the camera conversions; tests set a portrait phone screen.
class ScreenScope {
public:
    ScreenScope(int w, int h) : w_(Screen::width), h_(Screen::height) {
        Screen::width = w;
        Screen::height = h;
    }
    ~ScreenScope() {
        Screen::width = w_;
        Screen::height = h_;
    }

private:
    int w_, h_;
};

}  // namespace

// ---- camera maths ----

struct ProjectionCase {
    const char* what;
    Vector3 cameraPos, cameraEuler;
    Vector3 world;
    Vector3 screen;  // expected pixel position and depth
};

TEST(CameraMath, WorldToScreenAndBack) {
    ScreenScope screen(540, 960);
    // Half way to the right edge / top edge at depth 10 with a 60 degree vertical field of view.
    const float halfRight = 0.5f * 10.0f * std::tan(30.0f * kDeg2Rad) * (540.0f / 960.0f);
    const float halfUp = 0.5f * 10.0f * std::tan(30.0f * kDeg2Rad);
    const ProjectionCase cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {270, 480, 10}},
        {"to the right", {0, 0, 0}, {0, 0, 0}, {halfRight, 0, 10}, {405, 480, 10}},
        {"above", {0, 0, 0}, {0, 0, 0}, {0, halfUp, 10}, {270, 720, 10}},
        {"moved camera", {5, 2, -3}, {0, 0, 0}, {5, 2, 7}, {270, 480, 10}},
        {"yawed 90: right is -z", {0, 0, 0}, {0, 90, 0}, {10, 0, -halfRight}, {405, 480, 10}},
        {"pitched 90: looks down", {0, 20, 0}, {90, 0, 0}, {0, 10, 0}, {270, 480, 10}},
        {"behind: negative depth", {0, 0, 0}, {0, 0, 0}, {0, 0, -4}, {270, 480, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        World::SetCurrent(&w);
        auto* cam = MakeCamera(w, c.cameraPos, c.cameraEuler)->GetComponent<Camera>();
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-2f, "WorldToScreenPoint");
        if (c.screen.z > 0) ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f, "ScreenToWorldPoint");
        World::SetCurrent(nullptr);
    }
}

TEST(CameraMath, RaysThroughPixels) {
    ScreenScope screen(540, 960);
    World w;
    World::SetCurrent(&w);
    for (const Vector3 euler : {Vector3{0, 0, 0}, Vector3{30, 0, 0}, Vector3{10, -135, 0}}) {
        GameObject* go = MakeCamera(w, {1, 2, 3}, euler);
        auto* cam = go->GetComponent<Camera>();
        const Vector3 fwd = go->transform()->forward();
        const Ray centre = cam->ScreenPointToRay({270, 480, 0});
        ExpectNear(centre.direction, fwd, 1e-5f, "centre ray is the camera's forward");
        ExpectNear(centre.origin, Vector3{1, 2, 3} + fwd * cam->nearClipPlane, 1e-4f, "starts on the near plane");
        // A ray through a pixel passes through what WorldToScreenPoint puts at that pixel.
        const Vector3 target = go->transform()->TransformPoint({-1.5f, 0.7f, 6.0f});
        const Ray r = cam->ScreenPointToRay(cam->WorldToScreenPoint(target));
        const Vector3 toTarget = (target - r.origin).normalized();
        ExpectNear(r.direction, toTarget, 1e-4f, "ray through a projected point");
        w.DestroyImmediate(go);
    }
    World::SetCurrent(nullptr);
}

TEST(CameraMain, PrefersTheTaggedEnabledCamera) {
    World w;
    World::SetCurrent(&w);
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = MakeCamera(w, {}, {}, "Untagged")->GetComponent<Camera>();
    a->depth = 5;
    auto* b = MakeCamera(w, {}, {}, "Untagged")->GetComponent<Camera>();
    b->depth = 1;
    EXPECT_EQ(Camera::main(), b);  // lowest depth without a tag
    auto* tagged = MakeCamera(w, {}, {}, "MainCamera")->GetComponent<Camera>();
    tagged->depth = 9;
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    tagged->SetEnabled(true);
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), b);
    w.DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::main(), a);
    // A tag set during the frame is seen from the next frame on.
    a->gameObject()->tag = "MainCamera";
    ++Time::frameCount;
    EXPECT_EQ(Camera::main(), a);
    World::SetCurrent(nullptr);
}

// ---- materials ----

TEST(Materials, RendererMaterialIsAPrivateCopyMadeOnce) {
    World w;
    World::SetCurrent(&w);
    auto shared = Material::Create(Material::Shader::Lit, Color::red());
    shared->name = "Red";
    auto* r1 = MakeRenderer(w, Mesh::Box(), shared, {});
    auto* r2 = MakeRenderer(w, Mesh::Box(), shared, {});

    r1->material()->color = Color(0, 0, 1);
    EXPECT_NE(r1->sharedMaterial, shared);
    EXPECT_EQ(r1->sharedMaterial->name, "Red (Instance)");
    EXPECT_EQ(shared->color, Color::red());  // the shared material is untouched
    EXPECT_EQ(r2->sharedMaterial, shared);
    const Material* instance = r1->material().get();
    EXPECT_EQ(r1->material().get(), instance);  // cloned once
    EXPECT_TRUE(r1->hasOwnMaterial());
    EXPECT_FALSE(r2->hasOwnMaterial());

    // A copy of the object shares the instance until it asks for its own.
    GameObject* copy = Instantiate(r1->gameObject());
    auto* rc = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(rc->sharedMaterial.get(), instance);
    rc->material()->color = Color(0, 1, 0);
    EXPECT_NE(rc->sharedMaterial.get(), instance);
    EXPECT_EQ(r1->sharedMaterial->color, Color(0, 0, 1));

    // Assigning another shared material: the next material() copies that one.
    auto other = Material::Create(Material::Shader::Unlit, Color::white());
    r1->sharedMaterial = other;
    EXPECT_FALSE(r1->hasOwnMaterial());
    EXPECT_EQ(r1->material()->shader, Material::Shader::Unlit);
    EXPECT_NE(r1->sharedMaterial, other);

    auto* bare = MakeRenderer(w, Mesh::Box(), nullptr, {});
    EXPECT_EQ(bare->material()->shader, Material::Shader::Lit);  // a default white material
    World::SetCurrent(nullptr);
}

TEST(Materials, FileFormat) {
    std::string err;
    auto m = Material::Parse(R"({"shader": "Emissive", "color": "#ff8800", "smoothness": 0.5})", "m.json", &err);
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->shader, Material::Shader::Emissive);
    EXPECT_NEAR(m->color.g, 0x88 / 255.0f, 1e-6f);
    EXPECT_EQ(m->emission, m->color);  // emissive glows in its colour unless told otherwise
    EXPECT_FALSE(m->blended());

    m = Material::Parse(R"({"shader": "transparent", "color": [1, 1, 1, 0.5], "doubleSided": true})", "t.json", &err);
    ASSERT_TRUE(m) << err;
    EXPECT_TRUE(m->blended());
    EXPECT_EQ(m->queue(), 3000);
    EXPECT_FLOAT_EQ(m->color.a, 0.5f);

    m = Material::Parse(R"({"shader": "sky", "skyTop": "#0000ff", "skyHorizon": "#ffffff", "sunSize": 0.05})", "s.json",
                        &err);
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->skyTop, Color(0, 0, 1));

    const std::pair<const char*, const char*> bad[] = {
        {R"({"shader": "glossy"})", "x.json: shader: unknown shader"},
        {R"({"color": "#ff88"})", "x.json: color: a colour is"},
        {R"({"colour": "#ff8800"})", "x.json: colour: unknown key"},
        {R"({"renderQueue": 2000.5})", "x.json: renderQueue: expected an integer"},
        {R"({"texture": {"checker": [8, "#fff"]}})", "x.json: texture: checker wants"},
        {R"({"shader": )", "x.json: not valid JSON"},
    };
    for (const auto& [json, want] : bad) {
        err.clear();
        EXPECT_FALSE(Material::Parse(json, "x.json", &err)) << json;
        EXPECT_EQ(err.rfind(want, 0), 0u) << err;
    }
    EXPECT_FALSE(Material::Load("NoSuchMaterial", &err));
    EXPECT_EQ(err, "resources/Materials/NoSuchMaterial.json: no such material file");
}

TEST(Quality, LevelsFromTheSettingsFile) {
    const int before = QualitySettings::GetQualityLevel();
    ASSERT_EQ(QualitySettings::levelCount(), 7);
    EXPECT_EQ(QualitySettings::names().front(), "VeryLow");
    EXPECT_EQ(QualitySettings::names()[5], "Ultra");
    for (int level : {3, 4, 5}) EXPECT_TRUE(QualitySettings::level(level).postProcessing) << level;
    for (int level : {0, 1, 2, 6}) EXPECT_FALSE(QualitySettings::level(level).postProcessing) << level;
    Log::SetQuiet(true);
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 6);
    QualitySettings::SetQualityLevel(-1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    Log::SetQuiet(false);
    QualitySettings::SetQualityLevel(before);
}

// ---- drawing ----

namespace {

struct Rgb {
    int r, g, b;
};

class RenderGl : public ::testing::Test {
protected:
    static constexpr int W = 90, H = 160;

    void SetUp() override {
        Log::SetQuiet(true);
        ctx = GlContext::CreateHeadless(W, H);
        Log::SetQuiet(false);
        if (!ctx) GTEST_SKIP() << "no EGL device for headless rendering";
        World::SetCurrent(&world);
        quality = QualitySettings::GetQualityLevel();
        QualitySettings::SetQualityLevel(6);  // no post-processing unless a test asks
        RenderSettings::Reset();
        RenderSettings::skybox = Material::CreateSky(Color(0, 0, 1), Color(1, 1, 1), Color(0, 1, 0));
        camera = MakeCamera(world, {0, 0, 0}, {0, 0, 0});
        GameObject* sun = GameObject::Create("Sun", &world);
        sun->transform()->SetEulerAngles({30, 20, 0});  // from behind the camera, above
        sun->AddComponent<Light>();
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        if (!ctx) return;
        renderer.reset();
        RenderSettings::Reset();
        QualitySettings::SetQualityLevel(quality);
        World::SetCurrent(nullptr);
    }

    void Draw() {
        renderer->Render(world, W, H);
        pixels = Screenshot::Read(W, H);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(W * H * 4));
    }
    // x, y from the bottom left.
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Reddish(Rgb c) { return c.r > 120 && c.g < 80 && c.b < 80; }

    std::unique_ptr<GlContext> ctx;
    World world;
    GameObject* camera = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::vector<uint8_t> pixels;
    int quality = 0;
};

std::shared_ptr<Material> Lit(const Color& c) { return Material::Create(Material::Shader::Lit, c); }

}  // namespace

TEST_F(RenderGl, RedBoxInFrontOfTheSky) {
    MakeRenderer(world, Mesh::Box(), Lit(Color::red()), {0, 0, 5}, {2, 2, 2});
    Draw();
    const Rgb centre = At(W / 2, H / 2), top = At(W / 2, H - 1), bottom = At(W / 2, 0);
    EXPECT_TRUE(Reddish(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // Looking up the gradient goes from the white horizon towards the blue top; down towards green.
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, 150);
    EXPECT_GT(top.b, top.g + 60);
    EXPECT_GT(bottom.g, 200);
    EXPECT_LT(bottom.r, 150);
    EXPECT_GT(bottom.g, bottom.b + 60);
    EXPECT_EQ(renderer->frame().camera, camera->GetComponent<Camera>());
}

TEST_F(RenderGl, ImageIsNotMirroredAndInstancesKeepTheirColours) {
    // Same mesh, three materials that differ only in colour: one instanced draw.
    MakeRenderer(world, Mesh::Box(), Lit(Color::red()), {-1.5f, 0, 6}, {1, 1, 1});
    MakeRenderer(world, Mesh::Box(), Lit(Color(0, 1, 0)), {1.5f, 0, 6}, {1, 1, 1});
    MakeRenderer(world, Mesh::Box(), Lit(Color(0, 0, 1)), {0, 3, 10}, {1, 1, 1});
    MakeRenderer(world, Mesh::Box(), Lit(Color::red()), {0, 0, -6});  // behind the camera
    MakeRenderer(world, Mesh::Sphere(), Lit(Color::red()), {40, 0, 6});  // far outside the view
    Draw();
    EXPECT_EQ(renderer->stats().batches, 1);
    EXPECT_EQ(renderer->stats().visible, 3);
    EXPECT_EQ(renderer->stats().culled, 2);
    // The three boxes' triangles in one draw, plus the sky's single triangle in another.
    const long long boxTriangles = static_cast<long long>(Mesh::Box()->indices.size() / 3);
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().triangles, 3 * boxTriangles + 1);
    EXPECT_EQ(LastRenderStats().triangles, renderer->stats().triangles);
    // +x is on the right of a camera looking along +z; +y is up.
    auto project = [&](const Vector3& p) {
        ScreenScope s(W, H);
        return camera->GetComponent<Camera>()->WorldToScreenPoint(p);
    };
    const Vector3 left = project({-1.5f, 0, 5.5f}), right = project({1.5f, 0, 5.5f}), up = project({0, 3, 9.5f});
    EXPECT_LT(left.x, W / 2);
    const Rgb l = At(static_cast<int>(left.x), static_cast<int>(left.y));
    const Rgb r = At(static_cast<int>(right.x), static_cast<int>(right.y));
    const Rgb u = At(static_cast<int>(up.x), static_cast<int>(up.y));
    EXPECT_TRUE(Reddish(l)) << l.r << "," << l.g << "," << l.b;
    EXPECT_TRUE(r.g > 120 && r.r < 80 && r.b < 80) << r.r << "," << r.g << "," << r.b;
    EXPECT_TRUE(u.b > 120 && u.r < 80 && u.g < 80) << u.r << "," << u.g << "," << u.b;
}

struct FacingCase {
    const char* what;
    float yaw;  // the quad faces -z (the camera) at 0
    bool doubleSided;
    bool visible;
};

// The main camera does not draw the props it is about to fly through (a gate panel or a glass
// cylinder in front of its near plane would fill the screen); what is a little farther, and
// the large road and ground under it, still draw.
TEST_F(RenderGl, PropsAtTheCameraAreNotDrawnButTheRoadIs) {
    struct Case {
        const char* what;
        Vector3 pos, scale;
        bool drawn;
    };
    const Case cases[] = {
        {"a crate just ahead of the near plane", {0, 0, 1.2f}, {1, 1, 1}, false},
        {"a post the camera is inside", {0, 0, 0}, {0.4f, 3, 0.4f}, false},
        {"the same crate a few metres ahead", {0, 0, 4}, {1, 1, 1}, true},
        {"a road slab right under the camera", {0, -0.6f, 5}, {40, 1, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mat = Lit(Color::red());
        mat->doubleSided = true;
        MeshRenderer* r = MakeRenderer(world, Mesh::Box(), mat, c.pos, c.scale);
        Draw();
        EXPECT_EQ(renderer->stats().visible, c.drawn ? 1 : 0);
        EXPECT_EQ(renderer->stats().nearHidden, c.drawn ? 0 : 1);
        // Looking straight ahead: red where drawn (the slab shows below the horizon), sky where not.
        const Rgb seen = c.pos.y < 0 ? At(W / 2, 2) : At(W / 2, H / 2);
        EXPECT_EQ(Reddish(seen), c.drawn) << seen.r << "," << seen.g << "," << seen.b;
        r->gameObject()->SetActive(false);
    }
}

TEST(NearCamera, ReachAndBoxesUnderAPose) {
    // The near plane's corner at 0.3 with a 60 degree portrait view, plus the margin.
    const float reach = NearCamera::Reach(0.3f, 60.0f, 0.5625f);
    EXPECT_NEAR(reach, std::sqrt(0.09f + 0.03f + 0.03f * 0.5625f * 0.5625f) + NearCamera::kMargin, 1e-3f);
    const Bounds unit{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    // A plank 4 long along x, turned a quarter about y so it runs along z, its end towards the camera.
    const Matrix4 plank = Matrix4::TRS({0, 0, 2.0f + reach - 0.05f}, Quaternion::Euler(0, 90, 0), {4, 0.2f, 0.2f});
    const Matrix4 plankFar = Matrix4::TRS({0, 0, 2.0f + reach + 0.05f}, Quaternion::Euler(0, 90, 0), {4, 0.2f, 0.2f});
    const Matrix4 wide = Matrix4::TRS({0, 0, 0}, Quaternion::identity(), {NearCamera::kNearHideMaxSize + 0.1f, 1, 1});
    EXPECT_TRUE(NearCamera::Hides(plank, unit, {0, 0, 0}, {1, 0, 0}, 0.0f, reach));
    EXPECT_FALSE(NearCamera::Hides(plankFar, unit, {0, 0, 0}, {1, 0, 0}, 0.0f, reach));
    EXPECT_FALSE(NearCamera::Hides(wide, unit, {0, 0, 0}, {1, 0, 0}, 0.0f, reach));  // too big to be a prop
    // A crate ahead on the view axis is hidden only within the look-ahead stretch; one beside
    // the camera's way at the same distance is not.
    const float ahead = NearCamera::kLookAhead + reach + 0.5f - 0.05f;
    const Matrix4 crate = Matrix4::TRS({0, 0, ahead}, Quaternion::identity(), {1, 1, 1});
    const Matrix4 aside = Matrix4::TRS({ahead, 0, 0}, Quaternion::identity(), {1, 1, 1});
    EXPECT_TRUE(NearCamera::Hides(crate, unit, {0, 0, 0}, {0, 0, 1}, NearCamera::kLookAhead, reach));
    EXPECT_FALSE(NearCamera::Hides(crate, unit, {0, 0, 0}, {0, 0, 1}, 0.0f, reach));
    EXPECT_FALSE(NearCamera::Hides(aside, unit, {0, 0, 0}, {0, 0, 1}, NearCamera::kLookAhead, reach));
}

TEST_F(RenderGl, BackFacesAreCulledUnlessDoubleSided) {
    const FacingCase cases[] = {
        {"facing the camera", 0, false, true},
        {"facing away", 180, false, false},
        {"facing away, double-sided", 180, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mat = Material::Create(Material::Shader::Unlit, Color::red());
        mat->doubleSided = c.doubleSided;
        MeshRenderer* q = MakeRenderer(world, Mesh::Quad(), mat, {0, 0, 3}, {4, 4, 1}, {0, c.yaw, 0});
        Draw();
        EXPECT_EQ(Reddish(At(W / 2, H / 2)), c.visible);
        world.DestroyImmediate(q->gameObject());
    }
}

TEST_F(RenderGl, BlendedRenderersDrawOverOpaqueOnesAndRespectDepth) {
    MakeRenderer(world, Mesh::Box(), Material::Create(Material::Shader::Unlit, Color::red()), {0, 0, 5}, {2, 2, 2});
    // In front of the box: blends over it. Behind the box: hidden by it.
    MakeRenderer(world, Mesh::Quad(), Material::Create(Material::Shader::Transparent, Color(1, 1, 1, 0.5f)), {-0.4f, 0, 3},
                 {1.2f, 1.2f, 1});
    MakeRenderer(world, Mesh::Quad(), Material::Create(Material::Shader::Transparent, Color(0, 1, 0, 0.5f)), {0.6f, 0, 8},
                 {1.2f, 1.2f, 1});
    Draw();
    ScreenScope s(W, H);
    const Camera* cam = camera->GetComponent<Camera>();
    const Vector3 front = cam->WorldToScreenPoint({-0.4f, 0, 3}), back = cam->WorldToScreenPoint({0.6f, 0, 8});
    const Rgb f = At(static_cast<int>(front.x), static_cast<int>(front.y));
    const Rgb b = At(static_cast<int>(back.x), static_cast<int>(back.y));
    EXPECT_GT(f.r, 200);
    EXPECT_GT(f.g, 60);  // red mixed with lit white: pink
    EXPECT_LT(f.g, 230);
    EXPECT_TRUE(Reddish(b)) << b.r << "," << b.g << "," << b.b;
}

TEST_F(RenderGl, DistanceFogMeltsIntoTheHorizon) {
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 10;
    RenderSettings::fogEndDistance = 40;
    auto mat = Material::Create(Material::Shader::Unlit, Color::red());
    MakeRenderer(world, Mesh::Box(), mat, {-1.5f, 0, 6});
    MakeRenderer(world, Mesh::Box(), mat, {16, 0, 60}, {8, 8, 8});
    Draw();
    ScreenScope s(W, H);
    const Camera* cam = camera->GetComponent<Camera>();
    const Vector3 nearP = cam->WorldToScreenPoint({-1.5f, 0, 5.5f}), farP = cam->WorldToScreenPoint({16, 0, 56});
    EXPECT_TRUE(Reddish(At(static_cast<int>(nearP.x), static_cast<int>(nearP.y))));
    const Rgb f = At(static_cast<int>(farP.x), static_cast<int>(farP.y));
    EXPECT_GT(f.g, 240);  // the white horizon colour of the sky
    EXPECT_GT(f.b, 240);
}

struct VignetteCase {
    const char* what;
    int quality;
    bool layer, volume;
    bool dark;
};

TEST_F(RenderGl, VignetteNeedsLayerVolumeAndQuality) {
    RenderSettings::skybox = Material::Create(Material::Shader::Unlit, Color::white());  // a flat white sky
    auto* layer = camera->AddComponent<PostProcessLayer>();
    auto* volume = GameObject::Create("Volume", &world)->AddComponent<PostProcessVolume>();
    volume->vignetteIntensity = 0.5f;
    const VignetteCase cases[] = {
        {"all on", 3, true, true, true},
        {"quality without post-processing", 6, true, true, false},
        {"camera without a layer", 3, false, true, false},
        {"volume disabled", 3, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QualitySettings::SetQualityLevel(c.quality);
        layer->SetEnabled(c.layer);
        volume->SetEnabled(c.volume);
        Draw();
        const Rgb corner = At(0, 0), centre = At(W / 2, H / 2);
        EXPECT_GT(centre.r, 240);
        EXPECT_EQ(corner.r < 160, c.dark) << corner.r;
    }
}

TEST_F(RenderGl, HooksDrawInstancesAndTheOverlayRuns) {
    int worldCalls = 0, overlayCalls = 0, overlayW = 0, overlayH = 0;
    const Camera* seen = nullptr;
    auto green = Material::Create(Material::Shader::Unlit, Color(0, 1, 0));
    const int id = renderer->AddWorldHook([&](World& w, RenderContext& rc) {
        ++worldCalls;
        seen = rc.camera;
        const ParticleInstance p{{0, 0, 4}, 1.5f, Color::white(), 45};
        rc.renderer->DrawInstancedQuads(&p, 1, *green);
    });
    renderer->SetOverlayHook([&](World&, int w, int h) {
        ++overlayCalls;
        overlayW = w;
        overlayH = h;
    });
    Draw();
    EXPECT_EQ(worldCalls, 1);
    EXPECT_EQ(seen, camera->GetComponent<Camera>());
    EXPECT_EQ(overlayCalls, 1);
    EXPECT_EQ(overlayW, W);
    EXPECT_EQ(overlayH, H);
    const Rgb c = At(W / 2, H / 2);
    EXPECT_TRUE(c.g > 200 && c.r < 60 && c.b < 60) << c.r << "," << c.g << "," << c.b;

    renderer->RemoveWorldHook(id);
    Draw();
    EXPECT_EQ(worldCalls, 1);
    EXPECT_GT(At(W / 2, H / 2).r, 200);  // back to the white horizon

    // Outside a frame the instanced draw is refused.
    Log::BeginCapture();
    Log::SetQuiet(true);
    Matrix4 m;
    renderer->DrawMeshInstanced(*Mesh::Box(), *green, &m, nullptr, 1);
    Log::SetQuiet(false);
    EXPECT_FALSE(Log::EndCapture().empty());
}

// Under a full-screen opaque UI image (a loading screen) the scene is not drawn at all (no
// renderer, no world hook) and the frame is the cover's colour; once the cover fades the scene
// is back. The UI's layout made for the cover test is the one the overlay draws.
TEST_F(RenderGl, AnOpaqueUiCoverLeavesTheSceneUndrawn) {
    MakeRenderer(world, Mesh::Box(), Lit(Color::red()), {0, 0, 5}, {2, 2, 2});
    int hookCalls = 0;
    renderer->AddWorldHook([&](World&, RenderContext&) { ++hookCalls; });
    renderer->SetOverlayHook([this](World& w, int fw, int fh) { UI::Render(w, fw, fh, renderer->frame().viewProj); });
    renderer->SetCoverHook(
        [this](World& w, int fw, int fh) { return UI::LayOutFrame(w, fw, fh, renderer->frame().viewProj); });
    Screen::width = W;
    Screen::height = H;
    GameObject* canvas = GameObject::Create("Loading", &world);
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* cover = GameObject::Create("Cover", &world);
    cover->transform()->SetParent(canvas->transform(), false);
    auto* rt = cover->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* image = cover->AddComponent<Image>();
    image->color = Color(0, 0, 1, 1);

    Draw();
    EXPECT_TRUE(renderer->stats().covered);
    EXPECT_EQ(renderer->stats().batches, 0);
    EXPECT_EQ(hookCalls, 0);
    const Rgb c = At(W / 2, H / 2);
    EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 255) << c.r << "," << c.g << "," << c.b;

    image->color.a = 0.5f;  // fading out: the scene shows through
    Draw();
    EXPECT_FALSE(renderer->stats().covered);
    EXPECT_EQ(hookCalls, 1);
    const Rgb mixed = At(W / 2, H / 2);
    EXPECT_GT(mixed.r, 40) << "the red box under the half-faded cover";
    EXPECT_GT(mixed.b, 100);
    UI::ReleaseGpuResources();
}

// The UI atlas makes its own mip levels (a software rasteriser's first glGenerateMipmap is
// slow): each level is what the driver would make from the level above, bit for bit on
// llvmpipe and within one step elsewhere.
TEST_F(RenderGl, AtlasMipLevelsMatchTheDriversOwn) {
    const int N = 64;
    std::vector<uint8_t> level(static_cast<size_t>(N) * N * 4);
    uint32_t seed = 12345;
    for (uint8_t& b : level) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, N, N, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    const std::string gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const int slack = gpu.find("llvmpipe") != std::string::npos ? 0 : 1;
    int w = N;
    for (int lvl = 1; lvl <= 3; ++lvl) {
        std::vector<uint8_t> ours(static_cast<size_t>(w / 2) * (w / 2) * 4), theirs(ours.size());
        detail::HalveTexels(level.data(), w, w, ours.data());
        glGetTexImage(GL_TEXTURE_2D, lvl, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
        EXPECT_LE(worst, slack) << "level " << lvl << " on " << gpu;
        level = theirs;
        w /= 2;
    }
    glDeleteTextures(1, &tex);
}

// Inert scenery is merged on the third frame into one mesh per material state and draws what
// its renderers drew one by one; a member that moves, changes colour or is switched off
// dissolves its chunk, and the change shows on that very frame.
struct StaticChange {
    const char* what;
    std::function<void(MeshRenderer&)> change;
    bool shows;      // the changed box is still seen at its place
    bool reddish;    // ... in red (its old colour)
};

TEST_F(RenderGl, StaticSceneryIsMergedAndComesApartWhenChanged) {
    const StaticChange cases[] = {
        {"moved away", [](MeshRenderer& r) { r.transform()->SetPosition({0, 0, -30}); }, false, false},
        {"switched off", [](MeshRenderer& r) { r.gameObject()->SetActive(false); }, false, false},
        {"recoloured", [](MeshRenderer& r) { r.sharedMaterial->color = Color(0, 0, 1); }, true, false},
        {"destroyed", [](MeshRenderer& r) { r.gameObject()->world()->Destroy(r.gameObject()); }, false, false},
    };
    for (const StaticChange& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        World::SetCurrent(&w);
        // Well inside one square of the ground the merge groups by.
        const float x0 = StaticBatch::kCellX * 0.5f;
        MakeCamera(w, {x0, 0, 0}, {0, 0, 0});
        GameObject* sun = GameObject::Create("Sun", &w);
        sun->transform()->SetEulerAngles({30, 20, 0});
        sun->AddComponent<Light>();
        // A row of boxes and spheres in two colours, one box under a parent that holds a light (not
        // inert: never merged).
        MeshRenderer* red = MakeRenderer(w, Mesh::Box(), Lit(Color::red()), {x0 - 1.5f, 0, 6});
        for (int i = 0; i < 4; ++i)
            MakeRenderer(w, i % 2 ? Mesh::Sphere() : Mesh::Box(), Lit(Color(0, 0.8f, 0)), {x0 + i - 1.5f, 1.5f, 8});
        GameObject* holder = GameObject::Create("Lamp", &w);
        holder->AddComponent<Light>()->intensity = 0.0f;
        MeshRenderer* apart = MakeRenderer(w, Mesh::Box(), Lit(Color::red()), {x0 + 1.5f, -1.5f, 6});
        apart->transform()->SetParent(holder->transform());
        Renderer fresh;
        auto draw = [&] {
            fresh.Render(w, W, H);
            pixels = Screenshot::Read(W, H);
        };
        draw();
        const std::vector<uint8_t> single = pixels;
        EXPECT_FALSE(red->merged());
        draw();
        draw();  // the third frame merges
        const RenderList& list = w.Get<RenderList>();
        EXPECT_TRUE(red->merged());
        EXPECT_FALSE(apart->merged());
        EXPECT_EQ(list.statics.mergedRenderers(), 5);
        EXPECT_EQ(fresh.stats().batches, 2);  // the chunk, the box apart
        int differ = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differ += std::abs(pixels[i] - single[i]) > 2;
        EXPECT_EQ(differ, 0) << "merged drawing differs from the renderers drawn one by one";

        const Vector3 at = red->transform()->position() - Vector3{0, 0, 0.5f};
        c.change(*red);
        w.ProcessDestroys();
        draw();
        EXPECT_EQ(list.statics.mergedRenderers(), 0);  // `red` may be gone: not looked at again
        ScreenScope s(W, H);
        const Vector3 p = Camera::MainIn(w)->WorldToScreenPoint(at);
        const Rgb got = At(static_cast<int>(p.x), static_cast<int>(p.y));
        const bool seen = !(got.r > 200 && got.g > 200 && got.b > 200);  // not the white horizon
        EXPECT_EQ(seen, c.shows) << got.r << "," << got.g << "," << got.b;
        EXPECT_EQ(Reddish(got), c.reddish) << got.r << "," << got.g << "," << got.b;
        World::SetCurrent(&world);
    }
}

TEST_F(RenderGl, MorphedMeshesAreUploadedAgainWhenWeightsChange) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Box());
    ASSERT_TRUE(mesh->AddBlendShape("lift", std::vector<Vector3>(mesh->vertices.size(), Vector3{0, 2, 0})));
    GameObject* go = GameObject::Create("Morph", &world);
    go->transform()->SetPosition({0, 0, 5});
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = mesh;
    skin->sharedMaterial = Material::Create(Material::Shader::Unlit, Color::red());
    ScreenScope s(W, H);
    const Vector3 p = camera->GetComponent<Camera>()->WorldToScreenPoint({0, 2, 4.5f});
    Draw();
    EXPECT_FALSE(Reddish(At(static_cast<int>(p.x), static_cast<int>(p.y))));
    skin->SetBlendShapeWeight(0, 100);
    Draw();
    EXPECT_TRUE(Reddish(At(static_cast<int>(p.x), static_cast<int>(p.y))));
    skin->SetBlendShapeWeight(0, 0);
    Draw();
    EXPECT_FALSE(Reddish(At(static_cast<int>(p.x), static_cast<int>(p.y))));
}

TEST_F(RenderGl, ScreenshotIsAnUprightPng) {
    MakeRenderer(world, Mesh::Box(), Lit(Color::red()), {0, 0, 5}, {2, 2, 2});
    Draw();
    const std::string path = (std::filesystem::temp_directory_path() / "tolvane_render_test.png").string();
    ASSERT_TRUE(Screenshot::Save(path, W, H));
    int w = 0, h = 0, n = 0;
    uint8_t* img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(img);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    const uint8_t* topRow = img + (W / 2) * 3;  // files start with the top row: the blue sky
    const uint8_t* mid = img + ((H / 2) * W + W / 2) * 3;
    EXPECT_GT(topRow[2], 200);
    EXPECT_LT(topRow[0], 150);
    EXPECT_TRUE(Reddish({mid[0], mid[1], mid[2]}));
    stbi_image_free(img);
    std::remove(path.c_str());
}

TEST_F(RenderGl, SteadyFramesDoNotAllocate) {
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    QualitySettings::SetQualityLevel(5);  // vignette and multisampling on
    camera->AddComponent<PostProcessLayer>();
    GameObject::Create("Volume", &world)->AddComponent<PostProcessVolume>();
    auto glass = Material::Create(Material::Shader::Transparent, Color(1, 1, 1, 0.4f));
    for (int i = 0; i < 60; ++i)
        MakeRenderer(world, i % 2 ? Mesh::Box() : Mesh::Sphere(), i % 5 ? Lit(Color(i / 60.0f, 0.5f, 0.2f)) : glass,
                     {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) * 0.5f - 2, 8.0f + i * 0.1f});
    renderer->AddWorldHook([](World&, RenderContext& rc) {
        static const auto mat = Material::Create(Material::Shader::Additive, Color(1, 0.8f, 0.2f));
        ParticleInstance p[3] = {{{0, 0, 4}, 0.5f, Color::white(), 0}, {{1, 0, 4}, 0.5f, Color::white(), 0},
                                 {{-1, 0, 4}, 0.5f, Color::white(), 0}};
        rc.renderer->DrawInstancedQuads(p, 3, *mat);
    });
    for (int i = 0; i < 3; ++i) renderer->Render(world, W, H);
    const uint64_t before = AllocCounter::Count();
    renderer->Render(world, W, H);
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}

// Every kind of material goes through its own compiled variant of the main program; a variant
// that failed to build would fall back to the plain lit one and lose the texture's colour.
struct VariantCase {
    const char* what;
    Material::Shader shader;
    bool textured;
    float smoothness;
};

TEST_F(RenderGl, EveryMaterialVariantDrawsItsTexture) {
    const VariantCase cases[] = {
        {"lit, textured", Material::Shader::Lit, true, 0.0f},
        {"lit, textured, smooth", Material::Shader::Lit, true, 0.8f},
        {"unlit, textured", Material::Shader::Unlit, true, 0.0f},
        {"lit, smooth", Material::Shader::Lit, false, 0.8f},
    };
    const auto red = Texture::Checker(4, 2, Color::red(), Color::red());
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto mat = Material::Create(c.shader, c.textured ? Color::white() : Color::red());
        if (c.textured) mat->mainTexture = red;
        mat->smoothness = c.smoothness;
        MeshRenderer* box = MakeRenderer(world, Mesh::Box(), mat, {0, 0, 5}, {2, 2, 2});
        Draw();
        const Rgb centre = At(W / 2, H / 2);
        EXPECT_TRUE(Reddish(centre)) << centre.r << "," << centre.g << "," << centre.b;
        world.DestroyImmediate(box->gameObject());
    }
}
