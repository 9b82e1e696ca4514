#pragma once
// Coins for a kill: they are added to the level's coins at once, and a "+coins" label taken from
// a pool rises at the screen point of the hit, then goes back to the pool. One per level scene.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/PoolObj.h"
#include "game/UI/BonusItem.h"

namespace engine {
class Camera;
}

namespace UI {

class AddBonus : public engine::Component {
public:
    /// The scene's instance; empty before its Awake and once its scene is gone.
    static inline engine::Ref<AddBonus> Instance;

    // Scene values
    /// The camera whose screen the labels are placed on.
    engine::Ref<engine::Camera> _camera;
    /// The label template (hidden by the pool, never shown itself).
    engine::Ref<BonusItem> _pref;

    /// Instance rule: a second one destroys itself.
    void Awake() override;
    /// Hands the template to the pool.
    void Start() override;

    /// Adds `count` to LevelManager::CoinPower now and shows "+count" at the screen point of the
    /// world `position` (it stays there when the camera moves). Without a level manager the coins
    /// cannot be counted (logged); without a camera or a label the popup is skipped (logged).
    void DrawBonus(engine::Vector3 position, int count);

    /// The label pool, for tests and tools.
    const PoolObj<BonusItem>& PoolBonus() const { return _poolBonus; }

private:
    /// Takes the finished label back: unsubscribes itself and returns it to the pool.
    void RemoveItem(BonusItem& item);

    PoolObj<BonusItem> _poolBonus;
};

}  // namespace UI
