#pragma once
// What the bot sees of the screens: the level's status, the buttons and panels of the interface
// (as the engine's objects, to find where they are drawn), the joystick area, and the house ads
// over the game. Reading only.

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace app::autoplay {

/// The level's status, as the game's level manager holds it.
enum class GameScreen { Start, Play, Win, Lose };

const char* GameScreenName(GameScreen screen);
/// The level's status now; nothing without a level manager.
std::optional<GameScreen> TakeGameScreen();

/// The interface's screens and buttons (unset ones stay empty).
struct ScreenView {
    engine::Ref<engine::GameObject> startUI;
    engine::Ref<engine::GameObject> winUI;
    engine::Ref<engine::GameObject> loseUI;
    engine::Ref<engine::GameObject> loseContinue;
    engine::Ref<engine::GameObject> loseRestart;
    engine::Ref<engine::GameObject> tapToShoot;
    engine::Ref<engine::Button> startBtn;
    engine::Ref<engine::Button> nextBtn;
    engine::Ref<engine::Button> continueBtn;
    engine::Ref<engine::Button> restartBtn;
    engine::Ref<engine::Button> restartTwoBtn;

    /// The interface now; nothing without an interface manager.
    static std::optional<ScreenView> Take();
};

/// The on-screen joystick's object, where a touch starts the shot; nullptr without one.
engine::GameObject* JoystickObject();

/// A house ad or the mediation debugger over the game, and where to close it (window pixels).
struct AdOverlay {
    bool debuggerShown = false;
    std::optional<engine::Vector2> debuggerClose;
    bool adShowing = false;
    std::optional<engine::Vector2> adClose;
    bool rewarded = false;
    bool rewardGranted = false;

    /// The overlay now; nothing without the local ad network.
    static std::optional<AdOverlay> Take();
};

}  // namespace app::autoplay
