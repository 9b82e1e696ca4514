/*
 * Turns a finger's position over an on-screen base into a 2D input and moves the handle to match.
 * A press and a drag take the same path: OnDrag measures the finger against the base, HandleInput
 * applies the dead zone and the unit limit to the shared input field, and the handle is placed
 * from the result. Horizontal and Vertical read that field on demand. Start has to run first,
 * since Usable holds drags back until then.
 */
#include "game/Joystick.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

constexpr engine::Vector2 kCentre{0.5f, 0.5f};

engine::Vector2 Mul(engine::Vector2 a, engine::Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

float SignOf(float v) {
    return v > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

// A negative range would move the handle away from the finger, so the sign is dropped.
void Joystick::SetHandleRange(float value) {
    handleRange = std::fabs(value);
}

void Joystick::SetDeadZone(float value) {
    deadZone = std::fabs(value);
}

bool Joystick::Usable() const {
    return m_started && canvas && baseRect && background && handle;
}

void Joystick::Start() {
    SetHandleRange(handleRange);
    SetDeadZone(deadZone);

    baseRect = GetComponent<engine::RectTransform>();
    canvas = gameObject().GetComponentInParent<engine::Canvas>();
    if (!canvas) engine::Log::Error("The Joystick is not placed inside a canvas");
    if (!baseRect) engine::Log::Error("Joystick '{}': the control has no RectTransform", Name());
    if (!background || !handle)
        engine::Log::Error(
            "Joystick '{}': the base or the handle is not set; set background to the base's "
            "RectTransform and handle to its child knob's",
            Name());

    // OnDrag takes the base's position as its centre, which holds only with the pivot in the
    // middle.
    if (background) background->SetPivot(kCentre);
    if (handle) {
        handle->SetAnchors(kCentre, kCentre);
        handle->SetPivot(kCentre);
        handle->SetAnchoredPosition(engine::Vector2::Zero());
    }
    m_started = true;
}

engine::Camera* Joystick::EventCamera() {
    // Only a canvas drawn through a camera needs one for screen conversions.
    cam = canvas ? canvas->EventCamera() : nullptr;
    return cam.Get();
}

void Joystick::OnPointerDown(const engine::PointerEventData& eventData) {
    OnDrag(eventData);
}

void Joystick::OnDrag(const engine::PointerEventData& eventData) {
    if (!Usable()) return;
    engine::Camera* camera = EventCamera();
    const engine::Vector2 centre =
        engine::RectTransformUtility::WorldToScreenPoint(camera, background->Position());
    const engine::Vector2 radius = background->Rect().Size() * 0.5f;
    const float scale = canvas->ScaleFactor();
    // Written as a negated test so that NaN is refused along with zero and negative values; the
    // divisions below need all three above zero.
    if (!(radius.x > 0.0f && radius.y > 0.0f && scale > 0.0f)) {
        if (!m_warnedNoSize) {
            m_warnedNoSize = true;
            engine::Log::Error("Joystick '{}': the base has no size; the drag is ignored", Name());
        }
        return;
    }

    const engine::Vector2 offset = eventData.position - centre;
    // The radius is in canvas units and the offset in pixels, hence the scale: a finger 120 pixels
    // to the right of a base with radius 50 on a canvas scaled by 2 gives 120 / 100 = 1.2, which
    // HandleInput cuts to 1.
    input = engine::Vector2(offset.x / (radius.x * scale), offset.y / (radius.y * scale));
    if (axisOptions == AxisOptions::Horizontal)
        input.y = 0.0f;
    else if (axisOptions == AxisOptions::Vertical)
        input.x = 0.0f;

    HandleInput(input.Magnitude(), input.Normalized(), radius, camera);
    handle->SetAnchoredPosition(Mul(input, radius) * handleRange);

    // A finger that stops moving reads as no input 0.15 s later; each movement starts that over.
    inputCoriutine.Stop();
    inputCoriutine = StartCoroutine(InputReset());
}

// A reset still pending from the last drag is left to run: it only writes zero again, and the next
// accepted drag stops it.
void Joystick::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
    input = engine::Vector2::Zero();
    if (handle) handle->SetAnchoredPosition(engine::Vector2::Zero());
}

void Joystick::HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 /*radius*/,
                           engine::Camera* /*cam*/) {
    if (magnitude > deadZone) {
        if (magnitude > 1.0f) input = normalised;
    } else {
        input = engine::Vector2::Zero();
    }
}

engine::Routine Joystick::InputReset() {
    co_await engine::WaitForSeconds(kInputResetDelay);
    // The handle stays where it is; only the reading falls back.
    input = engine::Vector2::Zero();
}

engine::Vector2 Joystick::ScreenPointToAnchoredPosition(engine::Vector2 screenPosition) {
    if (!Usable()) return engine::Vector2::Zero();
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*baseRect, screenPosition,
                                                                          cam.Get(), local)) {
        return engine::Vector2::Zero();
    }
    const engine::Vector2 size = baseRect->Rect().Size();
    // From the control's pivot to the base's anchor reference point.
    return local - Mul(background->AnchorMax(), size) + Mul(baseRect->Pivot(), size);
}

float Joystick::Horizontal() const {
    return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x;
}

float Joystick::Vertical() const {
    return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y;
}

float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    // SignOf gives -1 for zero, so a centred axis has to leave before it is reached.
    if (value == 0.0f) return value;
    if (axisOptions != AxisOptions::Both) return SignOf(value);
    // The angle is measured from straight up, 0 to 180 degrees, so left and right share it. Input
    // (0.3, 0.9) lies about 18 degrees off: horizontal snaps to 0 and vertical to 1. Input (0.5,
    // 0.5) lies at 45 degrees and gives 1 on both.
    const float angle =
        engine::Vector3::Angle(engine::Vector3(input.x, input.y, 0.0f), engine::Vector3::Up());
    if (snapAxis == AxisOptions::Horizontal) return (angle < 22.5f || angle > 157.5f) ? 0.0f : SignOf(value);
    if (snapAxis == AxisOptions::Vertical) return (angle > 67.5f && angle < 112.5f) ? 0.0f : SignOf(value);
    return value;
}
