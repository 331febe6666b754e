// InstanceRings: copies made up front and handed out in turn, the oldest moved when all are
// out, a destroyed copy made again, nothing allocated once made, copies reset and kept alive
// through their own effects.
#include <gtest/gtest.h>

#include "platform/alloc_counter.h"
#include "platform/component.h"
#include "platform/instance_ring.h"
#include "platform/loop.h"
#include "platform/particles.h"

using namespace eng;

namespace {

// Counts its enables and runs a routine, to see a handed-out copy start afresh.
class RingProbe : public Component {
    COMPONENT(RingProbe)
public:
    int enables = 0;
    int ticks = 0;
    void OnEnable() override { ++enables; }
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
};

}  // namespace

REFLECT(RingProbe, "InstanceRingTestProbe") {}

class InstanceRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        World::SetCurrent(&world);
        templates.lifecycleEnabled = false;
        prefab = GameObject::Create("Hole", &templates);
        prefab->AddComponent<RingProbe>();
        World::SetCurrent(&world);
    }
    void Frame() { loop.Frame(1.0f / 60.0f, RawInput{}); }
    World templates;
    World world;
    Loop loop{world};
    GameObject* prefab = nullptr;
};

TEST_F(InstanceRingTest, CopiesAreHandedOutInTurnAndTheOldestIsMovedWhenAllAreOut) {
    auto& rings = world.Get<InstanceRings>();
    rings.Prepare(prefab, 3);
    rings.Prepare(prefab, 10);  // once per prefab
    ASSERT_EQ(rings.size(prefab), 3);
    GameObject* wall = GameObject::Create("Wall", &world);
    wall->transform()->SetPosition({0, 0, 5});

    GameObject* first = rings.Take(prefab, {1, 2, 3}, Quaternion::identity(), wall->transform());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_EQ(first->transform()->parent(), wall->transform());
    EXPECT_LT((first->transform()->position() - Vector3{1, 2, 3}).magnitude(), 1e-5f) << "world pose kept";
    auto* probe = first->GetComponent<RingProbe>();
    probe->StartRoutine(probe->Tick());
    Frame();
    const int enables = probe->enables, ticks = probe->ticks;
    EXPECT_GT(ticks, 0);

    GameObject* second = rings.Take(prefab, {}, Quaternion::identity());
    GameObject* third = rings.Take(prefab, {}, Quaternion::identity());
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(second->transform()->parent(), nullptr);

    // All three are out: the first comes back, moved off the wall, started afresh.
    GameObject* again = rings.Take(prefab, {7, 0, 0}, Quaternion::identity());
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->transform()->parent(), nullptr);
    EXPECT_LT((again->transform()->position() - Vector3{7, 0, 0}).magnitude(), 1e-5f);
    EXPECT_EQ(probe->enables, enables + 1);
    Frame();
    EXPECT_EQ(probe->ticks, ticks) << "its routines stopped when it was taken back";
}

TEST_F(InstanceRingTest, ADestroyedCopyIsMadeAgainAndAWarmRingAllocatesNothing) {
    auto& rings = world.Get<InstanceRings>();
    rings.Prepare(prefab, 2);
    GameObject* parent = GameObject::Create("Cylinder", &world);
    GameObject* a = rings.Take(prefab, {}, Quaternion::identity(), parent->transform());
    Ref<GameObject> gone(a);
    Destroy(parent);
    Frame();
    EXPECT_FALSE(gone) << "destroyed with the object it was put on";
    rings.Take(prefab, {}, Quaternion::identity());
    GameObject* remade = rings.Take(prefab, {}, Quaternion::identity());
    ASSERT_NE(remade, nullptr);
    EXPECT_TRUE(remade->activeInHierarchy());

    if (AllocCounter::Enabled()) {
        const uint64_t before = AllocCounter::Count();
        for (int i = 0; i < 20; ++i) rings.Take(prefab, {static_cast<float>(i), 0, 0}, Quaternion::identity());
        EXPECT_EQ(AllocCounter::Count() - before, 0u);
    }
    // Not prepared: a plain copy.
    GameObject* other = GameObject::Create("Other", &templates);
    EXPECT_NE(rings.Take(other, {}, Quaternion::identity()), nullptr);
    EXPECT_EQ(rings.size(other), 0);
}

TEST_F(InstanceRingTest, CopiesComeBackAssembledAndOutliveTheirOwnEffects) {
    GameObject* burst = GameObject::Create("Burst", &templates);
    burst->AddComponent<ParticleSystem>()->stopAction = ParticleStopAction::Destroy;
    GameObject* piece = GameObject::Create("Piece", &templates);
    piece->transform()->SetParent(burst->transform(), false);
    piece->transform()->SetLocalPosition({0, 1, 0});
    piece->AddComponent<ParticleSystem>()->stopAction = ParticleStopAction::Destroy;
    auto& rings = world.Get<InstanceRings>();
    rings.Prepare(burst, 1);

    GameObject* copy = rings.Take(burst, {5, 0, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    // The root's effect ends the copy by switching it off; a part's no longer takes the part.
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->stopAction, ParticleStopAction::Disable);
    Transform* part = copy->transform()->GetChild(0);
    EXPECT_EQ(part->gameObject()->GetComponent<ParticleSystem>()->stopAction, ParticleStopAction::None);
    EXPECT_EQ(burst->GetComponent<ParticleSystem>()->stopAction, ParticleStopAction::Destroy) << "the prefab keeps its own";

    // Thrown apart, switched off by its owner a little later, then taken again: assembled.
    part->SetLocalPosition({3, -2, 1});
    part->SetLocalRotation(Quaternion::Euler(40, 0, 0));
    rings.SwitchOff(copy, 0.1f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->destroyed());
    GameObject* again = rings.Take(burst, {0, 0, 9}, Quaternion::identity());
    EXPECT_EQ(again, copy);
    EXPECT_LT((part->localPosition() - Vector3{0, 1, 0}).magnitude(), 1e-5f);
    EXPECT_EQ(part->localRotation(), Quaternion::identity());

    // A switch-off still pending from the earlier use does not end the new one.
    rings.SwitchOff(again, 0.1f);
    GameObject* third = rings.Take(burst, {}, Quaternion::identity());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(third->activeSelf());

    // Under a parent, a copy takes the prefab's local pose there.
    GameObject* panel = GameObject::Create("Panel", &world);
    panel->transform()->SetPosition({10, 0, 0});
    burst->transform()->SetLocalPosition({1, 2, 3});
    GameObject* placed = rings.Take(burst, panel->transform());
    EXPECT_EQ(placed->transform()->parent(), panel->transform());
    EXPECT_LT((placed->transform()->localPosition() - Vector3{1, 2, 3}).magnitude(), 1e-5f);
}
