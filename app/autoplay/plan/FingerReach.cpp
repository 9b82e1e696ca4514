/*
 * Works out the finger's rectangle from the current screen size: 800 by 600 gives (2, 2) to (798,
 * 598).
 */
#include "app/autoplay/plan/FingerReach.h"

#include "engine/core/Screen.h"

namespace app::autoplay {

engine::Vector2 FingerReach::MinCorner() {
    return {kEdgeMargin, kEdgeMargin};
}

engine::Vector2 FingerReach::MaxCorner() {
    return {float(engine::Screen::Width()) - kEdgeMargin, float(engine::Screen::Height()) - kEdgeMargin};
}

}  // namespace app::autoplay
