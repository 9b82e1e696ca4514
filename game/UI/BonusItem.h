#pragma once
// A coin label on the screen-space interface (its transform position is in screen pixels): it
// reads "+" and the coins, rises _addPosUp over _timeToAddPos seconds and then reports itself
// through OnCompleteMove so its owner can put it away.

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace UI {

class BonusItem : public engine::Component {
public:
    /// Raised with this item when its rise ends.
    engine::Event<BonusItem&> OnCompleteMove;

    // Scene values (set in the template)
    /// Shows "+" and the coin count.
    engine::Ref<engine::Text> _text;
    /// How far the label rises, in screen units.
    float _addPosUp = 0.0f;
    /// How long the rise lasts, in seconds of game time.
    float _timeToAddPos = 0.0f;

    /// Writes "+count" and starts the linear rise from the current position; a rise still
    /// running from an earlier use is dropped.
    void InitItem(int count);

private:
    void CompleteMove();

    engine::Tween m_rise;
};

}  // namespace UI
