#include "game/OpenDebugMenu.h"

#include "game/Managers/ApplovinManager.h"

void OpenDebugMenu::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
    // A second press before a release replaces the handle; the earlier wait is left running.
    TapCorutine = StartCoroutine(WaitAndOpen());
}

void OpenDebugMenu::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
    TapCorutine.Stop();
}

engine::Routine OpenDebugMenu::WaitAndOpen() {
    co_await engine::WaitForSeconds(kHoldSeconds);
    Managers::ApplovinManager::ShowMediationDebugger();
}
