#pragma once
// A rectangle in window pixels with y down from the top, the way the scripted input and
// screenshots address the screen, so automation can tap what it finds here.

#include "engine/core/Math.h"

namespace services::ads {

struct ScreenRect {
    float x = 0;  ///< left edge
    float y = 0;  ///< top edge
    float width = 0;
    float height = 0;

    engine::Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(float px, float py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

}  // namespace services::ads
