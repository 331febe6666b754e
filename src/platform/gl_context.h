// The OpenGL context the renderer draws with: a desktop window (GLFW, OpenGL 3.3 core, vsync)
// or a headless context (EGL surfaceless, Mesa) that renders into an offscreen framebuffer of
// a fixed size, for tests, benchmarks and screenshots without a display.
//
// Ownership: the app owns the one GlContext (a unique_ptr) and keeps it alive while anything
// draws. Creating a context makes it current; destroying it releases every GPU object made in
// it. GPU caches (meshes, textures, programs) remember the generation() they were made in and
// re-create themselves when a newer context replaces the old one.
//
// Failure: both factories return nullptr and log one line saying why (no display, no EGL
// device); the app then runs headless without rendering.
//
// Frame phases: PollEvents runs before the input phase; SwapBuffers after the render phase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

struct PixelSize {
    int width = 0;
    int height = 0;
};

class GlContext {
public:
    static std::unique_ptr<GlContext> CreateWindow(int width, int height, const char* title, bool resizable);
    static std::unique_ptr<GlContext> CreateHeadless(int width, int height);
    // A headless context made on one thread for another: it is current nowhere when this
    // returns, and not yet current(); the thread that draws calls TakeOver. Null, with the
    // reason in `error` (nothing is logged from here), when none can be made.
    static std::unique_ptr<GlContext> CreateHeadlessForHandOver(int width, int height, std::string& error);
    // Makes a context from CreateHeadlessForHandOver current on the calling thread, as the live
    // context of a new generation.
    bool TakeOver();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // The live context, or null when none exists (headless runs without GL).
    static GlContext* current();
    // Increases every time a context is created; 0 before the first one.
    static uint32_t generation();

    bool headless() const;
    // Size in pixels of what the renderer draws into (the offscreen buffer when headless).
    PixelSize framebufferSize() const;
    // Headless only: changes the size of the offscreen framebuffer. Windows resize themselves.
    void Resize(int width, int height);

    // The GL framebuffer name that ends up on screen: 0 for a window, the offscreen FBO when headless.
    unsigned defaultFramebuffer() const;

    void SwapBuffers();       // shows the frame (headless: waits until drawing finished)
    void PollEvents();        // window events; no-op headless
    bool ShouldClose() const; // the window's close button was pressed
    void* nativeWindow() const;  // the GLFWwindow*, null when headless
    void SetTitle(const char* title);

    // GL_RENDERER and GL_VERSION, for the start-up log.
    std::string description() const;

    struct Impl;

private:
    GlContext();
    static std::unique_ptr<GlContext> MakeHeadless(int width, int height, std::string& error);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
