// The fever hand's reload events: every weapon's hand event hands its magazine to the free hand
// where it is in the world, and its gun event seats it in its home again; the M4A1 saves its
// magazine's seat on the way out and the M4A1 family returns to it. The handlers are called by
// name, as the reload clips call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"
#include "player/FeverAnimEvents.h"

using namespace eng;

namespace {

// Describes one weapon's reload through pointers to members, so a single loop can drive the fields
// of the component under test without naming each weapon.
struct Reload {
    const char* handEvent;
    const char* gunEvent;
    Ref<Transform> FeverAnimEvents::*magazine;
    Ref<Transform> FeverAnimEvents::*home;
    bool savedSeat;  // comes back to the M4A1's saved seat instead of the home's origin
};

// Turns one entry of the component's own reload list into a row: the event names become strings,
// and the stem is pasted into the magazine and home field names. A weapon added to that list is
// therefore picked up here by itself.
#define TOLVANE_TEST_RELOAD(stem, handEvent, gunEvent) \
    {#handEvent, #gunEvent, &FeverAnimEvents::_##stem##Sarsor, &FeverAnimEvents::_##stem##Transform, false},
const std::vector<Reload> kReloads = [] {
    std::vector<Reload> r = {TOLVANE_FEVER_RELOADS(TOLVANE_TEST_RELOAD)};
    for (auto& e : r) {
        const std::string gun = e.gunEvent;
        // The list does not say which guns return to the saved seat, so they are marked by event
        // name. Another gun that uses the saved seat has to be added here, or the test expects the
        // home's origin.
        e.savedSeat = gun == "SetM4A4Gun" || gun == "SetAR2Gun" || gun == "SetAR1Gun";
    }
    return r;
}();
#undef TOLVANE_TEST_RELOAD

class FeverAnimEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::SetCurrent(&world);
        GameObject* go = GameObject::Create("FeverHand", &world);
        events = go->AddComponent<FeverAnimEvents>();
        GameObject* grip = GameObject::Create("Grip", &world);
        grip->transform()->SetParent(go->transform(), false);
        grip->transform()->SetLocalPosition({-0.2f, -0.3f, 0.1f});
        events->hand = grip->transform();
        for (const Reload& r : kReloads) {
            GameObject* home = GameObject::Create("MagHome", &world);
            home->transform()->SetParent(go->transform(), false);
            home->transform()->SetLocalPosition({0.1f, -0.05f, 0.3f});
            home->transform()->SetLocalEulerAngles({-12, 0, 0});
            GameObject* mag = GameObject::Create("Magazine", &world);
            mag->transform()->SetParent(home->transform(), false);
            // The magazine starts slightly off its home's origin, so a return to zero can be told
            // from a return to the saved seat.
            mag->transform()->SetLocalPosition({0, 0.02f, 0.01f});
            events->*r.home = home->transform();
            events->*r.magazine = mag->transform();
        }
    }
    void Call(const char* name) {
        const MethodInfo* m = FeverAnimEvents::StaticTypeInfo().FindMethod(name);
        // A failed assertion leaves this helper and not the calling test, but it keeps the null
        // method from being called.
        ASSERT_NE(m, nullptr) << name << " is not callable by name";
        m->call(events);
    }

    World world;
    FeverAnimEvents* events = nullptr;
};

TEST_F(FeverAnimEventsTest, EveryMagazineGoesToTheHandAndBackIntoItsGun) {
    // Guards the loop below: an entry lost from the list would otherwise go untested without a
    // failure.
    ASSERT_EQ(kReloads.size(), 19u);
    for (const Reload& r : kReloads) {
        SCOPED_TRACE(r.handEvent);
        Transform* mag = (events->*r.magazine).get();
        Transform* home = (events->*r.home).get();
        // Both values are read before the hand event, since reparenting changes the local
        // position.
        const Vector3 seat = mag->localPosition();
        const Vector3 before = mag->position();
        Call(r.handEvent);
        EXPECT_EQ(mag->parent(), events->hand.get());
        EXPECT_NEAR((mag->position() - before).magnitude(), 0.0f, 1e-5f) << "it leaves where it was";
        events->hand->SetLocalPosition(events->hand->localPosition() + Vector3{0, -0.4f, 0});  // pulled out
        EXPECT_LT(mag->position().y, before.y - 0.3f) << "it travels with the hand";
        // Puts the hand back, so the next weapon starts from the same grip.
        events->hand->SetLocalPosition(events->hand->localPosition() + Vector3{0, 0.4f, 0});

        Call(r.gunEvent);
        EXPECT_EQ(mag->parent(), home);
        // Read after the gun event from the component itself, so the check holds wherever the M4A1
        // stands in the list. Once it has been saved, the seat is (0, 0.02, 0.01).
        const Vector3 expected = r.savedSeat ? events->_m4a1WeaponTransform : Vector3::zero();
        EXPECT_NEAR((mag->localPosition() - expected).magnitude(), 0.0f, 1e-5f);
        EXPECT_NEAR(Quaternion::Angle(mag->localRotation(), Quaternion::identity()), 0.0f, 0.01f);
        if (std::string(r.handEvent) == "SetM4A1Hand") {
            EXPECT_NEAR((events->_m4a1WeaponTransform - seat).magnitude(), 0.0f, 1e-5f)
                << "the M4A1's seat is saved on the way out";
        }
    }
}

TEST_F(FeverAnimEventsTest, MissingTransformsAreSkipped) {
    const Reload& ak = kReloads[2];
    events->*ak.home = nullptr;
    Transform* mag = (events->*ak.magazine).get();
    Transform* oldHome = mag->parent();
    // No hand event has run, so the magazine still sits under its old home and must remain there.
    Call(ak.gunEvent);
    EXPECT_EQ(mag->parent(), oldHome) << "no home: the magazine stays put";
    // Now the other end is missing: without a hand the magazine is not detached either.
    events->hand = nullptr;
    Call(ak.handEvent);
    EXPECT_EQ(mag->parent(), oldHome);
}

}  // namespace
