#pragma once
// Builders for the screens in tests: the level-flow screens with their buttons and labels
// (UIManager), the settings panel, the advertising manager with test account settings, and a
// scoped choice of ad network (the fake one, or the local house-ad network with quick timings).
// Call the Add* functions inside a scene build, like the other kits.
//
// The screens sit on an overlay canvas at a constant scale of 1 above the joystick's canvas; only
// the buttons are raycast targets, so a tap elsewhere still reaches the joystick. No button is
// at the centre of the screen, where ShootingKit's QueueTap taps by default.

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"
#include "game/Managers/ApplovinManager.h"
#include "game/UI/Settings.h"
#include "game/UI/UIManager.h"
#include "services/config/AdsSettings.h"
#include "services/config/LocalAdSettings.h"

namespace engine {
class Button;
class Canvas;
class Image;
class Text;
}  // namespace engine

namespace UI {
class TimeToNormal;
}

namespace GameTest {

// ---- the advertising account and network ----

/// Account settings of the right shapes (an 86-character key, 16-hex-digit unit ids), online.
services::config::AdsSettings TestAdsSettings();

/// For the life of the object: the account settings TestAdsSettings() (or `settings`), which the
/// test kits' level builders (AddApplovinManager, BuildFullLevel) give their advertising manager
/// as its scene value, and every new engine's ad SDK on the chosen network. Create it before the
/// GameWorld, so the world's engine picks the network; the destructor restores the defaults.
class ScopedAds {
public:
    /// Fake: FakeAdNetwork. Local: the local network standing in for an account. House: the
    /// local network serving its house ads, with no SDK key.
    enum class Network { Fake, Local, House };
    explicit ScopedAds(Network network = Network::Fake,
                       const services::config::LocalAdSettings& local = QuickLocal());
    ScopedAds(Network network, const services::config::AdsSettings& settings,
              const services::config::LocalAdSettings& local = QuickLocal());
    ~ScopedAds();
    ScopedAds(const ScopedAds&) = delete;
    ScopedAds& operator=(const ScopedAds&) = delete;

    const services::config::AdsSettings& Settings() const { return m_settings; }
    /// The settings of the innermost live ScopedAds; none outside every one (ads not configured).
    static std::optional<services::config::AdsSettings> Active();

    /// Local network timings that keep tests short: fills after 0.05 s, interstitial countdown
    /// 0.3 s, rewarded 0.5 s.
    static services::config::LocalAdSettings QuickLocal();

private:
    services::config::AdsSettings m_settings;
    ScopedAds* m_outer = nullptr;
};

/// The advertising manager on an object of its own, with `settings` as its account settings.
Managers::ApplovinManager& AddApplovinManager(
    float minutesToInterstitial = 0.0f,
    const std::optional<services::config::AdsSettings>& settings = ScopedAds::Active());

// ---- the level-flow screens ----

struct ScreenParts {
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<UI::UIManager> ui;
    engine::Ref<engine::GameObject> gameUI, tutorUI, winUI, loseUI, homeUI, startUI, loseContinue,
        loseRestart, tapToShoot;
    engine::Ref<engine::Button> startBtn, restartBtn, nextBtn, continueBtn, restartTwoBtn;
    engine::Ref<engine::Text> levelText, coins, winCoins;
    engine::Ref<UI::TimeToNormal> timeToNormal;
};

/// The screens as a level lays them out: the start screen (start button) shown, the in-play and
/// home screens, the win screen (next button, coins earned) and the lose screen (its continue
/// part with the continue button and the second restart button as a "no thanks", its restart
/// part with the first restart button) hidden, the
/// tutorial panel, the tap hint and the slow-motion indicator hidden; UIManager wired to all.
ScreenParts AddScreens();

// ---- the settings panel ----

struct SettingsParts {
    engine::Ref<UI::Settings> settings;
    engine::Ref<engine::Button> settingsBtn, vibrationBtn, soundBtn, restartBtn;
    engine::Ref<engine::Image> soundImage, vibrationImage;
    engine::Ref<engine::GameObject> panel;
};

/// Pictures the panel switches between.
engine::Sprite SoundOnSprite();
engine::Sprite SoundOffSprite();
engine::Sprite VibrationOnSprite();
engine::Sprite VibrationOffSprite();

/// The settings button (top right) and the panel with its three buttons, on a canvas of its own.
SettingsParts AddSettings();

// ---- input ----

/// The centre of a UI element in screen pixels (y up), for QueueTap.
engine::Vector2 ScreenCenter(engine::Component& element);
/// Centre of a rect given by the ad overlays (window pixels, y down), in screen pixels (y up).
engine::Vector2 FromWindow(engine::Vector2 windowPoint);

}  // namespace GameTest
