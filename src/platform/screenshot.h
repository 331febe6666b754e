// Screenshots: the pixels of the frame just drawn, as a PNG file.
//
// Call after Renderer::Render and before GlContext::SwapBuffers (frame phase 8). Reads the
// current context's default framebuffer (the offscreen one when headless).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Screenshot {
public:
    // Writes the bottom-left w x h pixels as an RGB PNG (top row first, as images expect).
    // False (and one log line) without a context or when the file cannot be written.
    static bool Save(const std::string& pngPath, int width, int height);
    // The same pixels as RGBA8, bottom row first (GL order); empty without a context.
    static std::vector<uint8_t> Read(int width, int height);
};

}  // namespace eng
