#pragma once
// A component that wants to know when the pointer goes down over it (or over a child that does not handle
// it).

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// Called by the EventSystem on the main thread, only while the component is enabled and its
    /// object active; the component may destroy or deactivate things (that takes effect as usual).
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace engine
