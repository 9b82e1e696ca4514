/*
 * Connects the level's status, the screen buttons and the ads. LevelManager's status event drives
 * ChangeGameStatus, which switches the screens and, on a win, stores the coins earned. The
 * continue button goes through a rewarded ad and the restart and next buttons through an
 * interstitial; both flows subscribe their handlers before asking for the ad and fall back at once
 * when it cannot be shown. _isKill limits the continue offer to one per scene, and
 * m_resurrectTarget remembers whose handler has to come off the reward event.
 */
#include "game/UI/UIManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Constants.h"
#include "game/DynamicJoystick.h"
#include "game/Levels/LevelManager.h"
#include "game/Managers/AmplitudeManager.h"
#include "game/Managers/ApplovinManager.h"
#include "game/Players/Bullet.h"
#include "game/Players/Player.h"
#include "game/SaturatingInt.h"
#include "game/UI/TimeToNormal.h"

namespace UI {

namespace {

using Levels::GameStatusType;
using Levels::LevelManager;
using Managers::ApplovinManager;

constexpr const char* kLevelLabel = "Level ";

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

void LogPlacement(const char* eventName) {
    if (!Managers::AmplitudeManager::Inctance) {
        engine::Log::Warning("UIManager: no analytics manager; event '{}' is not sent", eventName);
        return;
    }
    Managers::AmplitudeManager::Inctance->LogEvent(eventName, Constants::Amplitude::PARAMETER_PLACEMENT,
                                                   Constants::Amplitude::PARAMETER_RESURRECTION);
}

/// Removes `handler` from `event`, then adds it: subscribed exactly once however often a flow
/// begins.
template <typename T>
void Resubscribe(engine::Event<>& event, T* object, void (T::*method)()) {
    event.Remove(object, method);
    event.Add(object, method);
}

}  // namespace

// Unset scene references are skipped, so a scene that lacks a screen still runs the rest of the
// flow.
void UIManager::SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (object) object->SetActive(value);
}

void UIManager::Awake() {
    if (Instance) {
        // Removes the whole game object, not just this component as AddBonus does. Destroy does
        // not leave the method, so the level check below still runs.
        Destroy(&gameObject());
    } else {
        Instance = this;
    }
    // Start reads this key for the label, so a first run shows "Level 1".
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::LEVEL))
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, 1);
}

void UIManager::Start() {
    if (LevelManager::Instance) {
        // Status changes raised before this subscription do not reach the screens.
        LevelManager::Instance->ChangeGameStatus.Add(this, &UIManager::ChangeGameStatus);
    } else {
        engine::Log::Error(
            "UIManager: no LevelManager in the scene; the screens will not follow the game status");
    }

    if (_startBtn) _startBtn->OnClick().AddListener(this, &UIManager::OnStartClick);
    if (_restartBtn) _restartBtn->OnClick().AddListener(this, &UIManager::ReloadWithInterstitial);
    if (_restartTwoBtn) _restartTwoBtn->OnClick().AddListener(this, &UIManager::ReloadWithInterstitial);
    if (_nextBtn) _nextBtn->OnClick().AddListener(this, &UIManager::RestartClick);
    if (_continueBtn) _continueBtn->OnClick().AddListener(this, &UIManager::ContinueClick);

    SetLabel(_levelText, kLevelLabel + std::to_string(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL)));
    // _money is the number on display, loaded once here. AddMoney changes it without touching the
    // store; the store is written in the Win case.
    _money = engine::PlayerPrefs::GetInt(Constants::Prefs::COINS);
    SetLabel(_coins, std::to_string(_money));
}

void UIManager::OnDestroy() {
    RemoveAdHandlers();
}

void UIManager::RemoveAdHandlers() {
    // The advertising manager outlives this scene. Handlers bound to a destroyed component are
    // skipped by the event anyway; taking them off here keeps its lists short and exact.
    ApplovinManager* ads = ApplovinManager::Instance.Get();
    if (!ads) return;
    // Which handlers are still subscribed depends on how far each flow got, so the whole set is
    // taken off.
    ads->OnInterstitialDismissedEvent.Remove(this, &UIManager::ReloadLevel);
    ads->InterstitialFailedToDisplayEvent.Remove(this, &UIManager::ReloadLevel);
    ads->OnInterstitialFailedEvent.Remove(this, &UIManager::ReloadLevel);
    ads->OnRewardedAdStartedEvent.Remove(this, &UIManager::RewardStarted);
    ads->OnRewardedAdRevenuePaidEvent.Remove(this, &UIManager::RewardComplete);
    ads->OnRewardedAdFailedToDisplayEvent.Remove(this, &UIManager::ActiveReStatObject);
    // Uses the remembered manager, not LevelManager::Instance, so the handler comes off the same
    // object it was bound to.
    if (LevelManager* level = m_resurrectTarget.Get())
        ads->OnRewardedAdReceivedRewardEvent.Remove(level, &LevelManager::ResurrectPlayer);
    m_resurrectTarget.Reset();
}

// ---- called by the game

void UIManager::ResurrectPlayer() {
    // The reward handler is good for one continue; ContinueClick subscribes it again when the next
    // one begins.
    if (ApplovinManager* ads = ApplovinManager::Instance.Get()) {
        if (LevelManager::Instance)
            ads->OnRewardedAdReceivedRewardEvent.Remove(LevelManager::Instance.Get(),
                                                        &LevelManager::ResurrectPlayer);
    }
    m_resurrectTarget.Reset();
    // Only the lose screen is hidden here. _gameUI and _homeUI, hidden on Lose, come back when the
    // status changes to Play.
    SetActive(_loseUI, false);
}

void UIManager::AddMoney(std::int32_t count) {
    _money = Saturating::Add(_money, count);
    SetLabel(_coins, std::to_string(_money));
}

void UIManager::SetActiveTimeToNormalImage(bool value) {
    if (_timeToNormal) _timeToNormal->gameObject().SetActive(value);
}

void UIManager::SetTapToSHootUI(bool active) {
    SetActive(TapToShoot, active);
}

// ---- screens

void UIManager::OnStartClick() {
    if (LevelManager::Instance) LevelManager::Instance->SetGameStatus(GameStatusType::Play);
}

void UIManager::ChangeGameStatus(GameStatusType status) {
    switch (status) {
        case GameStatusType::Play:
            SetActive(_gameUI, true);
            SetActive(_homeUI, true);
            SetActive(_startUI, false);
            if (_startBtn) _startBtn->gameObject().SetActive(false);
            break;
        case GameStatusType::Win: {
            SetActive(_homeUI, false);
            SetActive(_winUI, true);
            SetActive(_gameUI, false);
            // With 120 coins stored and 30 earned, the win label reads "+30" and 150 is stored.
            // Each arrival of Win adds the gain to the store, so the status should come once per
            // level.
            const std::int32_t stored = engine::PlayerPrefs::GetInt(Constants::Prefs::COINS);
            const std::int32_t gained = LevelManager::Instance ? LevelManager::Instance->CoinPower() : 0;
            std::string coins = Constants::Text::ADD;  // appended: see BonusItem::InitItem
            coins += std::to_string(gained);
            SetLabel(_winCoins, coins);
            engine::PlayerPrefs::SetInt(Constants::Prefs::COINS, Saturating::Add(stored, gained));
            break;
        }
        case GameStatusType::Lose:
            SetActive(_homeUI, false);
            SetActive(_loseUI, true);
            SetActive(_gameUI, false);
            // The first loss in the scene offers the continue, a later one only the restart.
            ActiveReStatObject();
            break;
        case GameStatusType::Start:
            // Start needs no switch: the screens stay as they are.
            break;
    }
}

void UIManager::ActiveReStatObject() {
    // The first call in a scene shows the continue; each later call shows the restart. So a loss
    // followed by a failed ad goes from continue to restart, and so does a second loss after a
    // resurrection. Nothing sets the flag back, so a new offer needs a freshly loaded scene.
    if (!_isKill) {
        _isKill = true;
        SetActive(_loseContinue, true);
        SetActive(_loseRestart, false);
    } else {
        SetActive(_loseContinue, false);
        SetActive(_loseRestart, true);
    }
}

// ---- continue through a rewarded ad

void UIManager::ContinueClick() {
    ApplovinManager* ads = ApplovinManager::Instance.Get();
    if (!ads) {
        // No advertising manager is the same as no ad ready: only the restart is left.
        engine::Log::Warning("UIManager: no advertising manager; the continue is withdrawn");
        // The loss that showed this button has already set _isKill, so this call switches to the
        // restart.
        ActiveReStatObject();
        return;
    }
    if (LevelManager* level = LevelManager::Instance.Get()) {
        Resubscribe(ads->OnRewardedAdReceivedRewardEvent, level, &LevelManager::ResurrectPlayer);
        // Kept so that RemoveAdHandlers can undo this subscription when the scene is destroyed.
        m_resurrectTarget = level;
    } else {
        engine::Log::Error("UIManager: no LevelManager to resurrect the player character");
    }
    // Subscribed before ShowRewardedAd, so that an event raised during that call is not missed.
    Resubscribe(ads->OnRewardedAdStartedEvent, this, &UIManager::RewardStarted);
    Resubscribe(ads->OnRewardedAdRevenuePaidEvent, this, &UIManager::RewardComplete);
    Resubscribe(ads->OnRewardedAdFailedToDisplayEvent, this, &UIManager::ActiveReStatObject);
    // If the failure event has already run the same method, this second call gives the same
    // result, because _isKill stays set.
    if (!ads->ShowRewardedAd()) ActiveReStatObject();
}

void UIManager::RewardStarted() {
    // Unsubscribes itself first, so one continue logs the start once even if the event is raised
    // again.
    if (ApplovinManager::Instance)
        ApplovinManager::Instance->OnRewardedAdStartedEvent.Remove(this, &UIManager::RewardStarted);
    LogPlacement(Constants::Amplitude::EVENT_REWARDED_STARTED);
}

void UIManager::RewardComplete() {
    // Works once per continue, like RewardStarted. It only logs; the resurrection itself hangs on
    // the separate reward event.
    if (ApplovinManager::Instance)
        ApplovinManager::Instance->OnRewardedAdRevenuePaidEvent.Remove(this, &UIManager::RewardComplete);
    LogPlacement(Constants::Amplitude::EVENT_REWARDED_COMPLETE);
}

// ---- restart and next level through an interstitial

void UIManager::RestartClick() {
    // Next level takes the same path as a restart; the level number is not changed here.
    ReloadWithInterstitial();
}

void UIManager::ReloadWithInterstitial() {
    ApplovinManager* ads = ApplovinManager::Instance.Get();
    if (!ads) {
        engine::Log::Warning("UIManager: no advertising manager; reloading without an interstitial");
        ReloadLevel();
        return;
    }
    // Dismissed, failed to display and failed are the three ways the ad can end here. Each must
    // lead to the reload, or the player would be left on the finished level.
    Resubscribe(ads->OnInterstitialDismissedEvent, this, &UIManager::ReloadLevel);
    Resubscribe(ads->InterstitialFailedToDisplayEvent, this, &UIManager::ReloadLevel);
    Resubscribe(ads->OnInterstitialFailedEvent, this, &UIManager::ReloadLevel);
    // A false result means no ad is shown, so the reload happens now and ReloadLevel takes the
    // three handlers off again.
    if (!ads->ShowInterstitial()) ReloadLevel();
}

void UIManager::ReloadLevel() {
    // Taken off before the reload, so a second outcome event from the same ad does not reload the
    // level again.
    if (ApplovinManager* ads = ApplovinManager::Instance.Get()) {
        ads->OnInterstitialDismissedEvent.Remove(this, &UIManager::ReloadLevel);
        ads->InterstitialFailedToDisplayEvent.Remove(this, &UIManager::ReloadLevel);
        ads->OnInterstitialFailedEvent.Remove(this, &UIManager::ReloadLevel);
    }
    // Must be written before the reload to be there for the new scene. Settings::OnRestart leaves
    // this flag alone, which is why its level waits at the start screen.
    engine::PlayerPrefs::SetInt(Constants::Prefs::IS_CONTINUE, Constants::Number::TRUE);
    LevelManager::ReloadScene();
}

// ---- tutorial hint (level 1)

void UIManager::StartTutor() {
    SetActive(_tutorUI, true);
    if (Players::Player* player = Players::Player::Instance.Get()) {
        // The shot is raised before StopTutor is subscribed below, so only a later release of the
        // joystick can close the hint.
        if (!player->Shoot.Empty()) player->Shoot.Invoke();
    } else {
        engine::Log::Error("UIManager: StartTutor without a player character; no shot is fired");
    }
    LevelManager* level = LevelManager::Instance.Get();
    if (!level) return;
    if (DynamicJoystick* joystick = level->Joystick()) {
        joystick->OnUpHand.Add(this, &UIManager::StopTutor);
    } else {
        engine::Log::Warning("UIManager: no joystick; the tutorial hint stays up until the level ends");
    }
    // Closes the hint when the level ends without a fitting release, or when there is no joystick
    // to report one.
    level->ChangeGameStatus.Add(this, &UIManager::StopTutoInEnd);
}

void UIManager::StopTutor() {
    Players::Player* player = Players::Player::Instance.Get();
    // Without a player character there is no bullet to ask for, and the check below then leaves
    // the hint and its subscription in place for a later release.
    Players::Bullet* bullet = player ? player->Bullet() : nullptr;
    // A release before the bullet is out (a plain tap) leaves the hint up.
    if (!bullet || !bullet->gameObject().ActiveInHierarchy()) return;
    SetActive(_tutorUI, false);
    if (LevelManager::Instance) {
        // Once the hint is down, further releases have nothing to close, so the handler is
        // removed.
        if (DynamicJoystick* joystick = LevelManager::Instance->Joystick())
            joystick->OnUpHand.Remove(this, &UIManager::StopTutor);
    }
}

void UIManager::StopTutoInEnd(GameStatusType status) {
    // This handler receives every status change, and Start or Play must not close the hint in the
    // middle of the tutorial.
    if (status != GameStatusType::Win && status != GameStatusType::Lose) return;
    SetActive(_tutorUI, false);
    if (LevelManager::Instance) {
        if (DynamicJoystick* joystick = LevelManager::Instance->Joystick())
            joystick->OnUpHand.Remove(this, &UIManager::StopTutor);
    }
}

}  // namespace UI
