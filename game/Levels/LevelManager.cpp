#include "game/Levels/LevelManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBatch.h"
#include "game/Constants.h"
#include "game/Levels/AudioManager.h"
#include "game/Managers/AmplitudeManager.h"
#include "game/Players/Body.h"
#include "game/Players/CameraMove.h"
#include "game/Players/Player.h"
#include "game/SaturatingInt.h"
#include "game/StoredKeysCheck.h"
#include "game/UI/UIManager.h"

namespace Levels {

namespace {

constexpr float kFirstStageScale = 0.7f;
constexpr float kSecondStageDelay = 0.25f;
constexpr float kNormalScale = 1.0f;
constexpr float kNormalFixedStep = 0.02f;
/// Levels 1, 2 and 5 are the tutorial's, as set bits of the mask for levels 0 to 5.
constexpr unsigned kTutorialMask = 0x26;

bool IsEndState(GameStatusType s) {
    return s == GameStatusType::Win || s == GameStatusType::Lose;
}

void SetSpeedLines(bool value) {
    if (Players::CameraMove::Instance) Players::CameraMove::Instance->SetActiveSpeed(value);
}

}  // namespace

void LevelManager::Awake() {
    if (Instance)
        Destroy(&gameObject());
    else
        Instance = this;
    // Either way: the flag must exist before the first frame reads it.
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::IS_CONTINUE))
        engine::PlayerPrefs::SetInt(Constants::Prefs::IS_CONTINUE, Constants::Number::FALSE);
}

void LevelManager::Start() {
    ChangeGameStatus.Add(this, &LevelManager::ChangeGS);
    TimeScaleNormal();
    _level = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL);
    int step = 0;
    if (_level == 1)
        step = 1;
    else if (_level == 2)
        step = 2;
    else if (_level == 5)
        step = 3;
    if (step > 0) LogEvent(("tutorial_" + std::to_string(step) + "_started").c_str());
}

void LevelManager::Update() {
    if (!_isLateStart) LateStart();
}

void LevelManager::LateStart() {
    _isLateStart = true;
    if (engine::PlayerPrefs::GetInt(Constants::Prefs::IS_CONTINUE) == Constants::Number::TRUE) {
        SetGameStatus(GameStatusType::Play);
        engine::PlayerPrefs::SetInt(Constants::Prefs::IS_CONTINUE, Constants::Number::FALSE);
    }
}

void LevelManager::SetGameStatus(GameStatusType value) {
    if (IsEndState(_gameStatus)) {
        if (IsEndState(value)) return;
    } else if (value == _gameStatus) {
        return;
    }
    engine::Trace::Emit("status", {{"from", GameStatusName(_gameStatus)}, {"to", GameStatusName(value)}});
    {
        // What the handlers store for one change is one step for the player (a win: the next
        // level, the coins and the finished layout), so it reaches the disk as one commit.
        engine::PrefsBatch batch;
        if (!ChangeGameStatus.Empty()) ChangeGameStatus.Invoke(value);
    }
    _gameStatus = value;
}

void LevelManager::SetCoinPower(std::int32_t value) {
    if (UI::UIManager::Instance) UI::UIManager::Instance->AddMoney(Saturating::Sub(value, _coinPower));
    _coinPower = value;
}

DynamicJoystick* LevelManager::Joystick() const {
    return _joystick.Get();
}

void LevelManager::ResurrectPlayer() {
    if (UI::UIManager::Instance) UI::UIManager::Instance->ResurrectPlayer();
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) {
        engine::Log::Warning(
            "LevelManager: ResurrectPlayer without a player character; nothing to bring back");
        return;
    }
    Players::Body* body = player->Body();
    if (!body) {
        // Without a body there is no clip to wait for; the character still comes back.
        engine::Log::Warning("LevelManager: the player character has no body; it stands up at once");
        OnStandUp();
        return;
    }
    body->PlayAnimation(Constants::Anim::STAND_UP, engine::Bind(this, &LevelManager::OnStandUp), 1.0f);
}

void LevelManager::OnStandUp() {
    if (Players::Player::Instance) Players::Player::Instance->SetAlive(true);
    SetGameStatus(GameStatusType::Play);
}

void LevelManager::ReloadScene() {
    if (!engine::Engine::HasCurrent()) return;
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneName());
}

void LevelManager::ChangeGS(GameStatusType status) {
    switch (status) {
        case GameStatusType::Lose:
            PlayClip(_loseClip);
            if (!IsTutorialLevel(_level)) LogLevelEvent(Constants::Amplitude::EVENT_LEVEL_FAILED);
            break;
        case GameStatusType::Win:
            PlayClip(_winClip);
            if (_level == 5) LogEvent(Constants::Amplitude::EVENT_TUTORIAL_COMPLETED);
            if (!IsTutorialLevel(_level)) LogLevelEvent(Constants::Amplitude::EVENT_LEVEL_COMPLETED);
            // The store never holds a level past the highest one it accepts (that one is replayed).
            _level = std::min(Saturating::Add(_level, 1), StoredKeysCheck::kHighestLevel);
            engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, _level);
            break;
        case GameStatusType::Play:
            // GameStatus still reads the status being left: only a start from the start screen
            // (or a reload that skipped it) counts as a level start, not a resurrection.
            if (GameStatus() == GameStatusType::Start && !IsTutorialLevel(_level))
                LogLevelEvent(Constants::Amplitude::EVENT_LEVEL_STARTED);
            break;
        case GameStatusType::Start:
            break;
    }
}

void LevelManager::TimeScaleSlowly() {
    engine::Time::SetTimeScale(kFirstStageScale);
    StartCoroutine(WaitBeforeSlow());
}

engine::Routine LevelManager::WaitBeforeSlow() {
    co_await engine::WaitForSeconds(kSecondStageDelay);
    engine::Time::SetTimeScale(_slowlyTime);
    SetSpeedLines(true);
}

engine::Routine LevelManager::SlowDown(float time) {
    // Runs on the caller's component and ends with it; after its wait it touches only the
    // engine's clocks, never this manager.
    engine::Time::SetTimeScale(_slowlyTime);
    // Overlapping slow-downs shorten the step again, but no further than two of them do: a blast
    // that kills eight enemies and sets off five barrels would otherwise shrink it by 0.15^13
    // and run a hundred thousand physics steps a frame.
    const float shortest = kNormalFixedStep * _slowlyTime * _slowlyTime;
    engine::Time::SetFixedDeltaTime(
        std::max(shortest, engine::Time::FixedDeltaTime() * engine::Time::TimeScale()));
    co_await engine::WaitForSeconds(time);
    engine::Time::SetTimeScale(kNormalScale);
    engine::Time::SetFixedDeltaTime(kNormalFixedStep);
}

void LevelManager::TimeScaleNormal() {
    engine::Time::SetTimeScale(kNormalScale);
    engine::Time::SetFixedDeltaTime(kNormalFixedStep);
    SetSpeedLines(false);
}

engine::RoutineHandle LevelManager::Coroutine(float sec, engine::Action action) {
    return StartCoroutine(WaitToStart(sec, std::move(action)));
}

engine::Routine LevelManager::WaitToStart(float sec, engine::Action action) {
    co_await engine::WaitForSeconds(sec);
    if (action) action();
}

void LevelManager::LogEvent(const char* eventName) {
    if (Managers::AmplitudeManager::Inctance)
        Managers::AmplitudeManager::Inctance->LogEvent(eventName);
    else
        engine::Log::Debug("LevelManager: no analytics manager; '{}' not sent", eventName);
}

void LevelManager::LogLevelEvent(const char* eventName) {
    if (Managers::AmplitudeManager::Inctance)
        Managers::AmplitudeManager::Inctance->LogEvent(eventName, Constants::Amplitude::PARAMETER_LEVEL_ID,
                                                       _level);
    else
        engine::Log::Debug("LevelManager: no analytics manager; '{}' not sent", eventName);
}

void LevelManager::PlayClip(const engine::AudioClipPtr& clip) {
    if (AudioManager::Instance) AudioManager::Instance->PlayOneShotAudio(clip);
}

bool LevelManager::IsTutorialLevel(std::int32_t level) {
    return level >= 0 && level <= 5 && ((kTutorialMask >> level) & 1u) != 0;
}

}  // namespace Levels
