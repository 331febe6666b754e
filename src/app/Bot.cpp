#include "app/Bot.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/time.h"
#include "player/PlayerController.h"

using namespace eng;
using Tolvane::Player::PlayerController;

namespace Tolvane::App {

namespace {
// How long a person looks at the pre-run screen before tapping.
constexpr double kTapDelay = 0.6;
// Fastest drag a person makes, in pixels per frame of a 540-wide screen.
constexpr float kMaxDragPerFrame = 24.0f;
}  // namespace

float Bot::ChooseLane(World&, float) const {
    // With nothing to aim for, run down the middle of the road.
    return 0.0f;
}

void Bot::Think(World& world, RawInput& raw) {
    raw.pressed = raw.released = false;
    raw.keysPressed.reset();
    if (world.sceneLoadCount() != sceneLoads_) {
        sceneLoads_ = world.sceneLoadCount();
        sceneEnteredAt_ = Time::time;
        holding_ = false;
        raw.held = false;
    }
    PlayerController* player = world.FindObjectOfType<PlayerController>();
    if (!player) return;

    const Vector2 center{Screen::width * 0.5f, Screen::height * 0.35f};
    if (!player->gameOn) {
        if (holding_) {
            holding_ = false;
            raw.held = false;
            raw.released = true;
        }
        // Tap to play once the pre-run screen has been seen.
        if (Time::time - sceneEnteredAt_ >= kTapDelay && Time::time >= waitTapUntil_) {
            raw.pointer = center;
            raw.pressed = raw.released = true;
            ++taps_;
            waitTapUntil_ = static_cast<float>(Time::time + 1.0);
        }
        return;
    }

    if (!holding_) {
        raw.pointer = center;
        raw.pressed = true;
        raw.held = true;
        holding_ = true;
        return;
    }

    const float x = player->transform()->localPosition().x;
    const float target = ChooseLane(world, x);
    const float dt = Time::deltaTime > 0 ? Time::deltaTime : 1.0f / 60.0f;
    const float speed = player->_swipeSpeed > 0 ? player->_swipeSpeed : 1.0f;
    // The soldier moves dt * dx * swipeSpeed per frame: ask for the pixels that close the gap.
    float dx = (target - x) / (dt * speed);
    const float maxDrag = kMaxDragPerFrame * Screen::width / 540.0f;
    dx = std::fmax(-maxDrag, std::fmin(maxDrag, dx));
    Vector2 next{raw.pointer.x + dx, raw.pointer.y};
    // Re-grip near the screen edge, as a thumb would.
    if (next.x < Screen::width * 0.05f || next.x > Screen::width * 0.95f) {
        raw.released = true;
        raw.held = false;
        holding_ = false;
        return;
    }
    raw.pointer = next;
    raw.held = true;
}

}  // namespace Tolvane::App
