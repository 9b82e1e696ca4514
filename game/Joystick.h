#pragma once
// An on-screen joystick on a UI rect: the finger's offset from the base, divided by the base's
// radius, is a 2D input of magnitude at most 1 that the handle shows. The input falls back to zero
// 0.15 game seconds after the last drag movement, so a finger that stops moving reads as no input
// while it still touches.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "game/AxisOptions.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

class Joystick : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IDragHandler,
                 public engine::IPointerUpHandler {
public:
    /// Game seconds without drag movement after which the input reads zero.
    static constexpr float kInputResetDelay = 0.15f;

    // Scene values
    /// How far the handle may travel, as a fraction of the base's radius.
    float handleRange = 1.0f;
    /// Input magnitudes at or below it read as zero.
    float deadZone = 0.0f;
    /// Restricts the input to one axis.
    AxisOptions axisOptions = AxisOptions::Both;
    /// Snap the horizontal or vertical output to -1, 0 or 1.
    bool snapX = false;
    bool snapY = false;
    /// The base.
    engine::Ref<engine::RectTransform> background;
    /// The handle, a child of the base.
    engine::Ref<engine::RectTransform> handle;

    /// x of the input, snapped when snapX.
    float Horizontal() const;
    /// y of the input, snapped when snapY.
    float Vertical() const;
    /// Both axes together.
    engine::Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    float HandleRange() const { return handleRange; }
    /// Stores the absolute value.
    void SetHandleRange(float value);
    float DeadZone() const { return deadZone; }
    /// Stores the absolute value.
    void SetDeadZone(float value);

    /// Takes absolute values of the settings, finds its own rect and canvas (an error is logged
    /// without a canvas, and the control then does nothing), centres pivots and handle.
    void Start() override;
    /// Runs the drag step for the press.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    /// The input from the finger's offset, the handle, and a fresh 0.15 s reset.
    void OnDrag(const engine::PointerEventData& eventData) override;
    /// Input zero, handle centred.
    void OnPointerUp(const engine::PointerEventData& eventData) override;

protected:
    /// Applies the dead zone and the unit limit to the input (`magnitude` and `normalised` are
    /// the raw input's); `radius` is half the base's size.
    virtual void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                             engine::Camera* cam);
    /// A screen point as an anchored position of the base inside the control's area; (0, 0)
    /// when the point cannot be converted.
    engine::Vector2 ScreenPointToAnchoredPosition(engine::Vector2 screenPosition);
    /// True once Start found a canvas and both rects; otherwise pointer events do nothing.
    bool Usable() const;
    /// Stores and returns the camera that sees the canvas (nullptr for an overlay canvas).
    engine::Camera* EventCamera();

    engine::Ref<engine::RectTransform> baseRect;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Camera> cam;
    engine::Vector2 input;
    engine::RoutineHandle inputCoriutine;

private:
    float SnapFloat(float value, AxisOptions snapAxis) const;
    engine::Routine InputReset();

    bool m_started = false;
    bool m_warnedNoSize = false;
};
