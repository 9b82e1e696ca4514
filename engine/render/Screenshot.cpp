/*
 * Reads the default framebuffer back as tightly packed RGBA bytes, top row first, and stores such
 * pixels as a PNG. Save chains Capture and WritePng, while PixelAt looks up one colour in the same
 * layout. Capture, and so Save, needs a current GL context; WritePng and PixelAt work on memory
 * alone.
 */
#include "engine/render/Screenshot.h"

#include <cstring>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {

std::vector<std::uint8_t> Screenshot::Capture(int width, int height) {
    std::vector<std::uint8_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Goes back to GL's default of 4, not to whatever value was set before the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL gives the bottom row first; images store the top row first.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Rows trade places from the outside in: with height 5, rows 0 and 1 swap with 4 and 3, and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + std::size_t(y) * row;
        std::uint8_t* b = pixels.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The frame is opaque whatever the blending left in alpha.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

bool Screenshot::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba) {
    // Also stops the empty result Capture gives for a non-positive size, so Save then returns
    // false.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        Log::Error("screenshot: {} bytes do not make a {}x{} RGBA picture; '{}' not written", rgba.size(),
                   width, height, path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("screenshot: cannot write '{}'", path);
        return false;
    }
    return true;
}

bool Screenshot::Save(const std::string& path, int width, int height) {
    const std::vector<std::uint8_t> pixels = Capture(width, height);
    if (!WritePng(path, width, height, pixels)) return false;
    Log::Info("screenshot: saved {}x{} to '{}'", width, height, path);
    return true;
}

Color Screenshot::PixelAt(const std::vector<std::uint8_t>& rgba, int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height ||
        rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        return Color::Clear();
    }
    // y counts from the top row. In a picture 4 wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4
    // = 36.
    const std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f, float(p[3]) / 255.0f};
}

}  // namespace engine
