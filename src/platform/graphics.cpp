/*
 * Opens a GLFW window or a headless EGL surface, attaches a renderer with its UI hooks, and turns
 * window events into per-frame raw input. A context must exist before InstallHooks builds the
 * renderer; PollInput, Render and Present do nothing without one. The GLFW callbacks write into
 * the pending input of g_windowOwner, which PollInput copies out. StartOffscreen and
 * FinishOffscreen split the headless opening across two threads, with the join as the hand-over
 * point.
 */
#include "platform/graphics.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/screenshot.h"
#include "platform/ui.h"

namespace eng {

struct Graphics::Impl {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    // StartOffscreen's thread and what it made.
    std::thread opener;
    // Written by the opener thread, as is openError, so neither may be read before opener has been
    // joined.
    std::unique_ptr<GlContext> opened;
    std::string openError;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // Window input gathered by the GLFW callbacks since the last frame.
    RawInput pending;
    double cursorX = 0, cursorY = 0;

    // Needs the context in place first. The hooks keep a plain pointer to the renderer and ask it
    // for viewProj each time they run, so they do not hold on to an old matrix.
    void InstallHooks() {
        renderer = std::make_unique<Renderer>();
        Renderer* r = renderer.get();
        r->SetOverlayHook([r](World& w, int width, int height) { UI::Render(w, width, height, r->frame().viewProj); });
        r->SetCoverHook([r](World& w, int width, int height) { return UI::LayOutFrame(w, width, height, r->frame().viewProj); });
        r->AddParticleHook();
    }
};

namespace {
// At most one Graphics receives window events: the last to open a window. While this is null the
// callbacks drop what arrives.
Graphics::Impl* g_windowOwner = nullptr;

// Scales window coordinates to framebuffer pixels and flips y. With a 540 x 960 window on a 1080 x
// 1920 framebuffer, (100, 200) becomes (200, 1920 - 400) = (200, 1520). A window of zero size gets
// a scale of 1 instead of a division by zero.
Vector2 ToFramebuffer(GLFWwindow* win, double x, double y) {
    int ww, wh, fw, fh;
    glfwGetWindowSize(win, &ww, &wh);
    glfwGetFramebufferSize(win, &fw, &fh);
    const float sx = ww > 0 ? static_cast<float>(fw) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(fh) / wh : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

void OnCursor(GLFWwindow* win, double x, double y) {
    if (!g_windowOwner) return;
    g_windowOwner->pending.pointer = ToFramebuffer(win, x, y);
}

void OnMouseButton(GLFWwindow* win, int button, int action, int) {
    if (!g_windowOwner || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x, y;
    glfwGetCursorPos(win, &x, &y);
    RawInput& p = g_windowOwner->pending;
    p.pointer = ToFramebuffer(win, x, y);
    // A click that begins and ends between two polls leaves pressed and released both set with
    // held false, so it is not lost.
    if (action == GLFW_PRESS) {
        p.pressed = true;
        p.held = true;
    } else if (action == GLFW_RELEASE) {
        p.released = true;
        p.held = false;
    }
}

// The results match the values of Key and stay below 128, the size of the key bitsets: GLFW_KEY_C
// gives 'A' + 2 = 67. Other keys give -1, which OnKey ignores.
int KeyIndex(int glfwKey) {
    if (glfwKey >= GLFW_KEY_A && glfwKey <= GLFW_KEY_Z) return 'A' + (glfwKey - GLFW_KEY_A);
    if (glfwKey >= GLFW_KEY_0 && glfwKey <= GLFW_KEY_9) return '0' + (glfwKey - GLFW_KEY_0);
    if (glfwKey == GLFW_KEY_SPACE) return ' ';
    if (glfwKey == GLFW_KEY_ESCAPE) return 27;
    if (glfwKey == GLFW_KEY_ENTER) return 13;
    return -1;
}

void OnKey(GLFWwindow*, int key, int, int action, int) {
    if (!g_windowOwner) return;
    const int k = KeyIndex(key);
    if (k < 0) return;
    RawInput& p = g_windowOwner->pending;
    // GLFW_REPEAT matches neither branch, so a key kept down counts as pressed once.
    if (action == GLFW_PRESS) {
        p.keys.set(static_cast<size_t>(k));
        p.keysPressed.set(static_cast<size_t>(k));
    } else if (action == GLFW_RELEASE) {
        p.keys.reset(static_cast<size_t>(k));
    }
}
}  // namespace

Graphics::Graphics() : impl_(std::make_unique<Impl>()) {}

Graphics::~Graphics() {
    if (g_windowOwner == impl_.get()) g_windowOwner = nullptr;
    // Destroying a thread that is still joinable ends the program, and this one writes through a
    // plain pointer to Impl, so it must finish before the members go.
    if (impl_->opener.joinable()) impl_->opener.join();
    impl_->renderer.reset();
    impl_->context.reset();
}

bool Graphics::OpenWindow(int width, int height) {
    impl_->context = GlContext::CreateWindow(width, height, "Tolvane", true);
    if (!impl_->context) return false;
    Log::Write("graphics: " + impl_->context->description());
    auto* win = static_cast<GLFWwindow*>(impl_->context->nativeWindow());
    g_windowOwner = impl_.get();
    glfwSetCursorPosCallback(win, OnCursor);
    glfwSetMouseButtonCallback(win, OnMouseButton);
    glfwSetKeyCallback(win, OnKey);
    impl_->InstallHooks();
    return true;
}

bool Graphics::OpenOffscreen(int width, int height) {
    impl_->context = GlContext::CreateHeadless(width, height);
    if (!impl_->context) return false;
    impl_->InstallHooks();
    return true;
}

void Graphics::StartOffscreen(int width, int height) {
    if (impl_->context || impl_->opener.joinable()) return;
    // The thread reads the environment only: what it would set is set here, before it starts.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    Impl* impl = impl_.get();
    impl->opener = std::thread([impl, width, height] {
        impl->opened = GlContext::CreateHeadlessForHandOver(width, height, impl->openError);
    });
}

bool Graphics::FinishOffscreen() {
    if (impl_->context) return true;
    if (!impl_->opener.joinable()) return false;
    // The join makes the thread's writes to opened and openError visible here. It also leaves
    // opener unjoinable, so another call after a failure returns false at once.
    impl_->opener.join();
    if (!impl_->opened) {
        Log::Write(impl_->openError);
        return false;
    }
    if (!impl_->opened->TakeOver()) {
        Log::Write("GlContext: cannot make the headless EGL context current");
        impl_->opened.reset();
        return false;
    }
    impl_->context = std::move(impl_->opened);
    impl_->InstallHooks();
    return true;
}

bool Graphics::active() const { return impl_->context != nullptr; }
int Graphics::width() const { return impl_->context ? impl_->context->framebufferSize().width : 0; }
int Graphics::height() const { return impl_->context ? impl_->context->framebufferSize().height : 0; }

double Graphics::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->start).count();
}

bool Graphics::ShouldClose() const { return impl_->context && impl_->context->ShouldClose(); }

void Graphics::PollInput(RawInput& raw) {
    if (!impl_->context) return;
    RawInput& p = impl_->pending;
    // The one-frame flags are cleared before new events are gathered, while held, keys and pointer
    // carry over from the last frame.
    p.pressed = p.released = false;
    p.keysPressed.reset();
    impl_->context->PollEvents();
    raw = p;
    Screen::width = width();
    Screen::height = height();
}

void Graphics::Render(World& world) {
    if (!impl_->context) return;
    impl_->renderer->Render(world, width(), height());
}

void Graphics::Present() {
    if (impl_->context) impl_->context->SwapBuffers();
}

bool Graphics::SaveScreenshot(World& world, const std::string& path, bool headless) {
    if (!impl_->context) return false;
    if (headless) impl_->renderer->Render(world, width(), height());
    return Screenshot::Save(path, width(), height());
}

}  // namespace eng
