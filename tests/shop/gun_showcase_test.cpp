// The pre-run camera that frames the soldier's gun: it holds the follow camera while the scene
// waits for the tap, swings round the soldier (who stays in front of it) when the run starts,
// and hands the camera back at the follow camera's own place; without a gun to frame the follow
// camera keeps the camera from the first frame.
#include <gtest/gtest.h>

#include "platform/loop.h"
#include "platform/machine_output.h"
#include "platform/store.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "shop/GunShowcase.h"

namespace {

using namespace eng;
using Tolvane::Player::PlayerController;
using Tolvane::PlayerCamera::CameraController;
using Tolvane::PlayerCamera::GunShowcase;

class Showcase : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Time::Reset();
        store = ProgressStore::InMemory();
        SetCurrentStore(store.get());
        World::SetCurrent(&world);
        MachineOutput::SetEnabled(false);
    }
    void TearDown() override {
        SetCurrentStore(nullptr);
        MachineOutput::SetEnabled(true);
    }
    void Build() {
        world.BeginBatch();
        GameObject* p = GameObject::Create("Player", &world);
        soldier = p->AddComponent<PlayerController>();
        GameObject* rig = GameObject::Create("WeaponRig", &world);
        rig->transform()->SetParent(p->transform(), false);
        rig->transform()->SetLocalPosition({0.3f, 1.4f, 0.4f});
        GameObject* c = GameObject::Create("Main Camera", &world);
        follow = c->AddComponent<CameraController>();
        follow->targetOnlyRotAxisY = p->transform();
        follow->forward = -0.85f;
        follow->upward = 0.26f;
        follow->dstBetweenCamAndTarget = 11.0f;
        showcase = c->AddComponent<GunShowcase>();
        showcase->_cameraController = follow;
        showcase->_playerController = soldier;
        showcase->_focus = rig->transform();
        world.EndBatch();
        cam = c->transform();
    }
    void Frame() { loop.Frame(1.0f / 60.0f, raw); }
    // The follow camera's place for a soldier at `at` facing +z.
    static Vector3 FollowPlace(const Vector3& at) { return at + Vector3{0, 0.26f, -0.85f} * 11.0f; }

    World world;
    Loop loop{world};
    RawInput raw;
    std::unique_ptr<ProgressStore> store;
    PlayerController* soldier = nullptr;
    CameraController* follow = nullptr;
    GunShowcase* showcase = nullptr;
    Transform* cam = nullptr;
};

TEST_F(Showcase, FramesTheGunUntilTheRunThenSwingsBackToTheFollowCamera) {
    Build();
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_TRUE(follow->closeCam);
    EXPECT_TRUE(showcase->showing());
    // Beside the gun, a few units off, looking at it.
    const Vector3 gun = showcase->_focus->position();
    const float off = (cam->position() - gun).magnitude();
    EXPECT_NEAR(off, showcase->_offset.magnitude(), 0.01f);
    EXPECT_GT(cam->position().x, gun.x + 2.5f) << "at the soldier's right";
    EXPECT_GT(Vector3::Dot(cam->forward(), (gun - cam->position()).normalized()), 0.98f);

    soldier->gameOn = true;
    int frames = 0;
    while (showcase->showing() && frames < 120) {
        Frame();
        ++frames;
        const Vector3 toSoldier = soldier->transform()->position() + Vector3{0, 0.7f, 0} - cam->position();
        EXPECT_GT(Vector3::Dot(cam->forward(), toSoldier.normalized()), 0.8f) << "lost the soldier at frame " << frames;
    }
    EXPECT_NEAR(frames, static_cast<int>(showcase->_blendSeconds * 60.0f), 2) << "the swing takes _blendSeconds";
    EXPECT_FALSE(follow->closeCam);
    Frame();
    const Vector3 at = soldier->transform()->position();
    EXPECT_LT((cam->position() - FollowPlace(at)).magnitude(), 1e-3f) << "the follow camera has it again";
}

TEST_F(Showcase, WithoutAGunToFrameTheFollowCameraStays) {
    Build();
    showcase->_focus = nullptr;
    Frame();
    Frame();
    EXPECT_FALSE(showcase->showing());
    EXPECT_FALSE(follow->closeCam);
    EXPECT_LT((cam->position() - FollowPlace(soldier->transform()->position())).magnitude(), 1e-3f);
}

}  // namespace
