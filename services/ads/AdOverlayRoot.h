#pragma once
// What every ad overlay does alike: its root canvas is its own (hidden when it closes, destroyed
// with it), and while it is open it owns the pointer, so a tap on the overlay never reaches the
// game below. The overlays build the root and what hangs from it themselves. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace services::ads {

class AdOverlayRoot {
public:
    AdOverlayRoot() = default;
    /// Gives the pointer back if still open and destroys the root if it still exists.
    ~AdOverlayRoot();
    AdOverlayRoot(const AdOverlayRoot&) = delete;
    AdOverlayRoot& operator=(const AdOverlayRoot&) = delete;

    /// The root the overlay built (an overlay builds again when this is gone).
    void Adopt(engine::GameObject& root) { m_root = root; }
    engine::GameObject* Get() const { return m_root.Get(); }
    explicit operator bool() const { return bool(m_root); }
    engine::GameObject* operator->() const { return m_root.Get(); }

    /// Marks the overlay open and takes the pointer (once, however often it is called). Showing
    /// the root is the caller's, when what it shows is ready.
    void Hold();
    /// Gives the pointer back, marks the overlay closed and hides the root.
    void Close();
    /// Open, whether or not its root is still shown.
    bool Held() const { return m_open; }
    /// Open and its root shown.
    bool IsOpen() const;

private:
    engine::Ref<engine::GameObject> m_root;
    bool m_open = false;
};

}  // namespace services::ads
