#include "content/scene/Interface.h"

#include <string>

#include "content/behaviours/BackKey.h"
#include "content/behaviours/ClickThrough.h"
#include "content/behaviours/FadeOnDrag.h"
#include "content/behaviours/FollowRotation.h"
#include "content/behaviours/HoldStillOnPress.h"
#include "content/behaviours/JoystickOnlyInPlay.h"
#include "content/behaviours/KeepOnScreen.h"
#include "content/behaviours/ShowWhileSlow.h"
#include "content/behaviours/ShowWithObject.h"
#include "content/behaviours/StepPointerOnEnable.h"
#include "content/behaviours/SwitchState.h"
#include "content/behaviours/WaitForLift.h"
#include "content/scene/Look.h"
#include "content/scene/Sprites.h"
#include "engine/camera/Camera.h"
#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/AxisOptions.h"
#include "game/DynamicJoystick.h"
#include "game/LevelPointerSlider.h"
#include "game/OpenDebugMenu.h"
#include "game/Other/ActiveAfterEnable.h"
#include "game/SliderController.h"
#include "game/Tutorial/ArrowTutorial.h"
#include "game/UI/AddBonus.h"
#include "game/UI/AnimateButton.h"
#include "game/UI/BonusItem.h"
#include "game/UI/ButtonMovement.h"
#include "game/UI/HandMovement.h"
#include "game/UI/LevelCompleted.h"
#include "game/UI/Settings.h"
#include "game/UI/StartButton.h"
#include "game/UI/TimeToNormal.h"
#include "game/UI/UIManager.h"
#include "services/ads/BannerStrip.h"
#include "services/ads/LocalAdNetwork.h"

namespace content {

// The house banner draws between the HUD and the screens, so a panel's dim covers it.
static_assert(Interface::kHudOrder < services::ads::LocalAdNetwork::kBannerSortOrder &&
              services::ads::LocalAdNetwork::kBannerSortOrder < Interface::kScreensOrder);

namespace {

using engine::Color;
using engine::RectLayout;
using engine::Sprite;
using engine::UiFactory;
using engine::Vector2;
using services::ads::BannerStrip;

const Color kWhite = Color::White();
const Color kDim{0.07f, 0.1f, 0.15f, 0.55f};
/// Reference units between the banner's top and the lowest edge of the steering hint.
constexpr float kHintClearance = 150.0f;
/// Seconds of game time the win screen's NEXT waits: the ribbon's slide.
constexpr float kNextDelay = 0.6f;

engine::Canvas& Canvas(const std::string& name, int order) {
    engine::Canvas& canvas = UiFactory::CreateCanvas(name, order);
    canvas.SetReferenceResolution(engine::Canvas::kDefaultReferenceResolution);
    return canvas;
}

engine::GameObject& Group(engine::Transform& parent, const std::string& name, const RectLayout& layout,
                          bool active = true) {
    engine::GameObject& go = UiFactory::CreateRect(parent, name, layout).gameObject();
    go.SetActive(active);
    return go;
}

/// A group fitted to the screen's safe area, for everything a notch or the home indicator must not
/// cover; `parent` covers the whole screen.
engine::Transform& SafeGroup(engine::Transform& parent, const std::string& name) {
    engine::GameObject& go = Group(parent, name, RectLayout::Stretch());
    go.AddComponent<engine::SafeArea>().Fit();
    return go.transform();
}

engine::Image& Decor(engine::Transform& parent, const std::string& name, const RectLayout& layout,
                     const Sprite& sprite, Color color = kWhite) {
    engine::Image& image = UiFactory::CreateImage(parent, name, layout, sprite, color);
    image.SetRaycastTarget(false);
    return image;
}

engine::Image& Icon(engine::Transform& parent, const std::string& name, const RectLayout& layout,
                    const char* picture, Color tint = kWhite) {
    return Decor(parent, name, layout, Sprite::Named(picture), tint);
}

engine::Text& Label(engine::Transform& parent, const std::string& name, const RectLayout& layout,
                    const std::string& text, int size, Color color = kWhite,
                    engine::Text::Alignment align = engine::Text::Alignment::MiddleCenter) {
    engine::Text& label = UiFactory::CreateText(parent, name, layout, text, size, color, align);
    label.SetBold(true);
    return label;
}

/// A main (yellow) or secondary (white) button with a bold dark label and an optional icon.
engine::Button& Button(engine::Transform& parent, const std::string& name, const RectLayout& layout,
                       const std::string& text, bool main, const char* icon = nullptr, int textSize = 72,
                       engine::Image** iconOut = nullptr) {
    const Color fill = main ? Palette::kButton : kWhite;
    engine::Button& button = UiFactory::CreateButton(parent, name, layout, Sprite::RoundedRectangle(44.0f),
                                                     fill, "", 48, Palette::kButtonText);
    const float w = layout.sizeDelta.x, h = layout.sizeDelta.y;
    float textX = 0.0f;
    if (icon) {
        // The icon near the left edge and the words shifted clear of it: a gap of about a fifth
        // of the button's height between them.
        engine::Image& image =
            Icon(button.transform(), name + " icon",
                 RectLayout::Centered({h * 0.62f, h * 0.62f}, {-w * 0.5f + h * 0.5f, 0.0f}), icon,
                 Palette::kButtonText);
        if (iconOut) *iconOut = &image;
        textX = h * 0.42f;
    }
    if (!text.empty())
        Label(button.transform(), name + " label", RectLayout::Centered({w - h * 0.4f, h}, {textX, 0.0f}),
              text, textSize, Palette::kButtonText);
    return button;
}

/// A rounded navy pill behind a top-bar reading.
engine::Image& Pill(engine::Transform& parent, const std::string& name, const RectLayout& layout) {
    return Decor(parent, name, layout, Sprite::RoundedRectangle(50.0f), Palette::kPanel);
}

/// The mediation debugger's hidden area: a square in the screen's top-right corner.
RectLayout DebugCornerLayout() {
    return RectLayout::At({1.0f, 1.0f}, {0.0f, 0.0f}, {120.0f, 120.0f}, {1.0f, 1.0f});
}

// ---- pieces ----

DynamicJoystick& Joystick(const Tuning& tuning, std::vector<engine::Ref<engine::Canvas>>& canvases) {
    engine::Canvas& canvas = Canvas("Joystick canvas", Interface::kJoystickOrder);
    canvases.emplace_back(&canvas);
    engine::Transform& root = canvas.transform();
    // The touch area: the whole screen, invisible, so a finger anywhere starts a drag.
    engine::Image& area =
        UiFactory::CreateImage(root, "Joystick", RectLayout::Stretch(), Sprite::Rectangle(), Color::Clear());
    // It shares the finger with the game: the tap that lands on it is also the shot.
    area.SetLetsPressThrough(true);
    engine::Image& base = Icon(area.transform(), "Joystick base", RectLayout::At({0, 0}, {0, 0}, {300, 300}),
                               SpriteNames::kJoystickBase);
    engine::Image& knob =
        Icon(base.transform(), "Joystick knob", RectLayout::Centered({130, 130}), SpriteNames::kJoystickKnob);
    auto& joystick = area.gameObject().AddComponent<DynamicJoystick>();
    joystick.background = base.GetRectTransform();
    area.gameObject().AddComponent<JoystickOnlyInPlay>().ring = &base.gameObject();
    joystick.handle = knob.GetRectTransform();
    joystick.handleRange = tuning.joystick.handleRange;
    joystick.deadZone = tuning.joystick.deadZone;
    joystick.axisOptions = tuning.joystick.axisOptions == "Horizontal" ? AxisOptions::Horizontal
                           : tuning.joystick.axisOptions == "Vertical" ? AxisOptions::Vertical
                                                                       : AxisOptions::Both;
    joystick.snapX = tuning.joystick.snapX;
    joystick.snapY = tuning.joystick.snapY;
    joystick.moveThreshold = tuning.joystick.moveThreshold;
    return joystick;
}

SliderController& ProgressBar(engine::Transform& parent, int n) {
    constexpr float kWidth = 820.0f, kHeight = 84.0f, kLabel = 96.0f, kMarker = 64.0f, kGap = 10.0f;
    engine::GameObject& go = Group(parent, "Progress bar " + std::to_string(n),
                                   RectLayout::At({0.5f, 1.0f}, {0, -235}, {kWidth, kHeight}), false);
    auto& bar = go.AddComponent<SliderController>();
    engine::Transform& t = go.transform();
    Decor(t, "First circle", RectLayout::Centered({kLabel, kLabel}, {-kWidth * 0.5f + kLabel * 0.5f, 0}),
          Sprite::Circle(), Palette::kButton);
    bar._firstText =
        &Label(t, "First", RectLayout::Centered({kLabel, kLabel}, {-kWidth * 0.5f + kLabel * 0.5f, 0}), "1",
               44, Palette::kButtonText);
    Decor(t, "Last circle", RectLayout::Centered({kLabel, kLabel}, {kWidth * 0.5f - kLabel * 0.5f, 0}),
          Sprite::Circle(), kWhite);
    bar._lastText =
        &Label(t, "Last", RectLayout::Centered({kLabel, kLabel}, {kWidth * 0.5f - kLabel * 0.5f, 0}), "2", 44,
               Palette::kButtonText);
    const float inner = kWidth - 2 * (kLabel + kGap);
    const float unit = inner / static_cast<float>(n);
    const float segment = unit - kMarker - kGap;
    float x = -inner * 0.5f;
    for (int k = 0; k < n; ++k) {
        engine::Slider& slider = UiFactory::CreateSlider(
            t, "Segment " + std::to_string(k), RectLayout::Centered({segment, 26}, {x + segment * 0.5f, 0}),
            Color{1, 1, 1, 0.45f}, Palette::kButton);
        slider.SetValue(0.0f);
        bar._slider.emplace_back(&slider);
        bar._image.emplace_back(
            &Icon(t, "Marker " + std::to_string(k),
                  RectLayout::Centered({kMarker, kMarker}, {x + segment + kGap * 0.5f + kMarker * 0.5f, 0}),
                  SpriteNames::kMarker));
        x += unit;
    }
    return bar;
}

/// The win screen's level pointer: a bar with a marker for each of the first four levels of a run
/// of five, the bar's end standing for the fifth; it fills as the win screen shows.
void LevelPointer(engine::Transform& parent) {
    constexpr int kPoints = StepPointerOnEnable::kLevelsPerBar - 1;
    constexpr float kWidth = 640.0f, kMarker = 70.0f;
    engine::GameObject& go = Group(parent, "Level pointer", RectLayout::Centered({kWidth, 90}, {0, -120}));
    engine::Transform& t = go.transform();
    Pill(t, "Level pointer pill", RectLayout::Centered({kWidth + 140, 120}));
    engine::Slider& slider = UiFactory::CreateSlider(
        t, "Level pointer bar", RectLayout::Centered({kWidth, 26}), Color{1, 1, 1, 0.45f}, Palette::kButton);
    slider.SetValue(0.0f);
    auto& pointer = go.AddComponent<LevelPointerSlider>();
    pointer._slider = &slider;
    pointer._pointsCount = kPoints;
    pointer._doneStepSprite = Sprite::Named(SpriteNames::kMarkerDone);
    for (int k = 0; k < kPoints; ++k) {
        const float x = -kWidth * 0.5f + kWidth * float(k + 1) / float(kPoints + 1);
        pointer._imagePoints.emplace_back(&Icon(t, "Level pointer marker " + std::to_string(k),
                                                RectLayout::Centered({kMarker, kMarker}, {x, 0}),
                                                SpriteNames::kMarker));
    }
    Icon(t, "Level pointer end", RectLayout::Centered({90, 90}, {kWidth * 0.5f, 0}), SpriteNames::kCoin);
    auto& steps = go.AddComponent<StepPointerOnEnable>();
    steps.pointer = &pointer;
}

UI::BonusItem& BonusTemplate(engine::Transform& parent, const Tuning& tuning) {
    const float up = tuning.bonus.addPosUp, time = tuning.bonus.timeToAddPos;
    engine::Prefab prefab("Coin popup", [up, time](engine::Transform* at) -> engine::GameObject& {
        engine::GameObject& go = engine::GameObject::Create("Coin popup", at);
        RectLayout::Centered({260.0f, 110.0f}).ApplyTo(go.AddComponent<engine::RectTransform>());
        // The chip stands above the hit, off the enemy being hit, and inside the screen.
        engine::RectTransform& chip =
            UiFactory::CreateRect(go.transform(), "Chip", RectLayout::Centered({260, 110}));
        Pill(chip.transform(), "Pill", RectLayout::Stretch());
        Icon(chip.transform(), "Coin", RectLayout::Centered({70, 70}, {-80, 0}), SpriteNames::kCoin);
        engine::Text& text = Label(chip.transform(), "Text", RectLayout::Centered({170, 110}, {35, 0}), "+0",
                                   60, Palette::kCoin);
        auto& keep = go.AddComponent<KeepOnScreen>();
        keep.chip = &chip;
        keep.offset = {0.0f, 200.0f};
        auto& item = go.AddComponent<UI::BonusItem>();
        item._text = &text;
        item._addPosUp = up;
        item._timeToAddPos = time;
        return go;
    });
    engine::GameObject& go = engine::Object::Instantiate(prefab, &parent);
    return *go.GetComponent<UI::BonusItem>();
}

/// What the screens' manager is given of the top bar.
struct TopBar {
    engine::Text* level = nullptr;
    engine::Text* coins = nullptr;
};

/// Always shown: the level label centred, the coins at the top right.
TopBar BuildTopBar(engine::Transform& root) {
    Pill(root, "Level pill", RectLayout::At({0.5f, 1.0f}, {0, -100}, {400, 120}));
    engine::Text& levelText =
        Label(root, "Level", RectLayout::At({0.5f, 1.0f}, {0, -100}, {400, 120}), "Level 1", 64);
    // A developer aid no player meets: holding the very top-right corner of the screen (an
    // invisible square the coin counter covers most of) for five seconds opens the ad SDK's
    // debugger. The counter is drawn over it and takes its own presses.
    engine::Image& debugCorner = UiFactory::CreateImage(root, "Debug corner", DebugCornerLayout(),
                                                        Sprite::Rectangle(), Color::Clear());
    debugCorner.gameObject().AddComponent<OpenDebugMenu>();
    engine::Image& coinPill =
        UiFactory::CreateImage(root, "Coin pill", RectLayout::At({1.0f, 1.0f}, {-165, -100}, {270, 110}),
                               Sprite::RoundedRectangle(50.0f), Palette::kPanel);
    Icon(coinPill.transform(), "Coin icon", RectLayout::Centered({80, 80}, {-82, 0}), SpriteNames::kCoin);
    engine::Text& coins = Label(coinPill.transform(), "Coins", RectLayout::Centered({170, 110}, {40, 0}), "0",
                                60, kWhite, engine::Text::Alignment::MiddleCenter);
    return {&levelText, &coins};
}

/// In play: the route progress bar, one variant for each count of stops with enemies.
engine::GameObject& BuildHome(engine::Transform& root, int barVariants, InterfaceParts& parts) {
    engine::GameObject& home = Group(root, "Home", RectLayout::Stretch(), false);
    for (int n = 1; n <= barVariants; ++n) parts.bars.push_back(&ProgressBar(home.transform(), n));
    return home;
}

/// What the screens' manager is given of the in-play screen.
struct PlayScreen {
    engine::GameObject* game = nullptr;
    engine::GameObject* tap = nullptr;
    UI::TimeToNormal* timeToNormal = nullptr;
};

/// In play: the tap hint and the slow-motion indicator.
PlayScreen BuildPlay(engine::Transform& root) {
    engine::GameObject& game = Group(root, "Game", RectLayout::Stretch(), false);
    engine::GameObject& tap =
        Group(game.transform(), "Tap to shoot", RectLayout::At({0.5f, 0.0f}, {0, 600}, {520, 380}), false);
    engine::Image& tapHand =
        Icon(tap.transform(), "Hand", RectLayout::Centered({200, 200}, {0, 60}), SpriteNames::kHand);
    auto& pulse = tap.AddComponent<UI::AnimateButton>();
    pulse.obj = &tapHand.gameObject();
    Pill(tap.transform(), "Tap pill", RectLayout::Centered({520, 110}, {0, -110}));
    Label(tap.transform(), "Tap label", RectLayout::Centered({520, 100}, {0, -110}), "TAP TO SHOOT", 58);
    engine::Image& track =
        Decor(game.transform(), "Slow motion", RectLayout::At({0.5f, 1.0f}, {0, -330}, {560, 26}),
              Sprite::RoundedRectangle(13.0f), Color{0.11f, 0.17f, 0.23f, 0.6f});
    engine::Image& fill = Decor(track.transform(), "Slow motion fill", RectLayout::Stretch({3, 3}, {3, 3}),
                                Sprite::RoundedRectangle(10.0f), Color::FromHex("#FFE14D"));
    fill.SetType(engine::Image::Type::Filled);
    fill.SetFillMethod(engine::Image::FillMethod::Horizontal);
    auto& timeToNormal = track.gameObject().AddComponent<UI::TimeToNormal>();
    timeToNormal._image = &fill;
    engine::Image& hourglass =
        Icon(track.transform(), "Slow motion icon", RectLayout::At({0.0f, 0.5f}, {-50, 0}, {76, 76}),
             SpriteNames::kHourglass);
    auto& slowOnly = game.AddComponent<ShowWhileSlow>();
    for (engine::Graphic* g : {static_cast<engine::Graphic*>(&track), static_cast<engine::Graphic*>(&fill),
                               static_cast<engine::Graphic*>(&hourglass)})
        slowOnly.graphics.emplace_back(g);
    track.gameObject().SetActive(false);
    return {&game, &tap, &timeToNormal};
}

/// The tutorial hint of level 1: a hand dragging left and right between two arrows.
engine::GameObject& BuildTutorial(engine::Transform& root, const Tuning& tuning,
                                  std::vector<engine::Ref<engine::GameObject>>& hints) {
    engine::GameObject& tutor = Group(root, "Tutorial", RectLayout::Stretch(), false);
    engine::Transform& t = tutor.transform();
    // In the lower third, where the thumb is: the target and the bullet's line stay clear, and
    // so does the banner below (the hand's lowest edge stays kHintClearance above its top).
    const float y = BannerStrip::kHeight + kHintClearance;
    engine::Image& tutorPill =
        Pill(t, "Tutorial pill", RectLayout::At({0.5f, 0.0f}, {0, y + 320}, {640, 120}));
    engine::Text& tutorLabel = Label(
        t, "Tutorial label", RectLayout::At({0.5f, 0.0f}, {0, y + 320}, {900, 110}), "DRAG TO STEER", 64);
    auto& fade = tutor.AddComponent<FadeOnDrag>();
    fade.graphics.emplace_back(&tutorPill);
    fade.graphics.emplace_back(&tutorLabel);
    engine::Transform& a =
        UiFactory::CreateRect(t, "Hand left", RectLayout::At({0.5f, 0.0f}, {-230, y + 95}, {10, 10}))
            .transform();
    engine::Transform& b =
        UiFactory::CreateRect(t, "Hand right", RectLayout::At({0.5f, 0.0f}, {230, y + 95}, {10, 10}))
            .transform();
    engine::Image& hand =
        Icon(t, "Drag hand", RectLayout::At({0.5f, 0.0f}, {0, y + 95}, {190, 190}), SpriteNames::kHand);
    hints.emplace_back(&hand.gameObject());
    auto& move = hand.gameObject().AddComponent<UI::HandMovement>();
    move.PointA = &a;
    move.PointB = &b;
    for (int side : {-1, 1}) {
        const float x = 400.0f * static_cast<float>(side);
        engine::Transform& from =
            UiFactory::CreateRect(t, "Arrow rest", RectLayout::At({0.5f, 0.0f}, {x, y + 115}, {10, 10}))
                .transform();
        engine::Transform& to =
            UiFactory::CreateRect(t, "Arrow out",
                                  RectLayout::At({0.5f, 0.0f}, {x * 1.15f, y + 115}, {10, 10}))
                .transform();
        engine::Image& arrow = Icon(t, side < 0 ? "Arrow left" : "Arrow right",
                                    RectLayout::At({0.5f, 0.0f}, {x, y + 115}, {150, 150}),
                                    side < 0 ? SpriteNames::kArrowLeft : SpriteNames::kArrowRight);
        hints.emplace_back(&arrow.gameObject());
        auto& shuttle = arrow.gameObject().AddComponent<Tutorial::ArrowTutorial>();
        shuttle._target = &tutor;
        shuttle._startPoint = &from;
        shuttle._endPoint = &to;
        shuttle._timeMove = tuning.tutorial.arrowTime;
    }
    return tutor;
}

/// What the screens' manager is given of the start screen.
struct StartScreen {
    engine::GameObject* start = nullptr;
    engine::Button* play = nullptr;
};

/// Start: the title and the play button.
StartScreen BuildStart(engine::Transform& root) {
    engine::GameObject& start = Group(root, "Start", RectLayout::Stretch(), true);
    Label(start.transform(), "Title shadow", RectLayout::Centered({1000, 220}, {8, 392}), "SLOWSHOT", 150,
          Palette::kPanelSolid);
    Label(start.transform(), "Title", RectLayout::Centered({1000, 220}, {0, 400}), "SLOWSHOT", 150, kWhite);
    engine::Button& startBtn =
        Button(start.transform(), "Play button", RectLayout::At({0.5f, 0.0f}, {0, 440}, {580, 190}), "PLAY",
               true, nullptr, 96);
    auto& startPulse = startBtn.gameObject().AddComponent<UI::AnimateButton>();
    startPulse.obj = &startBtn.gameObject();
    // The pulse holds still the moment a finger lands on the button.
    auto& still = startBtn.gameObject().AddComponent<HoldStillOnPress>();
    still.target = &startBtn.gameObject();
    startBtn.gameObject().AddComponent<UI::StartButton>().AddListener(
        engine::Bind(&still, &HoldStillOnPress::Still));
    return {&start, &startBtn};
}

/// Win: the ribbon slides in, "+coins" big in the middle, the next button below. Adds the
/// screens' manager to `screens`, with the win screen given to it.
UI::UIManager& BuildWin(engine::Transform& root, engine::Canvas& screens, InterfaceParts& parts) {
    engine::GameObject& win = Group(root, "Win", RectLayout::Stretch(), false);
    engine::Transform& t = win.transform();
    engine::Transform& toPos =
        UiFactory::CreateRect(t, "Ribbon rest", RectLayout::At({0.5f, 1.0f}, {0, -520}, {10, 10}))
            .transform();
    // The ribbon drops in over the top bar and the gear: it lives on a canvas above them all,
    // shown with the win screen.
    engine::Canvas& ribbonCanvas = Canvas("Ribbon canvas", Interface::kRibbonOrder);
    parts.canvases.emplace_back(&ribbonCanvas);
    engine::GameObject& ribbonHolder =
        Group(ribbonCanvas.transform(), "Ribbon holder", RectLayout::Stretch(), false);
    ribbonHolder.AddComponent<engine::SafeArea>().Fit();
    auto& withWin = ribbonCanvas.gameObject().AddComponent<ShowWithObject>();
    withWin.source = &win;
    withWin.shown = &ribbonHolder;
    engine::Image& ribbon =
        Decor(ribbonHolder.transform(), "Ribbon", RectLayout::At({0.5f, 1.0f}, {0, 200}, {960, 180}),
              Sprite::RoundedRectangle(30.0f), Palette::kEnemyAccent);
    Label(ribbon.transform(), "Ribbon label", RectLayout::Stretch(), "LEVEL COMPLETE", 84);
    auto& completed = win.AddComponent<UI::LevelCompleted>();
    completed.LC_Ribbon = &ribbon.gameObject();
    completed._toPos = &toPos;
    Pill(t, "Win coins pill", RectLayout::Centered({720, 250}, {0, 120}));
    Icon(t, "Win coin", RectLayout::Centered({170, 170}, {-230, 120}), SpriteNames::kCoin);
    engine::Text& winCoins =
        Label(t, "Win coins", RectLayout::Centered({520, 220}, {90, 120}), "+0", 170, Palette::kCoin);
    LevelPointer(t);
    engine::GameObject& nextSlot =
        Group(t, "Next slot", RectLayout::At({0.5f, 0.0f}, {0, 520 + 80}, {600, 200}));
    engine::Button& next = Button(nextSlot.transform(), "Next button", RectLayout::Centered({580, 190}),
                                  "NEXT", true, nullptr, 96);
    next.gameObject().AddComponent<UI::ButtonMovement>();
    // NEXT comes in once the ribbon has slid into place, and a finger still down from the
    // last shot meets no button: it waits for that finger to lift.
    auto& nextLater = win.AddComponent<Other::ActiveAfterEnable>();
    nextLater._object = &nextSlot;
    nextLater._time = kNextDelay;
    win.AddComponent<WaitForLift>().target = &nextSlot;
    auto& ui = screens.gameObject().AddComponent<UI::UIManager>();
    ui._winUI = &win;
    ui._nextBtn = &next;
    ui._winCoins = &winCoins;
    return ui;
}

/// Lose: the continue offer above a smaller "no thanks"; after the continue, restart alone.
void BuildLose(engine::Transform& root, UI::UIManager& ui) {
    engine::GameObject& lose = Group(root, "Lose", RectLayout::Stretch(), false);
    // The dim covers the whole screen; what the player reads and taps stays in the safe area.
    // It also takes the taps that miss the buttons, so the dimmed banner under it gets none.
    Decor(lose.transform(), "Dim", RectLayout::Stretch(), Sprite::Rectangle(), kDim).SetRaycastTarget(true);
    engine::Transform& t = SafeGroup(lose.transform(), "Lose safe area");
    Label(t, "Lose title", RectLayout::Centered({1000, 200}, {0, 330}), "MISSED!", 150, kWhite);
    engine::GameObject& offer = Group(t, "Continue offer", RectLayout::Stretch(), false);
    engine::Button& cont =
        Button(offer.transform(), "Continue button", RectLayout::At({0.5f, 0.0f}, {0, 720}, {680, 200}),
               "CONTINUE", true, SpriteNames::kRewarded, 72);
    cont.gameObject().AddComponent<UI::AnimateButton>().obj = &cont.gameObject();
    // A quiet text button under the offer: the continue is the choice the screen leads to.
    engine::Button& noThanks = UiFactory::CreateButton(
        offer.transform(), "No thanks button", RectLayout::At({0.5f, 0.0f}, {0, 470}, {460, 150}),
        Sprite::RoundedRectangle(44.0f), Color{1.0f, 1.0f, 1.0f, 0.14f}, "", 48, kWhite);
    Label(noThanks.transform(), "No thanks button label", RectLayout::Stretch(), "NO THANKS", 50,
          Color{1.0f, 1.0f, 1.0f, 0.85f});
    engine::GameObject& restartOnly = Group(t, "Restart only", RectLayout::Stretch(), false);
    engine::Button& restart =
        Button(restartOnly.transform(), "Restart button", RectLayout::At({0.5f, 0.0f}, {0, 600}, {620, 190}),
               "RESTART", true, SpriteNames::kRestart, 80);
    ui._loseUI = &lose;
    ui._loseContinue = &offer;
    ui._loseRestart = &restartOnly;
    ui._continueBtn = &cont;
    ui._restartTwoBtn = &noThanks;
    ui._restartBtn = &restart;
}

/// Settings, on a canvas of their own: the gear at the top left opens a panel that pauses the game.
UI::Settings& BuildSettings(InterfaceParts& parts) {
    engine::Canvas& settingsCanvas = Canvas("Settings canvas", Interface::kSettingsOrder);
    parts.canvases.emplace_back(&settingsCanvas);
    engine::Transform& t = settingsCanvas.transform();
    // The dim background catches every touch while the panel is open; the gear is made after
    // it, so it stays on top and closes the panel again. Over a darker dim, an opaque box:
    // nothing of the screen behind reads through it.
    engine::Image& panel = UiFactory::CreateImage(t, "Settings panel", RectLayout::Stretch(),
                                                  Sprite::Rectangle(), Color{0.05f, 0.07f, 0.1f, 0.72f});
    engine::Transform& inPanel = SafeGroup(panel.transform(), "Settings safe area");
    engine::Image& box = Decor(inPanel, "Settings box", RectLayout::Centered({780, 760}, {0, 90}),
                               Sprite::RoundedRectangle(48.0f), Palette::kPanelSolid);
    Label(box.transform(), "Settings title", RectLayout::Centered({700, 120}, {0, 330}), "SETTINGS", 80);
    engine::Image* soundIcon = nullptr;
    engine::Image* vibrationIcon = nullptr;
    engine::Button& sound = Button(inPanel, "Sound button", RectLayout::Centered({680, 160}, {0, 230}),
                                   "SOUND", false, SpriteNames::kSoundOn, 60, &soundIcon);
    engine::Button& vibration = Button(inPanel, "Vibration button", RectLayout::Centered({680, 160}, {0, 40}),
                                       "VIBRATE", false, SpriteNames::kVibrationOn, 60, &vibrationIcon);
    engine::Button& restart =
        Button(inPanel, "Settings restart button", RectLayout::Centered({680, 160}, {0, -170}), "RESTART",
               true, SpriteNames::kRestart);
    engine::Button& gear = UiFactory::CreateButton(SafeGroup(t, "Gear safe area"), "Settings button",
                                                   RectLayout::At({0.0f, 1.0f}, {110, -100}, {150, 150}),
                                                   Sprite::Circle(), kWhite);
    Icon(gear.transform(), "Gear", RectLayout::Centered({96, 96}), SpriteNames::kGear, Palette::kButtonText);
    // Each switch says its state in a word on a coloured pill at its right end.
    for (auto [button, which] : {std::pair{&sound, SwitchState::Switch::Sound},
                                 std::pair{&vibration, SwitchState::Switch::Vibration}}) {
        engine::Image& pill = Decor(button->transform(), button->gameObject().Name() + " state",
                                    RectLayout::Centered({124, 76}, {262, 0}),
                                    Sprite::RoundedRectangle(38.0f), Color::FromHex("#2FAE5B"));
        // The word centred between the icon and the pill.
        for (engine::Text* word : button->gameObject().GetComponentsInChildren<engine::Text>()) {
            word->GetRectTransform()->SetAnchoredPosition({20, 0});
            word->GetRectTransform()->SetSizeDelta({360, 160});
        }
        auto& state = button->gameObject().AddComponent<SwitchState>();
        state.which = which;
        state.pill = &pill;
        state.label = &Label(pill.transform(), button->gameObject().Name() + " state label",
                             RectLayout::Stretch(), "ON", 44, kWhite);
    }
    // A close cross at the box's top right, doing what the gear does.
    engine::Button& close =
        UiFactory::CreateButton(inPanel, "Settings close button",
                                RectLayout::Centered({150, 150}, {320, 420}), Sprite::Circle(), kWhite);
    Icon(close.transform(), "Close", RectLayout::Centered({90, 90}), SpriteNames::kClose,
         Palette::kButtonText);
    auto& closeClick = close.gameObject().AddComponent<ClickThrough>();
    closeClick.target = &gear;
    close.OnClick().AddListener(&closeClick, &ClickThrough::Click);
    auto& settings = settingsCanvas.gameObject().AddComponent<UI::Settings>();
    settings._settingsBtn = &gear;
    settings._soundBtn = &sound;
    settings._vibrationBtn = &vibration;
    settings._restartBtn = &restart;
    settings._soundImage = soundIcon;
    settings._vibrationImage = vibrationIcon;
    settings._onSpriteSound = Sprite::Named(SpriteNames::kSoundOn);
    settings._offSpriteSound = Sprite::Named(SpriteNames::kSoundOff);
    settings._onSpriteVibration = Sprite::Named(SpriteNames::kVibrationOn);
    settings._offSpriteVibration = Sprite::Named(SpriteNames::kVibrationOff);
    settings._Panel = &panel.gameObject();
    return settings;
}

}  // namespace

InterfaceParts Interface::Build(const Tuning& tuning, int barVariants) {
    engine::BuildScope scope;
    InterfaceParts parts;
    parts.joystick = &Joystick(tuning, parts.canvases);

    engine::Canvas& hud = Canvas("HUD canvas", kHudOrder);
    parts.canvases.emplace_back(&hud);
    parts.bonusTemplate = &BonusTemplate(hud.transform(), tuning);

    engine::Canvas& screens = Canvas("Screens canvas", kScreensOrder);
    parts.canvases.emplace_back(&screens);
    engine::Transform& root = SafeGroup(screens.transform(), "Screens safe area");
    const TopBar top = BuildTopBar(root);
    engine::GameObject& home = BuildHome(root, barVariants, parts);
    const PlayScreen play = BuildPlay(root);
    auto& rotation = parts.joystick->gameObject().AddComponent<FollowRotation>();
    rotation.area = parts.joystick->GetComponent<engine::RectTransform>();
    rotation.ring = parts.joystick->background;
    rotation.knob = parts.joystick->handle;
    engine::GameObject& tutor = BuildTutorial(root, tuning, rotation.hints);
    const StartScreen start = BuildStart(root);
    UI::UIManager& ui = BuildWin(root, screens, parts);
    parts.screens = &ui;
    BuildLose(screens.transform(), ui);
    ui._gameUI = play.game;
    ui._tutorUI = &tutor;
    ui._homeUI = &home;
    ui._startUI = start.start;
    ui._startBtn = start.play;
    ui._levelText = top.level;
    ui._coins = top.coins;
    ui._timeToNormal = play.timeToNormal;
    ui.TapToShoot = play.tap;

    UI::Settings& settings = BuildSettings(parts);
    auto& back = settings.gameObject().AddComponent<BackKey>();
    back.settings = &settings;
    back.screens = &ui;
    return parts;
}

void Interface::AddCoinPopups(const InterfaceParts& parts, engine::Camera& camera) {
    engine::BuildScope scope;
    auto& bonus = engine::GameObject::Create("Coin popups").AddComponent<UI::AddBonus>();
    bonus._camera = &camera;
    bonus._pref = parts.bonusTemplate;
}

}  // namespace content
