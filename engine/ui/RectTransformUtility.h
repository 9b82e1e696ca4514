#pragma once
// Screen points against UI rects. A screen point is pixels with (0, 0) at the bottom left, y up.
// `camera` is the camera that sees the rect's canvas (Canvas::EventCamera()), nullptr for overlay
// canvases, whose world space is screen pixels.

#include "engine/core/Math.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    /// The point of the rect's plane under a screen point, in world space. False (and `world`
    /// untouched) when there is none: the ray runs parallel to the plane, meets it behind the
    /// camera, or the rect is scaled to nothing.
    static bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& world);
    /// The same point in the rect's local space (canvas units, the pivot at the origin). True
    /// whenever the point converts, inside the rect or not; `local` is untouched when false.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& local);
    /// True when the screen point converts and falls inside the rect (half-open, see UiRect).
    static bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint, const Camera* camera);
    /// The screen pixel of a world point: through the camera, or the point's x and y without one.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace engine
