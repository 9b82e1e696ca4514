#pragma once
// The size of the drawable area in pixels, set by the platform backend.

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    /// Called by the platform when the window (or the headless virtual screen) changes size.
    static void SetSize(int width, int height);
};

}  // namespace engine
