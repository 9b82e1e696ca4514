/*
 * Writes the coin text, moves the label up with one tween and raises OnCompleteMove when that
 * tween completes.
 */
#include "game/UI/BonusItem.h"

#include "game/Constants.h"

#include <string>

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace UI {

void BonusItem::InitItem(int count) {
    // Appended rather than "+" + number: GCC 12 misreads the prepend as an overlapping copy.
    std::string label = Constants::Text::ADD;
    label += std::to_string(count);
    if (_text)
        _text->SetText(label);
    else
        engine::Log::Warning("BonusItem '{}': no text label; the popup shows no number", Name());

    // A pooled label can be reused, and an older rise would go on moving it and report its end too
    // early.
    m_rise.Kill();
    engine::Transform& self = transform();
    // For example, from y 300 with _addPosUp 50 the label ends at y 350.
    const engine::Vector3 to = self.Position() + engine::Vector3(0.0f, _addPosUp, 0.0f);
    m_rise = engine::Tween::Move(self, to, _timeToAddPos)
                 .SetEase(engine::Ease::Linear)
                 .OnComplete(engine::Bind(this, &BonusItem::CompleteMove));
}

void BonusItem::CompleteMove() {
    if (!OnCompleteMove.Empty()) OnCompleteMove.Invoke(*this);
}

}  // namespace UI
