#pragma once
// The drawable area as the platform reports it: its size in pixels, the device's pixels per point
// (a CSS pixel in a page, a window point on the desktop) and the safe area's insets (notches,
// rounded corners, the home indicator), which the interface keeps clear of while the 3D view
// fills the whole area. A testing override (the command line's --point-scale and --safe-insets)
// wins over what the platform reports, so a phone's screen can be played headless.

namespace engine {

class Screen {
public:
    /// The size before the platform sets one (a phone held upright).
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;

    /// Distances in pixels from each edge of the drawable area to its safe rectangle.
    struct Insets {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        bool operator==(const Insets&) const = default;
    };

    static int Width();
    static int Height();
    /// Called by the platform when the window (or the headless virtual screen) changes size.
    static void SetSize(int width, int height);

    /// Pixels per point, 1 until the platform says otherwise.
    static float PointScale();
    /// Called by the platform; a non-finite or non-positive scale is refused with a log line.
    static void SetPointScale(float pixelsPerPoint);

    /// The insets now, cut so that the safe rectangle keeps at least a pixel each way.
    static Insets SafeInsets();
    /// Called by the platform (the desktop leaves them at zero); negative or non-finite values are
    /// taken as zero with a log line.
    static void SetSafeInsets(const Insets& insets);

    /// Testing overrides: from now on they are what PointScale and SafeInsets report, whatever
    /// the platform says. Checked as the setters check.
    static void OverridePointScale(float pixelsPerPoint);
    static void OverrideSafeInsets(const Insets& insets);
    /// Back to the platform's values (and those back to 1 and zero insets).
    static void ResetMetrics();
};

}  // namespace engine
