// Cost figures of a run, frame by frame: wall time of the logic (everything but physics and
// rendering, scene loads apart), of the physics step and of rendering; draw calls and
// triangles of the frames that were drawn; heap allocations per frame once a scene has run for
// a second; the peak resident memory of the process. `--stats` puts them in the exit line, and
// the window's stats overlay shows them live.
//
// The loop measures its phases when asked (Loop::measure); the owner of the loop hands each
// frame's figures to Add. Nothing here allocates after construction.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

class JsonValue;

// The wall-clock cost of the phases of one frame, in milliseconds.
struct FrameTimes {
    double totalMs = 0;    // the whole frame
    double physicsMs = 0;  // the physics step and its trigger notifications
    double renderMs = 0;   // the render hook
    double loadMs = 0;     // a scene switch at the end of the frame
    bool loadedScene = false;
    double logicMs() const {
        const double v = totalMs - physicsMs - renderMs - loadMs;
        return v > 0 ? v : 0;
    }
};

class FrameStats {
public:
    // Frames of each scene that do not count towards the allocation figure: the first second
    // after a scene comes up (its objects settle, pools warm up).
    static constexpr double kSettleSeconds = 1.0;

    struct Figure {
        double sum = 0, worst = 0;
        long count = 0;
        void Add(double v) {
            sum += v;
            if (v > worst) worst = v;
            ++count;
        }
        double mean() const { return count ? sum / count : 0.0; }
    };

    // One frame: its times, the heap allocations made during it, the game time since its scene
    // came up, and the render counters when the frame was drawn (drawn false headless).
    void Add(const FrameTimes& t, uint64_t allocations, double sceneSeconds, bool drawn, int drawCalls,
             long long triangles);

    long frames() const { return frames_; }
    const Figure& logic() const { return logic_; }
    const Figure& physics() const { return physics_; }
    const Figure& render() const { return render_; }
    const Figure& drawCalls() const { return drawCalls_; }
    const Figure& triangles() const { return triangles_; }
    double loadMs() const { return loadMs_; }
    // Allocations over the counted frames (those a second or more into their scene).
    uint64_t settledAllocations() const { return settledAllocs_; }
    long settledFrames() const { return settledFrames_; }
    double allocationsPerFrame() const {
        return settledFrames_ ? static_cast<double>(settledAllocs_) / static_cast<double>(settledFrames_) : 0.0;
    }
    // Peak resident memory of the process so far, in kilobytes (0 where the system does not say).
    static long PeakResidentKb();

    // The figures as one JSON object (the exit line's "stats").
    JsonValue ToJson() const;
    // A few short lines for the overlay, written into `out` (always terminated).
    void Describe(char* out, size_t size) const;

private:
    long frames_ = 0;
    Figure logic_, physics_, render_, drawCalls_, triangles_;
    double loadMs_ = 0;
    uint64_t settledAllocs_ = 0;
    long settledFrames_ = 0;
};

}  // namespace eng
