/*
 * Accumulates per-frame costs and reports them as JSON or as overlay text. Add feeds running sums,
 * worst values and counts, and both reports derive their means from these on demand, so they can
 * be called at any point in a run. Figures have different divisors: logic and physics count each
 * added frame, render figures only drawn ones, and allocations only settled ones.
 */
#include "platform/frame_stats.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

#include "platform/json.h"

namespace eng {

void FrameStats::Add(const FrameTimes& t, uint64_t allocations, double sceneSeconds, bool drawn, int drawCalls,
                     long long triangles) {
    ++frames_;
    // Kept as a plain total, since loads are rare; logicMs() has already subtracted the load time
    // from the logic figure.
    loadMs_ += t.loadMs;
    logic_.Add(t.logicMs());
    physics_.Add(t.physicsMs);
    // Skipping undrawn frames keeps their zeros from pulling down the render means.
    if (drawn) {
        render_.Add(t.renderMs);
        drawCalls_.Add(drawCalls);
        triangles_.Add(static_cast<double>(triangles));
    }
    // A frame that loaded a scene is left out whatever its scene time, so the cost of the switch
    // does not count as steady allocation.
    if (!t.loadedScene && sceneSeconds >= kSettleSeconds) {
        settledAllocs_ += allocations;
        ++settledFrames_;
    }
}

// A high-water mark of the whole process, so it does not drop when memory is freed or a new
// FrameStats begins.
long FrameStats::PeakResidentKb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return u.ru_maxrss;  // kilobytes on Linux
}

namespace {
// Rounds to three decimals by default: 1.23456 becomes 1235 / 1000 = 1.235.
JsonValue Rounded(double v, double scale = 1000.0) { return JsonValue::Number(std::round(v * scale) / scale); }
JsonValue MeanWorst(const FrameStats::Figure& f) {
    JsonValue o = JsonValue::Object();
    o.Set("mean", Rounded(f.mean()));
    o.Set("worst", Rounded(f.worst));
    return o;
}
}  // namespace

// The counts go out beside the means so a reader can weigh them: render, draw call and triangle
// means divide by rendered_frames, allocs_per_frame by alloc_frames. With no such frames the means
// are 0.
JsonValue FrameStats::ToJson() const {
    JsonValue o = JsonValue::Object();
    o.Set("frames", JsonValue::Int(frames_));
    o.Set("logic_ms", MeanWorst(logic_));
    o.Set("physics_ms", MeanWorst(physics_));
    o.Set("render_ms", MeanWorst(render_));
    o.Set("rendered_frames", JsonValue::Int(render_.count));
    o.Set("draw_calls", MeanWorst(drawCalls_));
    o.Set("triangles", MeanWorst(triangles_));
    o.Set("scene_load_ms", Rounded(loadMs_));
    o.Set("allocs_per_frame", Rounded(allocationsPerFrame()));
    o.Set("allocs", JsonValue::Int(static_cast<long long>(settledAllocs_)));
    o.Set("alloc_frames", JsonValue::Int(settledFrames_));
    o.Set("peak_rss_kb", JsonValue::Int(PeakResidentKb()));
    return o;
}

void FrameStats::Describe(char* out, size_t size) const {
    // With size 0 there is no room even for the terminator. Otherwise snprintf cuts text that is
    // too long and still terminates it.
    if (!size) return;
    std::snprintf(out, size,
                  "frames %ld\n"
                  "logic %.2f ms (worst %.2f)\n"
                  "physics %.2f ms (worst %.2f)\n"
                  "render %.2f ms (worst %.2f)\n"
                  "draws %.0f (worst %.0f)\n"
                  "triangles %.0f (worst %.0f)\n"
                  "allocs/frame %.2f\n"
                  "peak memory %.1f MB",
                  frames_, logic_.mean(), logic_.worst, physics_.mean(), physics_.worst, render_.mean(), render_.worst,
                  drawCalls_.mean(), drawCalls_.worst, triangles_.mean(), triangles_.worst, allocationsPerFrame(),
                  static_cast<double>(PeakResidentKb()) / 1024.0);
}

}  // namespace eng
