// What a player sees of the gates and the final stage: frames rendered offscreen from the
// soldier's camera on the first level, with the soldier set down before the door pair, before
// the cylinder row and in the final stage once its first dummy stands. Each object is found
// where the camera puts it (its bounds projected to the picture) and must show its own colours
// there: a flag's printed picture (red for the door that needs more bullets, green for the
// other), a cylinder's health number in white, the dummy in the bright colours of its skin. A
// missing object shows the road behind it; a broken material shows black.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "barrier/DoubleDoorController.h"
#include "barrier/PaperController.h"
#include "barrier/SilindirController.h"
#include "boot/progress_keys.h"
#include "final/FinalManager.h"
#include "final/FinalTargetController.h"
#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/machine_output.h"
#include "platform/remote.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;
using Rgb = std::array<float, 3>;

float Luma(const Rgb& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// A rendered frame and the place of objects in it.
struct Frame {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    Rgb At(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    // Pixel rectangle [x0, x1) x [y0, y1), y from the top, clipped to the picture.
    struct Rect {
        int x0, y0, x1, y1;
        bool empty() const { return x1 - x0 < 4 || y1 - y0 < 4; }
    };
    Rect Clip(Rect r) const {
        return {std::clamp(r.x0, 0, w), std::clamp(r.y0, 0, h), std::clamp(r.x1, 0, w), std::clamp(r.y1, 0, h)};
    }
    Rgb Mean(Rect r) const {
        Rgb s{};
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++n) {
                const Rgb c = At(x, y);
                for (int k = 0; k < 3; ++k) s[k] += c[k];
            }
        for (float& v : s) v /= static_cast<float>(std::max(n, 1));
        return s;
    }
    // Share of the rectangle's pixels that pass `test`.
    template <class F>
    float Share(Rect r, F test) const {
        int n = 0, hit = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++n) hit += test(At(x, y)) ? 1 : 0;
        return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
    }
};

// The picture rectangle that a world box covers from the main camera, shrunk by `inset` of its
// size on every side (so the samples stay on the object, away from its edges). Empty when the
// box is behind the camera, or (with `whole`) not wholly in the picture.
Frame::Rect Project(const Frame& f, const Bounds& b, float inset = 0.2f, bool whole = false) {
    Camera* cam = Camera::main();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const Vector3 lo = b.min(), hi = b.max();
    for (int k = 0; k < 8; ++k) {
        const Vector3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        const Vector3 v = cam->WorldToViewportPoint(corner);
        if (v.z <= 0) return {0, 0, 0, 0};  // behind the camera
        x0 = std::min(x0, v.x * f.w);
        x1 = std::max(x1, v.x * f.w);
        y0 = std::min(y0, (1.0f - v.y) * f.h);
        y1 = std::max(y1, (1.0f - v.y) * f.h);
    }
    const float dx = (x1 - x0) * inset, dy = (y1 - y0) * inset;
    if (whole && (x0 < 0 || y0 < 0 || x1 > f.w || y1 > f.h)) return {0, 0, 0, 0};
    return f.Clip({static_cast<int>(x0 + dx), static_cast<int>(y0 + dy), static_cast<int>(x1 - dx),
                   static_cast<int>(y1 - dy)});
}

// The box round a set of points.
Bounds Around(const std::vector<Vector3>& points) {
    Vector3 lo = points.front(), hi = points.front();
    for (const Vector3& p : points) {
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Bounds BoundsOf(const std::vector<MeshRenderer*>& parts) {
    std::vector<Vector3> points;
    for (MeshRenderer* r : parts) {
        const Bounds b = r->bounds();
        points.push_back(b.min());
        points.push_back(b.max());
    }
    return Around(points);
}

class GatesLook : public ::testing::Test {
protected:
    void SetUp() override {
        MachineOutput::SetEnabled(false);
        Remote().Clear();
        session = std::make_unique<Tolvane::App::GameSession>(Tolvane::App::HeadlessOptions());
        for (const char* key : {Tolvane::Keys::FirstOpened22, Tolvane::Keys::FirstClientv1, Tolvane::Keys::FirstClientv2})
            session->store().SetInt(key, 1);
        ASSERT_TRUE(session->Boot(60));
        if (!Offscreen()) GTEST_SKIP() << "no offscreen rendering on this machine";
        Screen::width = kWidth;
        Screen::height = kHeight;
        ASSERT_TRUE(session->TapToPlay());
        // Past the loading panel of the first level of a launch.
        session->Step(60 * 5);
        player = session->player();
        ASSERT_NE(player, nullptr);
        player->fireable = false;  // the frames show the content as it stands
    }
    void TearDown() override { MachineOutput::SetEnabled(true); }

    // Sets the soldier down on the middle of the road at z and lets the camera catch up.
    void StandAt(float z, int frames = 20) {
        player->transform()->SetPosition({0.0f, player->transform()->position().y, z});
        session->Step(frames);
    }

    Frame Render(const std::string& name) {
        const fs::path png = fs::temp_directory_path() / ("tolvane-gates-look-" + name + ".png");
        Frame f;
        if (!Offscreen()->SaveScreenshot(session->world(), png.string(), true)) return f;
        int n = 0;
        if (unsigned char* data = stbi_load(png.c_str(), &f.w, &f.h, &n, 3)) {
            f.rgb.assign(data, data + static_cast<size_t>(f.w) * f.h * 3);
            stbi_image_free(data);
        }
        // Kept for a look when the test fails: TOLVANE_KEEP_SHOTS=1.
        if (!std::getenv("TOLVANE_KEEP_SHOTS")) fs::remove(png);
        return f;
    }

    // One rendering context for all the frames of the program: the meshes and textures keep
    // their copies on the graphics card from the first frame on.
    static Graphics* Offscreen() {
        static Graphics* graphics = [] {
            auto* g = new Graphics();
            if (!g->OpenOffscreen(kWidth, kHeight)) {
                delete g;
                return static_cast<Graphics*>(nullptr);
            }
            return g;
        }();
        return graphics;
    }

    std::unique_ptr<Tolvane::App::GameSession> session;
    Tolvane::Player::PlayerController* player = nullptr;
};

// The road beside the soldier: what a missing object would show instead.
Rgb Road(const Frame& f) { return f.Mean({f.w * 7 / 10, f.h * 62 / 100, f.w * 8 / 10, f.h * 70 / 100}); }

float Distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

TEST_F(GatesLook, TheDoorPairShowsBothPrintedFlags) {
    std::vector<Tolvane::Barrier::PaperController*> flags;
    session->world().FindObjectsOfType(flags);
    ASSERT_EQ(flags.size(), 2u);
    StandAt(flags[0]->transform()->position().z - 9.0f);
    const Frame f = Render("doors");
    ASSERT_EQ(f.w, kWidth);
    const Rgb road = Road(f);
    for (auto* flag : flags) {
        SCOPED_TRACE(flag->gameObject()->name + " needs " + std::to_string(flag->_bulletCapacity));
        MeshRenderer* paper = flag->_meshRendererPaper.get();
        ASSERT_NE(paper, nullptr);
        const Frame::Rect r = Project(f, paper->bounds(), 0.04f);
        ASSERT_FALSE(r.empty()) << "the flag is off the picture";
        const Rgb c = f.Mean(r);
        EXPECT_GT(Luma(c), 0.2f) << "a black flag";
        EXPECT_GT(Distance(c, road), 0.1f) << "the road shows where the flag hangs";
        // The picture: a coloured border (red on the door that needs 15 bullets, green on the
        // one that needs 7) round a white panel with the gun on it.
        const bool red = flag->_bulletCapacity > 7;
        const float border = f.Share(r, [red](const Rgb& p) {
            return red ? p[0] - std::max(p[1], p[2]) > 0.3f : p[1] - std::max(p[0], p[2]) > 0.3f;
        });
        EXPECT_GT(border, 0.15f) << "the flag should read " << (red ? "red" : "green");
        EXPECT_GT(f.Share(r, [](const Rgb& p) { return std::min({p[0], p[1], p[2]}) > 0.7f; }), 0.15f)
            << "no white panel";
        EXPECT_GT(f.Share(r, [](const Rgb& p) { return Luma(p) < 0.3f; }), 0.03f) << "no gun on the panel";
    }
}

TEST_F(GatesLook, TheCylinderRowShowsItsHealthNumbers) {
    std::vector<Tolvane::Barrier::SilindirController*> cylinders;
    session->world().FindObjectsOfType(cylinders);
    ASSERT_GE(cylinders.size(), 3u);  // a level-1 row hides its two strongest
    // Close up and standing still: the camera has passed the gates before the row.
    player->run = false;
    StandAt(cylinders[0]->transform()->position().z - 3.0f);
    const Frame f = Render("cylinders");
    ASSERT_EQ(f.w, kWidth);
    int shown = 0;
    for (auto* cylinder : cylinders) {
        SCOPED_TRACE(cylinder->gameObject()->name + " with " + std::to_string(cylinder->_health));
        std::vector<MeshRenderer*> parts;
        cylinder->_normalSilindir->gameObject()->GetComponentsInChildren(parts);
        ASSERT_FALSE(parts.empty());
        const Frame::Rect body = Project(f, BoundsOf(parts), 0.0f, true);
        if (body.empty()) continue;  // at the edge of the picture
        ++shown;
        // The glass shows the road through it; its blue rims do not.
        EXPECT_GT(Luma(f.Mean(body)), 0.2f) << "a black cylinder";
        EXPECT_GT(f.Share(body, [](const Rgb& p) { return p[2] - p[0] > 0.25f; }), 0.04f) << "no blue rims";
        // Its number: white figures on its label, readable against the glass.
        Text* label = cylinder->_healthText.get();
        ASSERT_NE(label, nullptr);
        Vector3 corners[4];
        label->GetComponent<RectTransform>()->GetWorldCorners(corners);
        const Frame::Rect text = Project(f, Around({corners[0], corners[1], corners[2], corners[3]}), 0.0f);
        ASSERT_FALSE(text.empty()) << "the number is off the picture";
        const float white = f.Share(text, [](const Rgb& p) { return std::min({p[0], p[1], p[2]}) > 0.85f; });
        EXPECT_GT(white, 0.04f) << "no white figures where the number " << cylinder->_health << " is printed";
    }
    EXPECT_GE(shown, 2) << "not two cylinders in the picture";
}

TEST_F(GatesLook, TheTargetLineShowsItsFirstDummyStanding) {
    auto* manager = session->world().FindObjectOfType<Tolvane::Final::FinalManager>();
    ASSERT_NE(manager, nullptr) << "the first level ends in a target line";
    ASSERT_NE(player->_finishPoint.get(), nullptr);
    for (int step = 0; step < 4; ++step) player->LevelUp(1.0f);  // armed for the final stage
    StandAt(player->_finishPoint->position().z - 4.0f, 1);
    for (int frame = 0; frame < 60 * 4 && !manager->_currentFinalTarget; ++frame) session->Step();
    auto* dummy = manager->_currentFinalTarget.get();
    ASSERT_NE(dummy, nullptr) << "the final stage did not open its line";
    session->Step(60);  // it stands up
    const Frame f = Render("targets");
    ASSERT_EQ(f.w, kWidth);
    std::vector<MeshRenderer*> parts;
    for (const auto& m : dummy->_meshes)
        if (m && m->enabled()) parts.push_back(m.get());
    ASSERT_FALSE(parts.empty()) << "the dummy shows no part";
    const Frame::Rect r = Project(f, BoundsOf(parts), 0.25f);
    ASSERT_FALSE(r.empty()) << "the dummy is off the picture";
    const Rgb c = f.Mean(r);
    EXPECT_GT(Luma(c), 0.2f) << "a black dummy";
    EXPECT_GT(Distance(c, Road(f)), 0.15f) << "the road shows where the dummy stands";
    // Its skin is bright and coloured, not the grey of the road.
    EXPECT_GT(std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}), 0.15f);
}
