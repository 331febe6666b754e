// The floor of a cold start: the least a headless start to a first frame can do with the game's
// graphics stack. It creates the same EGL context as the game (surfaceless Mesa display,
// OpenGL 3.3 core, GLES 3 as the fallback), an offscreen 540x960 colour and depth target,
// compiles one shader pair, draws one triangle and reads the frame back. bench/cold_start.sh
// times it beside the game in the same run. Exit code 0 when the triangle's colour was read back.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 540, kH = 960;

bool Has(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

GLuint Stage(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}

}  // namespace

int main() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay dpy = EGL_NO_DISPLAY;
    if (Has(clientExt, "EGL_MESA_platform_surfaceless") && Has(clientExt, "EGL_EXT_platform_base"))
        dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        std::fprintf(stderr, "egl_floor: no EGL device\n");
        return 1;
    }
    struct Try {
        EGLenum api;
        EGLint renderable;
        EGLint attribs[9];
    };
    const Try tries[] = {
        {EGL_OPENGL_API,
         EGL_OPENGL_BIT,
         {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE}},
        {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE}},
    };
    EGLContext ctx = EGL_NO_CONTEXT;
    for (const Try& t : tries) {
        if (!eglBindAPI(t.api)) continue;
        const EGLint cfgAttribs[] = {EGL_RENDERABLE_TYPE, t.renderable, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(dpy, cfgAttribs, &cfg, 1, &count) || count < 1) cfg = nullptr;
        ctx = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, t.attribs);
        if (ctx != EGL_NO_CONTEXT) break;
    }
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        std::fprintf(stderr, "egl_floor: no context\n");
        return 1;
    }

    GLuint fbo, color, depth;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);

    const char* vs = R"(#version 300 es
precision highp float;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
    const char* fs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }
)";
    // ES 3.00 sources, as the game's: Mesa's desktop core contexts take them too.
    GLuint sv = Stage(GL_VERTEX_SHADER, vs), sf = Stage(GL_FRAGMENT_SHADER, fs);
    if (!sv || !sf) {
        std::fprintf(stderr, "egl_floor: shaders do not compile\n");
        return 1;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, sv);
    glAttachShader(prog, sf);
    glLinkProgram(prog);
    GLuint vao;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(prog);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<unsigned char> pixels(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const unsigned char* mid = &pixels[(static_cast<size_t>(kH / 2) * kW + kW / 2) * 4];
    const bool drawn = mid[0] > 200 && mid[1] > 100 && mid[1] < 160;
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    if (!drawn) std::fprintf(stderr, "egl_floor: the triangle was not read back\n");
    return drawn ? 0 : 1;
}
