#pragma once
// A component that wants to know when the press it took is released, wherever the pointer is.

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// Called by the EventSystem on the main thread, only while the component is enabled and its
    /// object active; the component may destroy or deactivate things (that takes effect as usual).
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace engine
