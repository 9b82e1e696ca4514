#include "content/behaviours/CameraKick.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"

namespace content {

void CameraKick::Kick(float degrees, float seconds) {
    if (!camera || !(degrees > 0.0f) || !(seconds > 0.0f)) return;
    if (m_left <= 0.0f) m_base = camera->FieldOfView();
    if (degrees >= m_offset) {
        m_amount = degrees;
        m_length = m_left = seconds;
    }
}

void CameraKick::LateUpdate() {
    if (!camera || m_left <= 0.0f) return;
    // Someone else set the view meanwhile (the screen fit after a resize): that is the new base.
    if (std::abs(camera->FieldOfView() - (m_base - m_offset)) > 1e-3f)
        m_base = camera->FieldOfView() + m_offset;
    m_left = std::max(0.0f, m_left - engine::Time::UnscaledDeltaTime());
    const float t = m_left / m_length;
    m_offset = m_amount * t * t;
    camera->SetFieldOfView(m_base - m_offset);
    if (m_left <= 0.0f) m_offset = 0.0f;
}

}  // namespace content
