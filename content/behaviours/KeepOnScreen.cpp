/*
 * Each frame the chip goes back to its wanted offset, its corners are measured in screen pixels,
 * and it is shifted by however far it reaches past the margin.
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
    // Measuring from the plain offset, not from last frame's corrected place, keeps corrections
    // from adding up and lets the chip return once its anchor is clear of the edge.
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
    // A chip with no extent would divide by zero below. The negated comparisons also catch NaN,
    // which fails every ordering test.
    if (!(maxX - minX > 0.0f) || !(maxY - minY > 0.0f) || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    float dx = 0.0f, dy = 0.0f;
    // A left edge at -12 with a margin of 8 gives a shift of 20. If the chip is too wide for both
    // margins, this first test wins; the same holds for Y.
    if (minX < margin)
        dx = margin - minX;
    else if (maxX > w - margin)
        dx = w - margin - maxX;
    if (minY < margin)
        dy = margin - minY;
    else if (maxY > h - margin)
        dy = h - margin - maxY;
    if (dx == 0.0f && dy == 0.0f) return;
    // Screen pixels back to the chip's own units.
    const float perX = size.x / (maxX - minX), perY = size.y / (maxY - minY);
    // A chip 100 units wide that covers 200 pixels has perX 0.5, so a 20 pixel shift becomes 10
    // units.
    chip->SetAnchoredPosition(offset + engine::Vector2{dx * perX, dy * perY});
}

}  // namespace content
