#pragma once
// Where a banner sits on the screen.

namespace services::ads {

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

/// "bottom_center" and so on, for the trace.
const char* BannerPositionName(BannerPosition position);

}  // namespace services::ads
