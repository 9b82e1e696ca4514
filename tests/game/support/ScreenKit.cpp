/*
 * Builds the game's screens and settings as real canvases, sets up ad networks for the span of a
 * test, and works out where on the screen an element can be tapped. AddScreens and AddSettings
 * first collect every element in a parts struct, then copy the same references into the UI
 * component, so a test and the component under test look at the same objects. ScopedAds objects
 * form a chain through a file-level pointer, which Active reads to find the innermost settings.
 */
#include "tests/game/support/ScreenKit.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/UI/TimeToNormal.h"
#include "services/ads/AdSdk.h"
#include "tests/game/support/FakeAdNetwork.h"

namespace GameTest {

namespace {

using engine::RectLayout;
using engine::Vector2;

// AddSettings adds one to this, so its canvas sorts at 101, above the screens at 100.
constexpr int kScreensSortOrder = 100;

// At a constant scale of 1, one canvas unit is one screen pixel. Sizes and offsets in the layouts
// below can therefore be read as pixels whatever the window size.
engine::Canvas& AddCanvas(const std::string& name) {
    engine::Canvas& canvas = engine::UiFactory::CreateCanvas(name, kScreensSortOrder);
    canvas.SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
    canvas.SetConstantScaleFactor(1.0f);
    return canvas;
}

/// A screen: an empty rect over the whole canvas (no raycast target, so it blocks nothing).
engine::GameObject& AddPanel(engine::Transform& parent, const std::string& name, bool active) {
    engine::GameObject& panel =
        engine::UiFactory::CreateRect(parent, name, RectLayout::Stretch()).gameObject();
    panel.SetActive(active);
    return panel;
}

engine::Button& AddButton(engine::Transform& parent, const std::string& name, Vector2 position) {
    // `name` serves both as the object's name and as the caption. The position is an offset from
    // the parent's centre, so a button at (0, -400) sits 400 pixels below it.
    return engine::UiFactory::CreateButton(parent, name, RectLayout::Centered({160.0f, 80.0f}, position),
                                           engine::Sprite::Rectangle(), engine::Color::White(), name, 24);
}

// Starts with empty text, so whatever a test later reads from a label was written after the build.
engine::Text& AddLabel(engine::Transform& parent, const std::string& name, Vector2 position) {
    return engine::UiFactory::CreateText(parent, name, RectLayout::Centered({300.0f, 60.0f}, position), "",
                                         32);
}

}  // namespace

// ---- ads

services::config::AdsSettings TestAdsSettings() {
    services::config::AdsSettings settings;
    settings.sdkKey = std::string(40, 'k') + "-" + std::string(45, '7');  // 86 letters, digits, hyphens
    // The three ids differ, so a test can tell from the id alone which ad format was requested.
    settings.bannerId = "0123456789abcdef";
    settings.interstitialId = "1111222233334444";
    settings.rewardedId = "aaaabbbbccccdddd";
    settings.online = true;
    settings.offlineReason.clear();
    return settings;
}

services::config::LocalAdSettings ScopedAds::QuickLocal() {
    services::config::LocalAdSettings local;
    // Every request is filled, so tests don't depend on chance. The short times keep a full run
    // brief: about 0.05 + 0.3 = 0.35 s for an interstitial and 0.05 + 0.5 = 0.55 s for a rewarded
    // ad.
    local.fillRate = 1.0;
    local.loadLatencySeconds = 0.05;
    local.interstitialCountdownSeconds = 0.3;
    local.rewardedCountdownSeconds = 0.5;
    return local;
}

ScopedAds::ScopedAds(Network network, const services::config::LocalAdSettings& local)
    : ScopedAds(network, TestAdsSettings(), local) {}

namespace {
// The innermost living ScopedAds, or null when there is none. It doesn't own the object; the
// constructor and destructor keep it current.
ScopedAds* g_activeAds = nullptr;
}  // namespace

// m_outer has to take the previous scope in the initializer list, before the body overwrites
// g_activeAds with this one.
ScopedAds::ScopedAds(Network network, const services::config::AdsSettings& settings,
                     const services::config::LocalAdSettings& local)
    : m_settings(settings), m_outer(g_activeAds) {
    g_activeAds = this;
    if (network == Network::Fake)
        services::ads::AdSdk::UseNetwork([] { return std::make_unique<FakeAdNetwork>(); });
    else if (network == Network::House)
        services::ads::AdSdk::UseHouseAds(local);
    else
        services::ads::AdSdk::UseLocalNetwork(local);
}

ScopedAds::~ScopedAds() {
    // Steps back to the scope that was active before, so scopes must end in the reverse order of
    // their creation, as nested locals do. With A around B, the end of B makes A active again, and
    // the end of A leaves null.
    g_activeAds = m_outer;
    services::ads::AdSdk::UseNetwork(nullptr);
}

// Hands out a copy, which stays valid after the scope has ended. An empty result means that no
// ScopedAds is alive.
std::optional<services::config::AdsSettings> ScopedAds::Active() {
    if (!g_activeAds) return std::nullopt;
    return g_activeAds->m_settings;
}

Managers::ApplovinManager& AddApplovinManager(float minutesToInterstitial,
                                              const std::optional<services::config::AdsSettings>& settings) {
    engine::BuildScope scope;
    // The component's fields are filled in while the scope is open, so its Awake already sees the
    // interval and the settings. `settings` is passed on as it is, even when empty.
    auto& ads = engine::GameObject::Create("ApplovinManager").AddComponent<Managers::ApplovinManager>();
    ads._minutesToInterstitial = minutesToInterstitial;
    ads._adsSettings = settings;
    return ads;
}

// ---- screens

ScreenParts AddScreens() {
    engine::BuildScope scope;
    ScreenParts parts;
    engine::Canvas& canvas = AddCanvas("Screens");
    parts.canvas = &canvas;
    engine::Transform& root = canvas.transform();

    // The only panel that starts active; the others wait for the UIManager or a test to show them.
    engine::GameObject& start = AddPanel(root, "Start", true);
    parts.startUI = &start;
    parts.startBtn = &AddButton(start.transform(), "Start button", {0.0f, -400.0f});

    engine::GameObject& home = AddPanel(root, "Home", false);
    parts.homeUI = &home;
    parts.levelText = &AddLabel(home.transform(), "Level text", {0.0f, 560.0f});
    parts.coins = &AddLabel(home.transform(), "Coins", {250.0f, 560.0f});

    engine::GameObject& game = AddPanel(root, "Game", false);
    parts.gameUI = &game;
    parts.tapToShoot = &AddLabel(game.transform(), "Tap to shoot", {0.0f, -300.0f}).gameObject();
    // Has its own switch besides the panel's, so showing the game screen doesn't yet show the
    // prompt.
    parts.tapToShoot->SetActive(false);
    engine::Image& indicator = engine::UiFactory::CreateImage(
        game.transform(), "Time to normal", RectLayout::Centered({300.0f, 20.0f}, {0, 450}));
    // Not a raycast target, so a tap that lands on the bar isn't caught by it.
    indicator.SetRaycastTarget(false);
    indicator.SetType(engine::Image::Type::Filled);
    auto& timeToNormal = indicator.gameObject().AddComponent<UI::TimeToNormal>();
    timeToNormal._image = &indicator;
    // TimeToNormal sits on the same object as its image, so it stays inactive too until that
    // object is switched on.
    indicator.gameObject().SetActive(false);
    parts.timeToNormal = &timeToNormal;

    engine::GameObject& tutor = AddPanel(root, "Tutorial", false);
    parts.tutorUI = &tutor;

    engine::GameObject& win = AddPanel(root, "Win", false);
    parts.winUI = &win;
    parts.winCoins = &AddLabel(win.transform(), "Win coins", {0.0f, 100.0f});
    parts.nextBtn = &AddButton(win.transform(), "Next button", {0.0f, -400.0f});

    engine::GameObject& lose = AddPanel(root, "Lose", false);
    parts.loseUI = &lose;
    // Both parts of the lose screen start hidden inside a hidden parent. Showing "Lose" alone
    // reveals no button; one of its two parts has to be switched on as well.
    engine::GameObject& loseContinue = AddPanel(lose.transform(), "Lose continue", false);
    parts.loseContinue = &loseContinue;
    parts.continueBtn = &AddButton(loseContinue.transform(), "Continue button", {0.0f, -300.0f});
    // "No thanks" under the continue offer.
    parts.restartTwoBtn = &AddButton(loseContinue.transform(), "Restart two button", {0.0f, -450.0f});
    engine::GameObject& loseRestart = AddPanel(lose.transform(), "Lose restart", false);
    parts.loseRestart = &loseRestart;
    parts.restartBtn = &AddButton(loseRestart.transform(), "Restart button", {0.0f, -400.0f});

    // Sits on the canvas object, outside all the panels, so hiding any screen leaves the manager
    // active. It is added after the elements because its fields are copied from `parts`, and the
    // open scope holds its Awake back until they are all set.
    auto& ui = canvas.gameObject().AddComponent<UI::UIManager>();
    ui._gameUI = parts.gameUI;
    ui._tutorUI = parts.tutorUI;
    ui._winUI = parts.winUI;
    ui._loseUI = parts.loseUI;
    ui._homeUI = parts.homeUI;
    ui._startUI = parts.startUI;
    ui._loseContinue = parts.loseContinue;
    ui._loseRestart = parts.loseRestart;
    ui._startBtn = parts.startBtn;
    ui._restartBtn = parts.restartBtn;
    ui._nextBtn = parts.nextBtn;
    ui._continueBtn = parts.continueBtn;
    ui._restartTwoBtn = parts.restartTwoBtn;
    ui._levelText = parts.levelText;
    ui._coins = parts.coins;
    ui._winCoins = parts.winCoins;
    ui._timeToNormal = parts.timeToNormal;
    ui.TapToShoot = parts.tapToShoot;
    parts.ui = &ui;
    return parts;
}

// ---- settings

engine::Sprite SoundOnSprite() {
    // Each icon state has a name of its own, and AddSettings takes its sprites from these same
    // functions, so a test can compare the shown icon with the matching call.
    return engine::Sprite::Named("sound_on");
}
engine::Sprite SoundOffSprite() {
    return engine::Sprite::Named("sound_off");
}
engine::Sprite VibrationOnSprite() {
    return engine::Sprite::Named("vibration_on");
}
engine::Sprite VibrationOffSprite() {
    return engine::Sprite::Named("vibration_off");
}

SettingsParts AddSettings() {
    engine::BuildScope scope;
    SettingsParts parts;
    engine::Canvas& canvas = AddCanvas("Settings canvas");
    // Replaces the order AddCanvas has just set, which would tie with the screens' canvas.
    canvas.SetSortOrder(kScreensSortOrder + 1);
    engine::Transform& root = canvas.transform();

    // A sibling of the buttons and not their parent, so hiding the panel doesn't hide them. It
    // covers 200 pixels to each side and 250 up and down from the centre: the sound, vibration and
    // restart buttons fall within it, while the settings button at (260, 560) stays outside.
    engine::Image& panel =
        engine::UiFactory::CreateImage(root, "Settings panel", RectLayout::Centered({400.0f, 500.0f}),
                                       engine::Sprite::Rectangle(), engine::Color::Black());
    parts.panel = &panel.gameObject();
    parts.settingsBtn = &AddButton(root, "Settings button", {260.0f, 560.0f});
    parts.soundBtn = &AddButton(root, "Sound button", {0.0f, 150.0f});
    parts.vibrationBtn = &AddButton(root, "Vibration button", {0.0f, 0.0f});
    parts.restartBtn = &AddButton(root, "Settings restart button", {0.0f, -150.0f});
    // A child of the button, so it moves and hides with it. The button spans -80 to 80 in x and
    // the icon -70 to -30, which keeps it in the left half.
    parts.soundImage = &engine::UiFactory::CreateImage(parts.soundBtn->transform(), "Sound icon",
                                                       RectLayout::Centered({40.0f, 40.0f}, {-50.0f, 0.0f}));
    parts.vibrationImage =
        &engine::UiFactory::CreateImage(parts.vibrationBtn->transform(), "Vibration icon",
                                        RectLayout::Centered({40.0f, 40.0f}, {-50.0f, 0.0f}));

    // On the canvas object and not on the panel, so the component stays active while the panel is
    // hidden.
    auto& settings = canvas.gameObject().AddComponent<UI::Settings>();
    settings._settingsBtn = parts.settingsBtn;
    settings._vibrationBtn = parts.vibrationBtn;
    settings._soundBtn = parts.soundBtn;
    settings._restartBtn = parts.restartBtn;
    settings._soundImage = parts.soundImage;
    settings._vibrationImage = parts.vibrationImage;
    settings._onSpriteSound = SoundOnSprite();
    settings._offSpriteSound = SoundOffSprite();
    settings._onSpriteVibration = VibrationOnSprite();
    settings._offSpriteVibration = VibrationOffSprite();
    settings._Panel = parts.panel;
    parts.settings = &settings;
    return parts;
}

// ---- input

engine::Vector2 ScreenCenter(engine::Component& element) {
    auto* rect = element.gameObject().GetComponent<engine::RectTransform>();
    // An element without a RectTransform gives (0, 0), which looks like an ordinary point, so a
    // tap aimed there misses without an error.
    if (!rect) return {};
    const auto corners = rect->ScreenCorners();
    // Corners 0 and 2 are opposite, so their average is the centre even for a rotated rect: (100,
    // 200) and (260, 280) give (180, 240).
    return (corners[0] + corners[2]) * 0.5f;
}

engine::Vector2 FromWindow(engine::Vector2 windowPoint) {
    // Flips y between a top-down and a bottom-up axis: at a height of 1280, window y 100 becomes
    // 1180. Applying it twice gives the starting point back. The height is read on each call, so a
    // changed screen size is taken into account.
    return {windowPoint.x, float(engine::Screen::Height()) - windowPoint.y};
}

}  // namespace GameTest
