// The window's cost overlay: a debug key (P) shows the run's figures (frame times of logic,
// physics and rendering, draw calls, triangles, allocations per frame, peak memory) in a small
// text box over the top left of the screen, refreshed four times a second; the key again hides
// it. The box is an engine UI canvas that survives scene loads; it takes no touches.
#pragma once

#include "platform/object.h"
#include "platform/input.h"

namespace eng {
class FrameStats;
class Text;
class World;
}  // namespace eng

namespace Tolvane::App {

class StatsOverlay {
public:
    static constexpr eng::Key kToggleKey = eng::Key::P;

    // After each frame: toggles on the key, and refreshes the text while shown.
    void Update(eng::World& world, const eng::FrameStats& stats);
    bool shown() const { return shown_; }

private:
    void Build(eng::World& world);
    eng::Ref<eng::GameObject> root_;
    eng::Ref<eng::Text> text_;
    bool shown_ = false;
    double refreshedAt_ = -1e9;
};

}  // namespace Tolvane::App
