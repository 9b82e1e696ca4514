#pragma once
// The mediation debugger on screen: a full-screen panel that swallows the pointer, a title, one
// line a row and a close button. Drawn above the ad overlays and kept through scene reloads.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "services/ads/AdOverlayRoot.h"
#include "services/ads/ScreenRect.h"

namespace engine {
class Text;
}

namespace services::ads {

class MediationDebuggerOverlay {
public:
    static constexpr float kRowHeight = 56.0f;
    static constexpr int kFontSize = 38;

    /// `onClose` runs when the close button is tapped; never after this is gone.
    MediationDebuggerOverlay(int sortOrder, std::function<void()> onClose);
    ~MediationDebuggerOverlay();
    MediationDebuggerOverlay(const MediationDebuggerOverlay&) = delete;
    MediationDebuggerOverlay& operator=(const MediationDebuggerOverlay&) = delete;

    void Open();
    void Close();
    bool IsOpen() const;
    /// Replaces the rows (cheap when nothing changed).
    void SetLines(const std::vector<std::string>& lines);
    /// What the rows show now.
    std::vector<std::string> ShownLines() const;
    std::optional<ScreenRect> CloseButtonRect() const;

private:
    void EnsureBuilt();

    int m_sortOrder;
    std::shared_ptr<std::function<void()>> m_onClose;
    std::vector<std::string> m_lines;
    AdOverlayRoot m_root;
    engine::Ref<engine::GameObject> m_rows;
    engine::Ref<engine::GameObject> m_close;
    std::vector<engine::Ref<engine::Text>> m_rowLabels;
};

}  // namespace services::ads
