#pragma once
// The screen controller of a level scene: switches the start, in-play, win and lose screens on
// status changes, shows the level number and the coins, and turns the screens' buttons into the
// level flow (start; continue through a rewarded ad; restart or next level through an
// interstitial and a reload). It also holds the tutorial hint of level 1, the slow-motion
// indicator and the tap-to-shoot hint.
//
// One per level scene, rebuilt with every load. The advertising manager outlives the scene, so
// the flows subscribe to its events only when they begin, every subscription is made by removing
// the same handler first (never twice), and whatever is still subscribed when this controller is
// destroyed is taken off in OnDestroy.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Levels/GameStatusType.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Levels {
class LevelManager;
}

namespace UI {

class TimeToNormal;

class UIManager : public engine::Component {
public:
    /// The scene's controller; empty before its Awake and once its scene is gone.
    static inline engine::Ref<UIManager> Instance;

    // Scene values
    /// In-play interface: shown on Play, hidden on Win and Lose.
    engine::Ref<engine::GameObject> _gameUI;
    /// The tutorial hint panel (level 1); expected hidden when the scene loads.
    engine::Ref<engine::GameObject> _tutorUI;
    engine::Ref<engine::GameObject> _winUI;
    engine::Ref<engine::GameObject> _loseUI;
    /// Shown on Play, hidden on Win and Lose.
    engine::Ref<engine::GameObject> _homeUI;
    /// The start screen; hidden on Play.
    engine::Ref<engine::GameObject> _startUI;
    /// The part of the lose screen that offers the continue.
    engine::Ref<engine::GameObject> _loseContinue;
    /// The part of the lose screen that offers only a restart.
    engine::Ref<engine::GameObject> _loseRestart;
    engine::Ref<engine::Button> _startBtn;
    engine::Ref<engine::Button> _restartBtn;
    /// Next level (win screen), through an interstitial.
    engine::Ref<engine::Button> _nextBtn;
    /// Continue through a rewarded ad.
    engine::Ref<engine::Button> _continueBtn;
    /// A second restart button, same action as _restartBtn.
    engine::Ref<engine::Button> _restartTwoBtn;
    /// "Level " and the level number, set once at start.
    engine::Ref<engine::Text> _levelText;
    /// The coin count.
    engine::Ref<engine::Text> _coins;
    /// "+" and the coins earned in the level, on the win screen.
    engine::Ref<engine::Text> _winCoins;
    /// The slow-motion indicator (hides itself).
    engine::Ref<TimeToNormal> _timeToNormal;
    /// The tap-to-shoot hint.
    engine::Ref<engine::GameObject> TapToShoot;

    /// Instance rule; stores "Level" = 1 when the store has none (in both cases).
    void Awake() override;
    /// Subscribes to status changes, wires the buttons, shows the level number and the stored
    /// coins.
    void Start() override;
    /// Takes this controller's handlers (and the bound LevelManager::ResurrectPlayer) off the
    /// advertising manager, which outlives the scene.
    void OnDestroy() override;

    /// Called by LevelManager::ResurrectPlayer: unsubscribes it from the reward event and hides
    /// the lose screen.
    void ResurrectPlayer();
    /// Adds `count` (may be negative or 0) to the coins on display.
    void AddMoney(std::int32_t count);
    /// true shows the slow-motion indicator's object (it hides itself); false hides it.
    void SetActiveTimeToNormalImage(bool value);
    /// Shows or hides the tap-to-shoot hint.
    void SetTapToSHootUI(bool active);
    /// Level 1's shot: shows the hint panel, raises Player::Shoot, and hides the panel again on a
    /// release with the bullet in flight or at the end of the level.
    void StartTutor();

    /// The continue offer has been made in this scene.
    bool IsKill() const { return _isKill; }
    /// The coins on display.
    std::int32_t Money() const { return _money; }

private:
    void ChangeGameStatus(Levels::GameStatusType status);
    void OnStartClick();
    void ContinueClick();
    void RestartClick();
    void ReloadWithInterstitial();
    void ReloadLevel();
    void RewardStarted();
    void RewardComplete();
    void ActiveReStatObject();
    void StopTutor();
    void StopTutoInEnd(Levels::GameStatusType status);
    void RemoveAdHandlers();
    static void SetActive(const engine::Ref<engine::GameObject>& object, bool value);

    bool _isKill = false;
    std::int32_t _money = 0;
    /// The LevelManager whose ResurrectPlayer was subscribed to the reward event (to take it off).
    engine::Ref<Levels::LevelManager> m_resurrectTarget;
};

}  // namespace UI
