/*
 * Turns Escape into one close action on the top open layer and reports how many layers are open.
 * Update and OpenLayers test the same three layers, so a layer added to one must be added to the
 * other.
 */
#include "content/behaviours/BackKey.h"

#include "engine/core/GameObject.h"
#include "engine/input/BackNavigation.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/UI/Settings.h"
#include "game/UI/UIManager.h"
#include "services/ads/AdSdk.h"
#include "services/ads/LocalAdNetwork.h"

namespace content {

bool BackKey::OfferShown() const {
    // The restart button is part of the test because Update presses it with no check of its own.
    const UI::UIManager* ui = screens.Get();
    if (!ui) return false;
    const engine::GameObject* lose = ui->_loseUI.Get();
    const engine::GameObject* offer = ui->_loseContinue.Get();
    return lose && offer && lose->ActiveInHierarchy() && offer->ActiveInHierarchy() && ui->_restartTwoBtn;
}

int BackKey::OpenLayers() const {
    // Layers add up: settings open over the continue offer, with no ad layers, gives 2.
    int layers = 0;
    if (const auto* ads = services::ads::AdSdk::Local()) layers += ads->BackLayers();
    if (settings && settings->IsOpen()) ++layers;
    if (OfferShown()) ++layers;
    return layers;
}

void BackKey::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // Each handled layer returns, so one key press never closes two.
    if (auto* ads = services::ads::AdSdk::Local(); ads && ads->Back()) return;
    if (settings && settings->IsOpen()) {
        if (settings->_settingsBtn) settings->_settingsBtn->Press();
        return;
    }
    if (OfferShown()) screens->_restartTwoBtn->Press();
}

void BackKey::LateUpdate() {
    engine::BackNavigation::SetOpenLayers(OpenLayers());
}

void BackKey::OnDestroy() {
    // The next scene's counts its own; until then nothing of this one is open.
    engine::BackNavigation::SetOpenLayers(0);
}

}  // namespace content
