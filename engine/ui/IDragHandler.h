#pragma once
// A component that wants the movement of a press that went down over it (or over a child that does
// not handle drags): every frame the held pointer moved, until it is released.

#include "engine/ui/PointerEventData.h"

namespace engine {

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// Called by the EventSystem on the main thread with the frame's delta, only while the
    /// component is enabled and its object active.
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

}  // namespace engine
