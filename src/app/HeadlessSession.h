// A whole game in this process without a window: an in-memory progress store, the real
// content, the real frame loop at a fixed step. Benchmarks and integration tests drive it.
#pragma once

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/scene.h"

namespace eng {
class ProgressStore;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::App {

class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();

    // Loads the boot scene and runs frames until a level scene is up. False if none comes up.
    bool Boot(int maxFrames = 30);
    void Step(int frames = 1);
    // Presses tap-to-play the way a finger does and waits for the run to start.
    bool TapToPlay();

    eng::World& world() { return world_; }
    eng::ProgressStore& store() { return *store_; }
    Player::PlayerController* player();
    eng::RawInput& input() { return raw_; }

private:
    std::unique_ptr<eng::ProgressStore> store_;
    eng::World world_;
    eng::Loop loop_{world_};
    eng::RawInput raw_;
};

}  // namespace Tolvane::App
