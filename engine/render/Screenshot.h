#pragma once
// Reading the drawn frame back from the current context and saving it as PNG (stb_image_write).
// Call after the frame is drawn and before the buffers are swapped.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Screenshot {
public:
    /// RGBA8 pixels of the default framebuffer's `width` x `height` bottom-left area, rows from
    /// the top (as images are stored). Empty when the size is not positive.
    static std::vector<std::uint8_t> Capture(int width, int height);
    /// Writes RGBA8 rows-from-the-top pixels as a PNG. False (logged) when the data does not
    /// match the size or the file cannot be written.
    static bool WritePng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba);
    /// Capture then WritePng; logs the path written.
    static bool Save(const std::string& path, int width, int height);
    /// The colour at (x, y) of captured pixels, (0, 0) the top-left pixel; transparent black
    /// outside.
    static Color PixelAt(const std::vector<std::uint8_t>& rgba, int width, int height, int x, int y);
};

}  // namespace engine
