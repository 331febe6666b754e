// GlContext in the browser: a WebGL2 context on the page's canvas ("#canvas"). The browser
// shows each frame when the animation-frame callback returns, so SwapBuffers has nothing to do;
// the canvas's drawing buffer is sized by Graphics (CSS size times the device pixel ratio).
// There is no headless rendering in a page.
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

#include "platform/gl_context.h"
#include "platform/log.h"

namespace eng {

namespace {
GlContext* g_current = nullptr;
uint32_t g_generation = 0;
constexpr const char* kCanvas = "#canvas";
}  // namespace

struct GlContext::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
};

GlContext::GlContext() : impl_(std::make_unique<Impl>()) {}

GlContext::~GlContext() {
    if (impl_->context) emscripten_webgl_destroy_context(impl_->context);
    if (g_current == this) g_current = nullptr;
}

GlContext* GlContext::current() { return g_current; }
uint32_t GlContext::generation() { return g_generation; }

std::unique_ptr<GlContext> GlContext::CreateWindow(int, int, const char* title, bool) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;  // the renderer resolves its own multisampled target when the quality asks
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(kCanvas, &attrs);
    if (handle <= 0) {
        Log::Write("GlContext: this browser gives no WebGL2 context (error " + std::to_string(handle) + ")");
        return nullptr;
    }
    emscripten_webgl_make_context_current(handle);
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->impl_->context = handle;
    ctx->SetTitle(title);
    ++g_generation;
    g_current = ctx.get();
    return ctx;
}

std::unique_ptr<GlContext> GlContext::CreateHeadless(int, int) {
    Log::Write("GlContext: a page has no headless rendering");
    return nullptr;
}

bool GlContext::headless() const { return false; }

PixelSize GlContext::framebufferSize() const {
    PixelSize s;
    emscripten_get_canvas_element_size(kCanvas, &s.width, &s.height);
    return s;
}

void GlContext::Resize(int width, int height) {
    if (width < 1 || height < 1) return;
    const PixelSize now = framebufferSize();
    if (now.width != width || now.height != height) emscripten_set_canvas_element_size(kCanvas, width, height);
}

unsigned GlContext::defaultFramebuffer() const { return 0u; }
void GlContext::SwapBuffers() {}
void GlContext::PollEvents() {}
bool GlContext::ShouldClose() const { return false; }
void* GlContext::nativeWindow() const { return nullptr; }
void GlContext::SetTitle(const char*) {}

std::string GlContext::description() const {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + ", " + (v ? v : "?");
}

}  // namespace eng
