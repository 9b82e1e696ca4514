/*
 * Keeps the drawable area's size, point scale and safe insets in file-level variables, with an
 * optional override beside the scale and the insets. Platform values and overrides pass the same
 * checks before they are stored, and the getters prefer an override once one is set. Insets are
 * stored as given and fitted to the size on each read, so SetSize has nothing to recompute.
 */
#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace engine {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_pointScale = 1.0f;
Screen::Insets g_insets;
std::optional<float> g_pointScaleOverride;
std::optional<Screen::Insets> g_insetsOverride;

std::optional<float> CheckedScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) return scale;
    Log::Warning("screen: a point scale of {} is not a positive number; it stays as it was", scale);
    return std::nullopt;
}

float CheckedInset(float value, const char* edge) {
    if (std::isfinite(value) && value >= 0.0f) return value;
    Log::Warning("screen: a safe-area inset of {} at the {} is not a distance; taken as 0", value, edge);
    return 0.0f;
}

Screen::Insets Checked(const Screen::Insets& in) {
    return {CheckedInset(in.left, "left"), CheckedInset(in.top, "top"), CheckedInset(in.right, "right"),
            CheckedInset(in.bottom, "bottom")};
}

/// Cuts a pair of opposite insets so that at least one pixel lies between them.
void Fit(float& a, float& b, float size) {
    // With size 100 and insets 80 and 40, room is 99 and the share 0.825, so they become 66 and 33
    // and keep their proportion.
    const float room = std::max(0.0f, size - 1.0f);
    if (a + b <= room) return;
    const float share = a + b > 0.0f ? room / (a + b) : 0.0f;
    a *= share;
    b *= share;
}

}  // namespace

int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    // A minimised window may report 0; holding at least 1 keeps the size usable as a divisor.
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
}

float Screen::PointScale() {
    return g_pointScaleOverride.value_or(g_pointScale);
}

void Screen::SetPointScale(float pixelsPerPoint) {
    if (auto scale = CheckedScale(pixelsPerPoint)) g_pointScale = *scale;
}

Screen::Insets Screen::SafeInsets() {
    Insets insets = g_insetsOverride.value_or(g_insets);
    Fit(insets.left, insets.right, float(g_width));
    Fit(insets.bottom, insets.top, float(g_height));
    return insets;
}

void Screen::SetSafeInsets(const Insets& insets) {
    g_insets = Checked(insets);
}

void Screen::OverridePointScale(float pixelsPerPoint) {
    if (auto scale = CheckedScale(pixelsPerPoint)) g_pointScaleOverride = *scale;
}

void Screen::OverrideSafeInsets(const Insets& insets) {
    g_insetsOverride = Checked(insets);
}

// The size is not a metric here and stays as SetSize left it.
void Screen::ResetMetrics() {
    g_pointScale = 1.0f;
    g_insets = {};
    g_pointScaleOverride.reset();
    g_insetsOverride.reset();
}

}  // namespace engine
