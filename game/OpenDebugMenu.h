#pragma once
// A hidden developer aid: holding its screen area for 5 seconds of game time opens the ad SDK's
// mediation debugger; releasing earlier cancels. Place it on a UI element that is a raycast
// target (an invisible image will do). Game time: with the settings panel open (time scale 0)
// the press never completes.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

class OpenDebugMenu : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
public:
    /// Game seconds the press must be held.
    static constexpr float kHoldSeconds = 5.0f;

    /// Starts the hold wait and keeps its handle (a second down replaces the handle).
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// Stops the wait whose handle is kept.
    void OnPointerUp(const engine::PointerEventData& eventData) override;

    /// The running long-press wait (empty when none).
    engine::RoutineHandle TapCorutine;

private:
    engine::Routine WaitAndOpen();
};
