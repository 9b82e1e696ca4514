#pragma once
// The Back button (Escape on the desktop, Android's Back, the browser's Back in a page): it closes
// the top layer as that layer's own close button would. Top first: the house ad or the ad debugger
// on screen, the settings panel (as the gear), the lose screen's continue offer (as NO THANKS).
// With none open it does nothing here; the page then lets the browser leave. Once a frame it
// tells the platform how many layers are open (engine::BackNavigation).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace UI {
class Settings;
class UIManager;
}  // namespace UI

namespace content {

class BackKey : public engine::Component {
public:
    engine::Ref<UI::Settings> settings;
    engine::Ref<UI::UIManager> screens;

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// Layers Back would close now, the house ads' included.
    int OpenLayers() const;

private:
    bool OfferShown() const;
};

}  // namespace content
