#pragma once
// The in-level settings panel: the settings button opens and closes a panel that stops game time
// and offers sound on/off, vibration on/off and restart. The switches belong to AudioManager; the
// panel shows them with on and off pictures. Its restart reloads at once, with no ad and without
// skipping the start screen.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace UI {

class Settings : public engine::Component {
public:
    // Scene values
    /// Opens and closes the panel.
    engine::Ref<engine::Button> _settingsBtn;
    /// Toggles vibration; shown only while the panel is open.
    engine::Ref<engine::Button> _vibrationBtn;
    /// Toggles sound; shown only while open.
    engine::Ref<engine::Button> _soundBtn;
    /// Restarts the level; shown only while open.
    engine::Ref<engine::Button> _restartBtn;
    engine::Ref<engine::Image> _soundImage;
    engine::Ref<engine::Image> _vibrationImage;
    engine::Sprite _onSpriteSound;
    engine::Sprite _offSpriteSound;
    engine::Sprite _onSpriteVibration;
    engine::Sprite _offSpriteVibration;
    /// The panel's background.
    engine::Ref<engine::GameObject> _Panel;

    /// Closes the panel (time scale 1) and wires the four buttons.
    void Awake() override;
    /// Shows the sound and vibration switches of AudioManager on their pictures.
    void Start() override;

    /// The panel is open (game time stopped).
    bool IsOpen() const { return _isOpen; }

private:
    void OnSettings();
    void OnVibration();
    void OnSound();
    void OnRestart();
    void OpenSettings();
    void CloseSettings();
    static void ButtonSetActive(const engine::Ref<engine::Button>& btn, bool value);
    static void ShowPicture(const engine::Ref<engine::Image>& image, bool on, const engine::Sprite& onSprite,
                            const engine::Sprite& offSprite);

    bool _isOpen = false;
};

}  // namespace UI
