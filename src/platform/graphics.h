// The screen of the application: a window (with its pointer and keys) or an offscreen surface,
// the renderer that draws the world and its UI into it, and screenshots. The window system's
// calls stay in graphics.cpp.
#pragma once

#include <memory>
#include <string>

#include "platform/input.h"

namespace eng {

class World;

class Graphics {
public:
    Graphics();
    ~Graphics();

    bool OpenWindow(int width, int height);     // false when no display is available
    bool OpenOffscreen(int width, int height);  // EGL without a display server
    // The same offscreen surface made on another thread while the game boots, since the graphics
    // driver's start-up is the biggest part of a cold start and the boot draws nothing:
    // StartOffscreen begins it, FinishOffscreen waits for it and makes it this thread's (false,
    // with the reason logged, when the machine has none). Nothing may draw in between.
    void StartOffscreen(int width, int height);
    bool FinishOffscreen();
    bool active() const;
    int width() const;   // framebuffer size, 0 without a context
    int height() const;

    double Now() const;  // seconds, monotonic
    bool ShouldClose() const;
    // Window events since the last call, as the frame's raw input (origin bottom left).
    void PollInput(RawInput& raw);
    void Render(World& world);
    void Present();
    // Renders the current state (offscreen when `headless`) and writes it as PNG.
    bool SaveScreenshot(World& world, const std::string& path, bool headless);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
