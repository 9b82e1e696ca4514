#pragma once
// A press surface of the interface that calls back as soon as the pointer goes down on it (not
// on release, as a button would).

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/IPointerDownHandler.h"

namespace UI {

class StartButton : public engine::Component, public engine::IPointerDownHandler {
public:
    /// Adds one subscription of `action` to the pointer-down event.
    void AddListener(const engine::Action& action);
    /// Raises the event when it has subscribers; nothing otherwise.
    void OnPointerDown(const engine::PointerEventData& eventData) override;

private:
    engine::Event<> _onClick;
};

}  // namespace UI
