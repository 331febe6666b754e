// A retry is not a replay: the first level is played with the same finger twice (tap to play,
// then hands off), failed from the debug key, and retried from the fail screen. At the same
// time after tap-to-play the world differs between the attempt and its retry (the shell casings
// and anything else thrown by the game's random numbers). Each attempt's stream comes from the
// seed, the level and the attempt alone: the same start plays the same, and a retry plays the
// same whatever happened in the attempt before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameSession.h"
#include "boot/progress_keys.h"
#include "platform/machine_output.h"
#include "platform/physics.h"
#include "platform/remote.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "player/PlayerController.h"

using namespace eng;

namespace {

constexpr int kFramesAfterTap = 60 * 9;  // past the third gate: the soldier has fired for a while

// Where every active physics body of the scene is, in the scene's object order.
std::vector<Vector3> Bodies(World& world) {
    std::vector<Vector3> out;
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->activeInHierarchy() && o->GetComponent<Rigidbody>())
            out.push_back(o->transform()->position());
    return out;
}

bool Same(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).sqrMagnitude() > 1e-8f) return false;
    return true;
}

// Clicks the named button once it is shown and can be pressed; false if it never is.
bool ClickWhenShown(Tolvane::App::GameSession& s, const std::string& name, int maxFrames = 60 * 10) {
    for (int i = 0; i < maxFrames; ++i) {
        if (GameObject* go = s.world().Find(name))
            if (auto* b = go->GetComponent<Button>(); b && b->isActiveAndEnabled() && b->IsInteractable()) {
                b->Click();
                return true;
            }
        s.Step();
    }
    return false;
}

struct Attempt {
    std::vector<Vector3> bodies;
    int shots = 0;
    float x = 0, z = 0;
};

Attempt PlayUntilSnapshot(Tolvane::App::GameSession& s) {
    Attempt a;
    if (!s.TapToPlay()) return a;
    s.Step(kFramesAfterTap);
    a.bodies = Bodies(s.world());
    if (auto* p = s.player()) {
        a.shots = p->shotsFired;
        a.x = p->transform()->position().x;
        a.z = p->transform()->position().z;
    }
    return a;
}

// Every session of these tests runs from the same seed and a fresh store in memory.
Tolvane::App::Options Options() {
    Tolvane::App::Options o = Tolvane::App::HeadlessOptions();
    o.seed = 7;
    return o;
}

class RetryStream : public ::testing::Test {
protected:
    void SetUp() override {
        Remote().Clear();
        MachineOutput::SetEnabled(false);
    }
};

// Fails the running level from the debug key and retries from the fail screen; true once the
// level is up again.
bool FailAndRetry(Tolvane::App::GameSession& s) {
    const std::string level = s.world().sceneName();
    const int loads = s.world().sceneLoadCount();
    s.input().keysPressed.set(static_cast<size_t>(Key::O));
    s.Step();
    // The fail screen's plain claim restarts the level (through the boot scene).
    if (!ClickWhenShown(s, "NoThanksButton")) return false;
    for (int i = 0; i < 600; ++i) {
        if (s.world().sceneLoadCount() > loads && s.player() && s.world().sceneName() == level) return true;
        s.Step();
    }
    return false;
}

TEST_F(RetryStream, ARetryPlaysAFreshStreamOfItsOwn) {
    Attempt first, retry;
    Tolvane::App::GameSession s(Options());
    ASSERT_TRUE(s.Boot(60));
    first = PlayUntilSnapshot(s);
    ASSERT_GT(first.shots, 0) << "the soldier never fired: nothing random was thrown";
    ASSERT_TRUE(FailAndRetry(s));
    EXPECT_EQ(s.store().GetInt(Tolvane::Keys::FailCount), 1);
    retry = PlayUntilSnapshot(s);
    // The same finger on the same track: the soldier is where he was, but what the game threw
    // (casings, spreads) is not.
    EXPECT_NEAR(retry.z, first.z, 0.5f);
    EXPECT_FALSE(Same(first.bodies, retry.bodies)) << first.bodies.size() << " bodies, all where they were";
}

TEST_F(RetryStream, TheSameSeedLevelAndAttemptPlayTheSameWhateverCameBefore) {
    // A: plays the first attempt for a while before failing. B: fails the first attempt at once.
    // Their first attempts are the same run; so are their retries, although A threw far more
    // random numbers before its retry than B did.
    Attempt firstA, retryA, retryB, firstC;
    {
        Tolvane::App::GameSession a(Options());
        ASSERT_TRUE(a.Boot(60));
        firstA = PlayUntilSnapshot(a);
        ASSERT_TRUE(FailAndRetry(a));
        retryA = PlayUntilSnapshot(a);
    }
    {
        Tolvane::App::GameSession b(Options());
        ASSERT_TRUE(b.Boot(60));
        ASSERT_TRUE(b.TapToPlay());
        ASSERT_TRUE(FailAndRetry(b));
        retryB = PlayUntilSnapshot(b);
    }
    EXPECT_EQ(retryB.shots, retryA.shots);
    EXPECT_TRUE(Same(retryA.bodies, retryB.bodies));
    {
        Tolvane::App::GameSession c(Options());
        ASSERT_TRUE(c.Boot(60));
        firstC = PlayUntilSnapshot(c);
    }
    EXPECT_EQ(firstC.shots, firstA.shots);
    EXPECT_TRUE(Same(firstA.bodies, firstC.bodies));
}

}  // namespace
