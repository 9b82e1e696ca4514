#pragma once
// Fits its RectTransform to the screen's safe area (Screen::SafeInsets): what sits below it stays
// clear of a notch, rounded corners and the home indicator, while full-screen backdrops beside it
// still cover the whole screen. Its parent must cover the whole canvas (the canvas root, or a
// rect stretched over it). Fitted when enabled and after every frame's updates, so a rotation or a
// change of insets is followed before the frame is drawn.

#include "engine/core/Component.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiRect.h"

namespace engine {

class SafeArea : public Component {
public:
    /// The safe area as anchor fractions of a `screenWidth` x `screenHeight` screen (y up):
    /// Min() is anchorMin, Max() anchorMax.
    static UiRect AnchorsFor(int screenWidth, int screenHeight, const Screen::Insets& insets);

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
    /// Sets the anchors to the safe area now (adds a RectTransform when there is none).
    void Fit();
};

}  // namespace engine
