#pragma once
// The state of the level being played: the game status machine, the level number and the coins of
// this attempt. Every status change goes through SetGameStatus, which refuses a repeat and a
// second end state and raises ChangeGameStatus before storing, so handlers still read the status
// being left. It also hosts the game's slow motion and delayed actions: routines started here
// live as long as the level scene, even when the object that asked has been switched off.

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Levels/GameStatusType.h"

class DynamicJoystick;

namespace Levels {

class LevelManager : public engine::Component {
public:
    /// The level scene's manager; empty before its Awake and once its scene is gone.
    static inline engine::Ref<LevelManager> Instance;

    /// Raised inside SetGameStatus with the new status, before it is stored.
    engine::Event<GameStatusType> ChangeGameStatus;

    // Scene values
    /// Played once when the status becomes Win.
    engine::AudioClipPtr _winClip;
    /// Played once when the status becomes Lose.
    engine::AudioClipPtr _loseClip;
    /// The scene's on-screen joystick, handed out as Joystick().
    engine::Ref<DynamicJoystick> _joystick;
    /// The slow-motion time scale; keep it below 0.3 so a finger lift during the flight counts.
    float _slowlyTime = 0.0f;

    /// Instance rule; creates "IsContinue" = 0 when the store has no such key.
    void Awake() override;
    /// Subscribes ChangeGS, restores normal time, reads "Level", reports a tutorial start on
    /// levels 1, 2 and 5.
    void Start() override;
    /// Runs LateStart once (the first frame: a stored "IsContinue" = 1 goes straight to Play).
    void Update() override;

    GameStatusType GameStatus() const { return _gameStatus; }
    /// From Win or Lose only Start and Play are accepted; otherwise a repeat is refused. An
    /// accepted change raises ChangeGameStatus, then stores the value.
    void SetGameStatus(GameStatusType value);
    /// The level being played (the stored "Level" once the component has started).
    std::int32_t Level() const { return _level; }
    std::int32_t CoinPower() const { return _coinPower; }
    /// Adds the difference to the on-screen coin counter (UIManager::AddMoney), then stores.
    void SetCoinPower(std::int32_t value);
    /// The on-screen joystick set in the scene; nullptr when none or destroyed.
    DynamicJoystick* Joystick() const;

    /// The rewarded continue: hides the lose screen, plays "StandUp" on the player character,
    /// and when the clip is over makes it alive and sets Play.
    void ResurrectPlayer();
    /// Loads the active scene again at the end of this frame.
    static void ReloadScene();

    /// Time scale 0.7 now, then _slowlyTime and the camera's speed lines after 0.25 s of game
    /// time. The fixed step is left as it is.
    void TimeScaleSlowly();
    /// A routine for the caller to start on its own component: time scale _slowlyTime and the
    /// fixed step multiplied by it (never below 0.02 * _slowlyTime^2, what two overlapping ones
    /// give), then after `time` game seconds time scale 1 and step 0.02.
    engine::Routine SlowDown(float time);
    /// Time scale 1, fixed step 0.02, the camera's speed lines off.
    void TimeScaleNormal();
    /// Runs `action` (may be empty) after `sec` game seconds as a routine of this manager; never
    /// inside this call. The handle stops it.
    engine::RoutineHandle Coroutine(float sec, engine::Action action);
    /// Clones the object of `obj` under the same parent with the same local position and
    /// rotation and returns the clone's component of type T (nullptr when `obj` is nullptr or
    /// the clone lacks one). `obj`'s object must have been built from a template.
    template <typename T>
    T* MyInstantiate(T* obj);

private:
    void LateStart();
    void ChangeGS(GameStatusType status);
    void OnStandUp();
    engine::Routine WaitBeforeSlow();
    engine::Routine WaitToStart(float sec, engine::Action action);
    void LogEvent(const char* eventName);
    void LogLevelEvent(const char* eventName);
    void PlayClip(const engine::AudioClipPtr& clip);
    static bool IsTutorialLevel(std::int32_t level);

    GameStatusType _gameStatus = GameStatusType::Start;
    bool _isLateStart = false;
    std::int32_t _level = 0;
    std::int32_t _coinPower = 0;
};

template <typename T>
T* LevelManager::MyInstantiate(T* obj) {
    if (!obj) return nullptr;
    engine::Transform& source = obj->transform();
    engine::GameObject& clone = engine::Object::Instantiate(obj->gameObject(), source.Parent());
    clone.transform().SetLocalPosition(source.LocalPosition());
    clone.transform().SetLocalRotation(source.LocalRotation());
    return clone.GetComponent<T>();
}

}  // namespace Levels
