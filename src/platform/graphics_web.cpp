// Graphics in the browser: the page's canvas with its WebGL2 context, the finger and the mouse
// as the one pointer, and the canvas's drawing buffer kept at its CSS size times the device
// pixel ratio (capped at 2: a phone's third pixel per point costs a third more fill for
// nothing a player sees). Touch events are consumed, so the page neither scrolls nor zooms and
// no emulated mouse events follow them. Only the first finger down is followed until it lifts.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/gl_context.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace eng {

namespace {
constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;
}  // namespace

struct Graphics::Impl {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    RawInput pending;            // gathered by the event callbacks since the last frame
    long touchId = -1;           // the finger being followed, -1 for none
    bool mouseDown = false;

    // CSS pixels relative to the canvas to framebuffer pixels, origin bottom left.
    Vector2 ToFramebuffer(double x, double y) const {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        const PixelSize fb = context->framebufferSize();
        const double sx = cw > 0 ? fb.width / cw : 1.0, sy = ch > 0 ? fb.height / ch : 1.0;
        return {static_cast<float>(x * sx), static_cast<float>(fb.height - y * sy)};
    }
    void Down(Vector2 p) {
        pending.pointer = p;
        pending.pressed = pending.held = true;
    }
    void Up(Vector2 p) {
        pending.pointer = p;
        pending.released = true;
        pending.held = false;
    }
    // The drawing buffer follows the canvas's size on the page and the screen's pixel ratio.
    void FitCanvas() {
        double cw = 0, ch = 0;
        emscripten_get_element_css_size(kCanvas, &cw, &ch);
        const double ratio = std::fmin(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
        const int w = static_cast<int>(std::lround(cw * ratio)), h = static_cast<int>(std::lround(ch * ratio));
        if (w > 0 && h > 0) context->Resize(w, h);
    }
};

namespace {

// The canvas's top left corner in the page's client coordinates (CSS pixels).
EM_JS(void, CanvasOrigin, (double* left, double* top), {
    var r = document.querySelector('#canvas').getBoundingClientRect();
    HEAPF64[left >> 3] = r.left;
    HEAPF64[top >> 3] = r.top;
});

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* g = static_cast<Graphics::Impl*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vector2 p = g->ToFramebuffer(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (g->touchId >= 0) continue;
            g->touchId = t.identifier;
            g->Down(p);
        } else if (t.identifier == g->touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                g->pending.pointer = p;
            } else {  // end or cancel
                g->touchId = -1;
                g->Up(p);
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* g = static_cast<Graphics::Impl*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    // Relative to the canvas whatever the event's target (moves and releases come from the window).
    double left = 0, top = 0;
    CanvasOrigin(&left, &top);
    const Vector2 p = g->ToFramebuffer(e->clientX - left, e->clientY - top);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        g->mouseDown = true;
        g->Down(p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!g->mouseDown) return EM_FALSE;
        g->mouseDown = false;
        g->Up(p);
    } else {
        g->pending.pointer = p;
    }
    return EM_TRUE;
}

int KeyIndex(const EmscriptenKeyboardEvent* e) {
    const char* k = e->key;
    if (k[0] && !k[1]) {
        const char c = k[0];
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
    }
    if (std::string_view(k) == "Escape") return 27;
    if (std::string_view(k) == "Enter") return 13;
    return -1;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* g = static_cast<Graphics::Impl*>(user);
    const int k = KeyIndex(e);
    if (k < 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!e->repeat) g->pending.keysPressed.set(static_cast<size_t>(k));
        g->pending.keys.set(static_cast<size_t>(k));
    } else {
        g->pending.keys.reset(static_cast<size_t>(k));
    }
    return EM_FALSE;
}

}  // namespace

Graphics::Graphics() : impl_(std::make_unique<Impl>()) {}

Graphics::~Graphics() {
    if (impl_->context) {
        emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    }
    impl_->renderer.reset();
    impl_->context.reset();
}

bool Graphics::OpenWindow(int width, int height) {
    impl_->context = GlContext::CreateWindow(width, height, "Tolvane", true);
    if (!impl_->context) return false;
    Log::Write("graphics: " + impl_->context->description());
    Impl* g = impl_.get();
    g->FitCanvas();
    emscripten_set_touchstart_callback(kCanvas, g, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, g, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, g, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, g, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, g, EM_TRUE, OnMouse);
    // Moves and the release are followed outside the canvas too, so a drag that leaves it ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g, EM_TRUE, OnKey);
    g->renderer = std::make_unique<Renderer>();
    Renderer* r = g->renderer.get();
    r->SetOverlayHook([r](World& w, int fw, int fh) { UI::Render(w, fw, fh, r->frame().viewProj); });
    r->SetCoverHook([r](World& w, int fw, int fh) { return UI::LayOutFrame(w, fw, fh, r->frame().viewProj); });
    r->AddParticleHook();
    return true;
}

bool Graphics::OpenOffscreen(int, int) { return false; }
void Graphics::StartOffscreen(int, int) {}
bool Graphics::FinishOffscreen() { return false; }

bool Graphics::active() const { return impl_->context != nullptr; }
int Graphics::width() const { return impl_->context ? impl_->context->framebufferSize().width : 0; }
int Graphics::height() const { return impl_->context ? impl_->context->framebufferSize().height : 0; }

double Graphics::Now() const { return emscripten_get_now() / 1000.0; }

bool Graphics::ShouldClose() const { return false; }

void Graphics::PollInput(RawInput& raw) {
    if (!impl_->context) return;
    impl_->FitCanvas();
    RawInput& p = impl_->pending;
    raw = p;
    p.pressed = p.released = false;
    p.keysPressed.reset();
    Screen::width = width();
    Screen::height = height();
}

void Graphics::Render(World& world) {
    if (impl_->context) impl_->renderer->Render(world, width(), height());
}

void Graphics::Present() {}

bool Graphics::SaveScreenshot(World&, const std::string& path, bool) {
    Log::Write("graphics: screenshots of the page are taken by the browser; '" + path + "' was not written");
    return false;
}

}  // namespace eng
