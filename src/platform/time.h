// Game time, advanced once per frame by the loop (loop.h), phase 2.
// - deltaTime = frame time x timeScale (the real frame time is clamped to maxDeltaTime; headless
//   runs use a fixed step).
// - time / unscaledTime accumulate in double precision so long runs keep exact deadlines.
// Values are process-wide: there is one running game per process.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline double time = 0.0;
    static inline double unscaledTime = 0.0;
    static inline float timeScale = 1.0f;
    static inline int frameCount = 0;
    static inline float maxDeltaTime = 1.0f / 3.0f;
    static inline float fixedDeltaTime = 0.02f;  // physics step and the span of Force/Acceleration
    static inline int targetFrameRate = 60;

    // Starts a new frame with `realDelta` seconds since the last one.
    static void Advance(float realDelta) {
        if (realDelta > maxDeltaTime) realDelta = maxDeltaTime;
        if (realDelta < 0.0f) realDelta = 0.0f;
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        time += deltaTime;
        unscaledTime += realDelta;
        ++frameCount;
    }
    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        time = unscaledTime = 0.0;
        timeScale = 1.0f;
        frameCount = 0;
    }
};

}  // namespace eng
