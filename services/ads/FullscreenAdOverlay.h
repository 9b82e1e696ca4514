#pragma once
// A full-screen house ad: an opaque backdrop that swallows the pointer, the creative card with
// its call-to-action (only a tap on that, begun half a second or more after the ad appeared, is
// a click), a countdown line, and in the top right corner a skip button (rewarded ads,
// while the countdown runs) or the close button (once it has run out). Drawn in its own canvas
// above every game canvas and kept through scene reloads. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "services/ads/AdFormat.h"
#include "services/ads/AdOverlayRoot.h"
#include "services/ads/ScreenRect.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace services::ads {

class FullscreenAdOverlay {
public:
    struct Handlers {
        std::function<void()> onClose;
        std::function<void()> onSkip;
        std::function<void()> onCreativeClick;
    };

    /// The handlers run from the pointer's click on the main thread; never after this is gone.
    FullscreenAdOverlay(int sortOrder, Handlers handlers);
    ~FullscreenAdOverlay();
    FullscreenAdOverlay(const FullscreenAdOverlay&) = delete;
    FullscreenAdOverlay& operator=(const FullscreenAdOverlay&) = delete;

    /// Shows the overlay for an ad of `format` with its countdown at `seconds`.
    void Open(AdFormat format, double seconds);
    /// Updates the countdown line and the buttons: skip while a rewarded countdown runs, close
    /// once it is 0.
    void SetCountdown(double secondsLeft);
    void Close();
    bool IsOpen() const;

    std::optional<ScreenRect> CloseButtonRect() const;
    std::optional<ScreenRect> SkipButtonRect() const;
    std::optional<ScreenRect> CreativeRect() const;
    std::optional<ScreenRect> CallToActionRect() const;

private:
    void EnsureBuilt();

    int m_sortOrder;
    std::shared_ptr<Handlers> m_handlers;
    // What the buttons call; they hold these weakly, so no click outlives the overlay.
    std::shared_ptr<std::function<void()>> m_creativeSlot;
    std::shared_ptr<std::function<void()>> m_closeSlot;
    std::shared_ptr<std::function<void()>> m_skipSlot;
    AdFormat m_format = AdFormat::Interstitial;
    int m_shownSeconds = -1;
    AdOverlayRoot m_root;
    engine::Ref<engine::GameObject> m_creative;
    engine::Ref<engine::GameObject> m_action;
    engine::Ref<engine::Image> m_creativeImage;
    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_body;
    engine::Ref<engine::Text> m_countdown;
    engine::Ref<engine::GameObject> m_close;
    engine::Ref<engine::GameObject> m_skip;
};

}  // namespace services::ads
