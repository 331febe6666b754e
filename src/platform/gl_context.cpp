/*
 * Creates and owns an OpenGL context, either in a GLFW window or offscreen through EGL, behind one
 * interface that branches on the headless flag. Both headless factories share MakeHeadless, which
 * builds the context and its framebuffer but leaves the global state alone. CreateWindow,
 * CreateHeadless and TakeOver then publish the result by raising the generation and setting the
 * current pointer. A context meant for another thread is released by its maker first and published
 * only when the drawing thread calls TakeOver.
 */
#include "platform/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace eng {

namespace {
// Does not own the context; the destructor clears it so that current() does not dangle.
GlContext* g_current = nullptr;
uint32_t g_generation = 0;
// GLFW reports the reason for a failure through a callback rather than a return value, so the last
// text is kept here for the log line.
std::string g_glfwError;

void OnGlfwError(int code, const char* text) { g_glfwError = text ? text : "unknown error"; }

// Matches whole words in a space-separated list, so a name that is only the start of a longer
// extension does not count. A null list, which a failed EGL query returns, holds nothing. The name
// must not be empty, as the search advances by its length.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}
}  // namespace

// One struct serves both modes: a window leaves the EGL and framebuffer fields at their defaults,
// a headless context leaves window null.
struct GlContext::Impl {
    bool headless = false;
    // window
    GLFWwindow* window = nullptr;
    // headless
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;

    // Builds the framebuffer that stands in for a window, replacing an earlier one. The context
    // must be current on the calling thread. On return the new framebuffer is bound and the
    // viewport covers it; false means the driver calls the combination incomplete.
    bool MakeOffscreenTarget(int w, int h) {
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &color);
            glDeleteRenderbuffers(1, &depth);
        }
        width = w;
        height = h;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // Depth and stencil share one packed buffer, hence the single combined attachment below.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, w, h);
        return ok;
    }
};

GlContext::GlContext() : impl_(std::make_unique<Impl>()) {}

GlContext::~GlContext() {
    if (impl_->headless) {
        if (impl_->context != EGL_NO_CONTEXT) {
            // GL deletes act on the context current on this thread, and one made for hand-over may
            // be current nowhere, so it is bound first.
            eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context);
            if (impl_->fbo) {
                glDeleteFramebuffers(1, &impl_->fbo);
                glDeleteRenderbuffers(1, &impl_->color);
                glDeleteRenderbuffers(1, &impl_->depth);
            }
            // Released before being destroyed, because EGL puts off destroying a context that is
            // still current.
            eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(impl_->display, impl_->context);
        }
        if (impl_->display != EGL_NO_DISPLAY) eglTerminate(impl_->display);
    } else if (impl_->window) {
        glfwDestroyWindow(impl_->window);
        // Shuts down all of GLFW, not just this window, matching the glfwInit in CreateWindow.
        glfwTerminate();
    }
    // A newer context may have taken the slot already, and it must stay registered.
    if (g_current == this) g_current = nullptr;
}

GlContext* GlContext::current() { return g_current; }
uint32_t GlContext::generation() { return g_generation; }

std::unique_ptr<GlContext> GlContext::CreateWindow(int width, int height, const char* title, bool resizable) {
    // GLFW allows this call before glfwInit, and it has to come first for an init failure to leave
    // its reason.
    glfwSetErrorCallback(OnGlfwError);
    g_glfwError.clear();
    if (!glfwInit()) {
        Log::Info("GlContext: no window (", g_glfwError.empty() ? "no display" : g_glfwError, ")");
        return nullptr;
    }
    // Hints affect only windows created afterwards, and glfwInit must have run before they are
    // set.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* win = glfwCreateWindow(width, height, title ? title : "", nullptr, nullptr);
    if (!win) {
        Log::Info("GlContext: cannot open an OpenGL 3.3 window (", g_glfwError.empty() ? "unknown error" : g_glfwError,
                  ")");
        // Undoes glfwInit, since no GlContext exists yet whose destructor would do it.
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(win);
    // The swap interval belongs to the current context, so this has to follow
    // glfwMakeContextCurrent.
    glfwSwapInterval(1);
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->impl_->window = win;
    // Raised only on success, so a failed attempt does not make GPU caches rebuild.
    ++g_generation;
    g_current = ctx.get();
    return ctx;
}

// Makes a headless context current on the calling thread and builds its framebuffer; null with
// the reason in `error` when the machine has no way to render offscreen.
std::unique_ptr<GlContext> GlContext::MakeHeadless(int width, int height, std::string& error) {
    // Mesa picks the surfaceless platform for EGL_DEFAULT_DISPLAY with this set; the explicit
    // platform display below does not depend on it but older loaders do.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query; HasExtension treats null as an empty list.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay dpy = EGL_NO_DISPLAY;
    if (HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        // The EXT entry point exists on every loader that knows the surfaceless platform; the
        // EGL 1.5 core one is not always exported (libepoxy aborts on a missing provider).
        if (HasExtension(clientExt, "EGL_EXT_platform_base"))
            dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // The default display is the fallback when the surfaceless platform is not offered or gave no
    // display.
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        error = "GlContext: no EGL device for headless rendering";
        return nullptr;
    }
    // The context is made current with no surface at all further down, which EGL permits only with
    // this extension.
    if (!HasExtension(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "GlContext: the EGL device cannot render without a surface";
        eglTerminate(dpy);
        return nullptr;
    }

    // Desktop OpenGL 3.3 core first (the same as the window), GLES 3 as the fallback.
    struct Try {
        EGLenum api;
        EGLint renderable;
        // Room for the longer list; EGL stops reading at EGL_NONE.
        EGLint attribs[9];
    };
    const Try tries[] = {
        {EGL_OPENGL_API,
         EGL_OPENGL_BIT,
         {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE}},
        {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE}},
    };
    EGLContext ctxHandle = EGL_NO_CONTEXT;
    for (const Try& t : tries) {
        // Selects which kind of context eglCreateContext makes on this thread, so it must be
        // called before each attempt.
        if (!eglBindAPI(t.api)) continue;
        const EGLint cfgAttribs[] = {EGL_RENDERABLE_TYPE, t.renderable, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint count = 0;
        // With no matching config a null one is passed on. That works where EGL supports contexts
        // without a config; elsewhere creation fails and the next entry is tried.
        if (!eglChooseConfig(dpy, cfgAttribs, &cfg, 1, &count) || count < 1) cfg = nullptr;
        ctxHandle = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, t.attribs);
        if (ctxHandle != EGL_NO_CONTEXT) break;
    }
    if (ctxHandle == EGL_NO_CONTEXT) {
        error = "GlContext: the EGL device offers neither OpenGL 3.3 core nor GLES 3";
        eglTerminate(dpy);
        return nullptr;
    }
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctxHandle)) {
        error = "GlContext: cannot make the headless EGL context current";
        eglDestroyContext(dpy, ctxHandle);
        eglTerminate(dpy);
        return nullptr;
    }
    // From here the object owns the display and the context, so the failure below needs no cleanup
    // of its own: returning null runs the destructor. The fields must therefore be filled before
    // the framebuffer is built.
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->impl_->headless = true;
    ctx->impl_->display = dpy;
    ctx->impl_->context = ctxHandle;
    if (!ctx->impl_->MakeOffscreenTarget(width, height)) {
        error = "GlContext: the headless framebuffer is incomplete";
        return nullptr;
    }
    return ctx;
}

std::unique_ptr<GlContext> GlContext::CreateHeadless(int width, int height) {
    std::string error;
    std::unique_ptr<GlContext> ctx = MakeHeadless(width, height, error);
    if (!ctx) {
        Log::Write(error);
        return nullptr;
    }
    // Published here and not in MakeHeadless, so that the hand-over path leaves these
    // unsynchronised globals to the drawing thread.
    ++g_generation;
    g_current = ctx.get();
    return ctx;
}

std::unique_ptr<GlContext> GlContext::CreateHeadlessForHandOver(int width, int height, std::string& error) {
    std::unique_ptr<GlContext> ctx = MakeHeadless(width, height, error);
    if (ctx) {
        // Submits the setup commands before the context leaves this thread. It must be released
        // here because EGL lets a context be current on only one thread at a time.
        glFlush();
        eglMakeCurrent(ctx->impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return ctx;
}

// Returns false for a window context without touching EGL. If EGL refuses, generation and current
// context stay as they were.
bool GlContext::TakeOver() {
    if (!impl_->headless || !eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context)) return false;
    ++g_generation;
    g_current = this;
    return true;
}

bool GlContext::headless() const { return impl_->headless; }

// For a window this asks for pixels, which can differ from the window size in screen coordinates
// on high-density displays.
PixelSize GlContext::framebufferSize() const {
    if (impl_->headless) return {impl_->width, impl_->height};
    PixelSize s;
    glfwGetFramebufferSize(impl_->window, &s.width, &s.height);
    return s;
}

void GlContext::Resize(int width, int height) {
    // An unchanged size returns early, so calling this each frame does not rebuild the buffers.
    // Sizes below 1 are ignored and the old target stays.
    if (!impl_->headless || (width == impl_->width && height == impl_->height)) return;
    if (width < 1 || height < 1) return;
    impl_->MakeOffscreenTarget(width, height);
}

// Ask again after a Resize, as the rebuilt framebuffer may have another name.
unsigned GlContext::defaultFramebuffer() const { return impl_->headless ? impl_->fbo : 0u; }

void GlContext::SwapBuffers() {
    // With nothing to present, glFinish blocks until the GPU is done, so time measured around this
    // call includes the drawing.
    if (impl_->headless) glFinish();
    else glfwSwapBuffers(impl_->window);
}

void GlContext::PollEvents() {
    if (!impl_->headless) glfwPollEvents();
}

bool GlContext::ShouldClose() const { return !impl_->headless && glfwWindowShouldClose(impl_->window); }

void* GlContext::nativeWindow() const { return impl_->window; }

void GlContext::SetTitle(const char* title) {
    if (impl_->window) glfwSetWindowTitle(impl_->window, title ? title : "");
}

// Needs a current context; glGetString returns null without one, and the result is then "?, ?".
std::string GlContext::description() const {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + ", " + (v ? v : "?");
}

}  // namespace eng
