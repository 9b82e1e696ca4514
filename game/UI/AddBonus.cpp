/*
 * Credits the coins before trying the popup, so a missing camera or label costs none. Each popup
 * borrows a pooled label, which returns through its own completion event. Start must run first to
 * give the pool its template.
 */
#include "game/UI/AddBonus.h"

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "game/Levels/LevelManager.h"
#include "game/SaturatingInt.h"

namespace UI {

void AddBonus::Awake() {
    if (Instance && Instance.Get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void AddBonus::Start() {
    if (!_pref) engine::Log::Error("AddBonus '{}': no label template; coin popups are off", Name());
    _poolBonus.InitObj(_pref.Get());
}

void AddBonus::DrawBonus(engine::Vector3 position, int count) {
    if (Levels::LevelManager* manager = Levels::LevelManager::Instance.Get()) {
        // Near the int limit the sum sticks: 2147483640 plus 10 gives 2147483647.
        manager->SetCoinPower(Saturating::Add(manager->CoinPower(), count));
    } else {
        engine::Log::Error("AddBonus: no LevelManager; {} coins are not counted", count);
    }

    if (!_camera) {
        engine::Log::Warning("AddBonus '{}': no camera; the popup for {} coins is skipped", Name(), count);
        return;
    }
    BonusItem* item = _poolBonus.GetObj();
    if (!item) return;  // the pool has said why
    // Placed once: the label stays at this screen point when the camera moves on.
    item->transform().SetPosition(_camera->WorldToScreenPoint(position));
    // The rise starts from the current position, so placement comes first.
    item->InitItem(count);
    item->OnCompleteMove.Add(this, &AddBonus::RemoveItem);
}

void AddBonus::RemoveItem(BonusItem& item) {
    // DrawBonus subscribes on every use; a leftover subscription would queue a reused label twice.
    item.OnCompleteMove.Remove(this, &AddBonus::RemoveItem);
    _poolBonus.RemoveObj(&item);
}

}  // namespace UI
