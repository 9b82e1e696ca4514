#pragma once
// What a pointer handler is told. The pointers in it are valid for the duration of the call only;
// keep a Ref if you need the object later.

#include "engine/core/Math.h"

namespace engine {

class Camera;
class GameObject;

struct PointerEventData {
    /// The primary pointer (mouse button 0 or the first finger) is the only one the input has.
    static constexpr int kPrimaryPointer = 0;

    int pointerId = kPrimaryPointer;
    /// Screen pixels, y up from the bottom left.
    Vector2 position;
    /// Movement since the previous event of this press (zero on the down).
    Vector2 delta;
    /// Where the press went down.
    Vector2 pressPosition;
    /// When the press went down, in unscaled seconds (Time::UnscaledNow of that frame).
    double pressTime = 0.0;
    /// The object that took the down (the handler of the press), or nullptr.
    GameObject* pointerPress = nullptr;
    /// The top-most raycast target under the pointer at this event, or nullptr.
    GameObject* pointerCurrentRaycast = nullptr;
    /// The camera of the canvas the press went down on; nullptr for overlay canvases. Pass it to
    /// RectTransformUtility to turn `position` into a local point.
    Camera* pressEventCamera = nullptr;
};

}  // namespace engine
