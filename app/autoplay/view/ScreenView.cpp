/*
 * Copies the game's current state out of its singletons (level manager, interface manager, local
 * ad network) into small values the caller keeps. Nothing is cached between calls, so a result
 * describes the moment it was taken and has to be taken again to see a change. A missing singleton
 * gives an empty optional, or nullptr for the joystick, rather than a struct of defaults.
 */
#include "app/autoplay/view/ScreenView.h"

#include "game/DynamicJoystick.h"
#include "game/Levels/GameStatusType.h"
#include "game/Levels/LevelManager.h"
#include "game/UI/UIManager.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"

namespace app::autoplay {

const char* GameScreenName(GameScreen screen) {
    switch (screen) {
        case GameScreen::Start:
            return "start";
        case GameScreen::Play:
            return "play";
        case GameScreen::Win:
            return "win";
        case GameScreen::Lose:
            return "lose";
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return "?";
}

std::optional<GameScreen> TakeGameScreen() {
    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    if (!manager) return std::nullopt;
    switch (manager->GameStatus()) {
        case Levels::GameStatusType::Start:
            return GameScreen::Start;
        case Levels::GameStatusType::Play:
            return GameScreen::Play;
        case Levels::GameStatusType::Win:
            return GameScreen::Win;
        case Levels::GameStatusType::Lose:
            return GameScreen::Lose;
    }
    // A status outside the four gives the same empty answer as a missing manager.
    return std::nullopt;
}

std::optional<ScreenView> ScreenView::Take() {
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    if (!ui) return std::nullopt;
    ScreenView v;
    v.startUI = ui->_startUI;
    v.winUI = ui->_winUI;
    v.loseUI = ui->_loseUI;
    v.loseContinue = ui->_loseContinue;
    v.loseRestart = ui->_loseRestart;
    v.tapToShoot = ui->TapToShoot;
    v.startBtn = ui->_startBtn;
    v.nextBtn = ui->_nextBtn;
    v.continueBtn = ui->_continueBtn;
    v.restartBtn = ui->_restartBtn;
    v.restartTwoBtn = ui->_restartTwoBtn;
    return v;
}

engine::GameObject* JoystickObject() {
    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    // A missing manager and a manager without a joystick both end in nullptr.
    DynamicJoystick* joystick = manager ? manager->Joystick() : nullptr;
    return joystick ? &joystick->gameObject() : nullptr;
}

std::optional<AdOverlay> AdOverlay::Take() {
    services::ads::LocalAdNetwork* network = services::ads::AdSdk::Local();
    if (!network) return std::nullopt;
    AdOverlay o;
    o.debuggerShown = network->IsMediationDebuggerShown();
    if (o.debuggerShown) {
        if (auto close = network->MediationDebuggerCloseButton()) o.debuggerClose = close->Center();
        // The debugger hides the ad from the result: adShowing stays false here even if an ad is
        // up as well.
        return o;
    }
    if (const auto ad = network->ShowingAd()) {
        o.adShowing = true;
        // An ad without a close button leaves adClose empty while adShowing is true.
        if (ad->closeButton) o.adClose = ad->closeButton->Center();
        o.rewarded = ad->format == services::ads::AdFormat::Rewarded;
        o.rewardGranted = ad->rewardGranted;
    }
    return o;
}

}  // namespace app::autoplay
