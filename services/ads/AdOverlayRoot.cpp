/*
 * Pairs each pointer capture with one release: m_open records whether this overlay holds the
 * pointer, so a repeated Hold or Close, or destruction after Close, leaves the engine's capture
 * flag alone.
 */
#include "services/ads/AdOverlayRoot.h"

#include "engine/input/Input.h"
#include "services/ads/AdUi.h"

namespace services::ads {

AdOverlayRoot::~AdOverlayRoot() {
    if (m_open) engine::Input::SetPointerCaptured(false);
    AdUi::DestroyRoot(m_root);
}

void AdOverlayRoot::Hold() {
    if (!m_open) engine::Input::SetPointerCaptured(true);
    m_open = true;
}

void AdOverlayRoot::Close() {
    if (m_open) engine::Input::SetPointerCaptured(false);
    m_open = false;
    if (m_root) m_root->SetActive(false);
}

bool AdOverlayRoot::IsOpen() const {
    return m_open && m_root && m_root->ActiveInHierarchy();
}

}  // namespace services::ads
