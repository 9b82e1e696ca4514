/*
 * Each late update puts the chip at its plain offset, measures its bounds on the screen and, if
 * they cross the safe area less the margin, adds the shift that brings them back.
 */
#include "content/behaviours/KeepOnScreen.h"

#include <algorithm>

#include "engine/core/Screen.h"

namespace content {

void KeepOnScreen::OnEnable() {
    if (chip) chip->SetAnchoredPosition(offset);
}

void KeepOnScreen::LateUpdate() {
    if (!chip) return;
    // Measured from the plain offset, so last frame's shift neither adds up nor lingers once there
    // is room.
    chip->SetAnchoredPosition(offset);
    const auto corners = chip->ScreenCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Vector2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const engine::Vector2 size = chip->SizeDelta();
    if (!(maxX - minX > 0.0f) || !(maxY - minY > 0.0f) || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
    // Inside the safe area: a popup is never read under a notch or the home indicator.
    const engine::Screen::Insets safe = engine::Screen::SafeInsets();
    const float left = safe.left + margin, bottom = safe.bottom + margin;
    const float right = static_cast<float>(engine::Screen::Width()) - safe.right - margin;
    const float top = static_cast<float>(engine::Screen::Height()) - safe.top - margin;
    float dx = 0.0f, dy = 0.0f;
    // The left edge wins when both are crossed, as the bottom does below.
    if (minX < left)
        dx = left - minX;
    else if (maxX > right)
        dx = right - maxX;
    if (minY < bottom)
        dy = bottom - minY;
    else if (maxY > top)
        dy = top - maxY;
    if (dx == 0.0f && dy == 0.0f) return;
    // Screen pixels back to the chip's own units.
    const float perX = size.x / (maxX - minX), perY = size.y / (maxY - minY);
    // A chip 200 units wide covering 100 pixels gives 2 units a pixel, so 10 pixels past the left
    // limit moves it 20 units.
    chip->SetAnchoredPosition(offset + engine::Vector2{dx * perX, dy * perY});
}

}  // namespace content
