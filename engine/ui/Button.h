#pragma once
// A tappable control: a press that goes down and comes up over it raises OnClick() once, if the
// button is interactable then. Listeners are engine callbacks: one added twice is called twice,
// and removing it once leaves one.

#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    /// Raised on the main thread after the pointer's up; add and remove listeners any time
    /// (changes made by a listener apply from the next click).
    UiEvent<>& OnClick() { return m_onClick; }

    void OnPointerClick(const PointerEventData& eventData) override;
    /// Clicks it from code (a key, a bot): raises OnClick() when interactable, enabled and active.
    void Press();

private:
    UiEvent<> m_onClick;
};

}  // namespace engine
