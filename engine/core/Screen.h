#pragma once
// The size of the drawable area in pixels, set by the platform backend.

namespace engine {

class Screen {
public:
    /// The size before the platform sets one (a phone held upright).
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    static int Width();
    static int Height();
    /// Called by the platform when the window (or the headless virtual screen) changes size.
    static void SetSize(int width, int height);
};

}  // namespace engine
