#pragma once
// A component that wants to know when the press it took is released over it.

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// Called by the EventSystem on the main thread, only while the component is enabled and its
    /// object active; the component may destroy or deactivate things (that takes effect as usual).
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace engine
