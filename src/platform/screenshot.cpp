#include "platform/screenshot.h"

#include <epoxy/gl.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {
// PNG data compressed by zlib at its fastest level: a screenshot is written while the game
// waits, and stb's own compressor takes several times longer for a file barely smaller.
unsigned char* FastZlib(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
}  // namespace

#define STBIW_ZLIB_COMPRESS FastZlib
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/gl_context.h"
#include "platform/log.h"

namespace eng {

std::vector<uint8_t> Screenshot::Read(int width, int height) {
    std::vector<uint8_t> px;
    GlContext* ctx = GlContext::current();
    if (!ctx || width <= 0 || height <= 0) return px;
    px.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ctx->defaultFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool Screenshot::Save(const std::string& pngPath, int width, int height) {
    std::vector<uint8_t> px = Read(width, height);
    if (px.empty()) {
        Log::Write("Screenshot: no GL context to read " + pngPath + " from");
        return false;
    }
    // GL gives the bottom row first; PNG wants the top row first. Alpha is dropped: the frame is opaque.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = &px[static_cast<size_t>(height - 1 - y) * width * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    stbi_write_force_png_filter = 1;  // one filter for every row ("sub"), not a trial of all five
    if (!stbi_write_png(pngPath.c_str(), width, height, 3, rgb.data(), width * 3)) {
        Log::Write("Screenshot: cannot write " + pngPath);
        return false;
    }
    return true;
}

}  // namespace eng
