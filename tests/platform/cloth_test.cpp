// The cloth: a sheet pinned along its top that hangs, holes where hits cut it, rips apart under
// its own weight at tear resistance 0, rests once still, costs nothing while disabled or resting
// and allocates nothing per step.
#include <gtest/gtest.h>

#include "platform/alloc_counter.h"
#include "platform/cloth.h"
#include "platform/component.h"
#include "platform/loop.h"
#include "platform/mesh.h"
#include "platform/render.h"

using namespace eng;

namespace {

class ClothTest : public ::testing::Test {
public:
    void SetUp() override {
        Time::Reset();
        World::SetCurrent(&world);
        GameObject* go = GameObject::Create("Flag", &world);
        go->transform()->SetPosition({0, 3, 10});  // top edge 3 up; the sheet hangs to y 0.8
        cloth = go->AddComponent<Cloth>();
    }
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) loop.Frame(1.0f / 60.0f, raw);
    }
    // The part of the sheet a soldier's body would pass through.
    float Doorway() const { return cloth->OpenFraction({-0.5f, 0.9f, 0}, {0.5f, 2.6f, 0}); }

    World world;
    Loop loop{world};
    RawInput raw;
    Cloth* cloth = nullptr;
};

TEST_F(ClothTest, AWholeSheetHangsFromItsTopAndClosesTheDoorway) {
    Frames(1.0f);
    EXPECT_GT(cloth->steps(), 0);
    const int squares = (cloth->columns - 1) * (cloth->rows - 1);
    EXPECT_EQ(cloth->intactSquares(), squares);
    EXPECT_EQ(static_cast<int>(cloth->mesh()->indices.size()), squares * 6);
    EXPECT_LT(Doorway(), 0.1f);
    // The top row stays where it was pinned.
    const Vector3 top = cloth->mesh()->vertices[0].position;
    EXPECT_NEAR(top.x, -cloth->width / 2, 1e-3f);
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    EXPECT_NE(cloth->GetComponent<MeshRenderer>(), nullptr);
}

TEST_F(ClothTest, HitsCutHolesAndEnoughOfThemOpenTheDoorway) {
    Frames(0.2f);
    const int before = cloth->linkCount();
    cloth->Hit({0, 2.0f, 10}, {0, 0, 3}, 0.35f);
    EXPECT_LT(cloth->linkCount(), before) << "links near the hit are cut";
    EXPECT_LT(cloth->intactSquares(), (cloth->columns - 1) * (cloth->rows - 1));
    // A volley across the doorway.
    for (float y = 1.0f; y <= 2.6f; y += 0.3f)
        for (float x = -0.5f; x <= 0.5f; x += 0.3f) cloth->Hit({x, y, 10}, {0, 0, 2}, 0.35f);
    Frames(0.5f);
    EXPECT_GT(Doorway(), 0.8f);
}

TEST_F(ClothTest, AtTearResistanceZeroTheSheetRipsApartUnderItsOwnWeight) {
    Frames(0.3f);
    const int before = cloth->linkCount();
    cloth->tearResistanceFactor = 0.0f;
    Frames(1.5f);
    EXPECT_LT(cloth->linkCount(), before / 2);
    EXPECT_GT(Doorway(), 0.8f) << "the torn sheet falls out of the doorway";
    Frames(6.0f);
    EXPECT_TRUE(cloth->resting()) << "the pieces stop once they have fallen out of sight";
}

TEST_F(ClothTest, AStillSheetRestsUntilAHitWakesIt) {
    Frames(5.0f);
    ASSERT_TRUE(cloth->resting());
    const int steps = cloth->steps();
    const Vector3 corner = cloth->mesh()->vertices.back().position;
    Frames(1.0f);
    EXPECT_EQ(cloth->steps(), steps) << "a resting sheet does not step";
    cloth->Hit({0, 2.0f, 10}, {0, 0, 3}, 0.35f);
    Frames(0.2f);
    EXPECT_GT(cloth->steps(), steps);
    EXPECT_FALSE(cloth->resting());
    EXPECT_NE(cloth->mesh()->vertices.back().position, corner) << "the hit swings the sheet";
}

TEST_F(ClothTest, ADisabledClothDoesNotStepAndAStepAllocatesNothing) {
    Frames(0.2f);
    cloth->SetEnabled(false);
    const int steps = cloth->steps();
    Frames(0.5f);
    EXPECT_EQ(cloth->steps(), steps);
    cloth->SetEnabled(true);
    cloth->Hit({0, 2.0f, 10}, {0, 0, 3}, 0.4f);
    Frames(0.2f);
    if (!AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is off in this build";
    const uint64_t a = AllocCounter::Count();
    Frames(0.5f);
    EXPECT_EQ(AllocCounter::Count() - a, 0u);
}

}  // namespace
