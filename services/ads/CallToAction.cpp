/*
 * Runs the owner's handler for a tap whose press began at or after m_armedAt; an earlier press is
 * logged and dropped, and an expired handler is ignored.
 */
#include "services/ads/CallToAction.h"

#include "engine/core/Log.h"
#include "engine/ui/PointerEventData.h"

namespace services::ads {

void CallToAction::OnPointerClick(const engine::PointerEventData& eventData) {
    if (eventData.pressTime < m_armedAt) {
        engine::Log::Info("ads: a tap on '{}' that began {:.2f} s before it could be clicked is not a click",
                          Name(), m_armedAt - eventData.pressTime);
        return;
    }
    if (auto handler = m_onClick.lock()) {
        if (*handler) (*handler)();
    }
}

}  // namespace services::ads
