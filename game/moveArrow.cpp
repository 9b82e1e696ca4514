/*
 * Each finished tween calls Move again, so the legs chain themselves and Update has only the press
 * to watch for.
 */
#include "game/moveArrow.h"

#include "engine/core/Callback.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace {
constexpr float kBob = 1.25f;
constexpr float kLegTime = 1.0f;
}  // namespace

void moveArrow::Start() {
    Move();
}

void moveArrow::Update() {
    if (engine::Input::GetMouseButtonDown(engine::Input::kPrimaryButton)) Destroy(&gameObject());
}

void moveArrow::Move() {
    // From a height of 0, -1 becomes 1 and the target is 1.25; next 1 becomes -1 and the target is
    // 0.
    direction = -direction;
    engine::Transform& self = transform();
    const engine::Vector3 to = self.Position() + engine::Vector3::Up() * (float(direction) * kBob);
    m_leg = engine::Tween::Move(self, to, kLegTime)
                .SetEase(engine::Ease::Linear)
                .OnComplete(engine::Bind(this, &moveArrow::Move));
}
