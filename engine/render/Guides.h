#pragma once
// Debug guide drawing (lines, wire spheres and cubes, rays) for seeing what the game thinks:
// aim lines, trigger volumes, routes. Draw calls add world-space lines to the current engine's
// buffer; CollectGuides() asks every active, enabled component to draw (OnDrawGizmos) and hands
// the whole frame's lines over, for the renderer to draw while guides are shown (F3) or for a
// headless test to read. Lines drawn in an earlier frame and never collected are dropped at the
// first draw of a new frame, so the buffer never grows while nobody collects.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GuideLine {
    Vector3 from;
    Vector3 to;
    Color color;
};

class Guides {
public:
    /// Most lines one frame keeps; more are dropped with one log line per frame.
    static constexpr std::size_t kMaxLines = 65536;
    /// Segments of each of a wire sphere's three circles.
    static constexpr int kCircleSegments = 24;

    static void DrawLine(Vector3 from, Vector3 to, Color color = Color::White());
    /// From `from` along `direction` (its length is the line's length).
    static void DrawRay(Vector3 from, Vector3 direction, Color color = Color::White());
    /// Three great circles, in the xy, xz and yz planes.
    static void DrawWireSphere(Vector3 center, float radius, Color color = Color::White());
    /// The twelve edges of an axis-aligned box.
    static void DrawWireCube(Vector3 center, Vector3 size, Color color = Color::White());

    /// Lines drawn so far this frame, not yet collected.
    static const std::vector<GuideLine>& Lines();
    /// Drops the pending lines.
    static void ClearLines();

    /// Whether the renderer shows guides (the F3 toggle); off at start.
    static bool Visible();
    static void SetVisible(bool visible);
    static void ToggleVisible() { SetVisible(!Visible()); }
};

/// Calls OnDrawGizmos on every active, enabled component (exceptions caught and logged), then
/// returns every line drawn this frame and empties the buffer.
std::vector<GuideLine> CollectGuides();

}  // namespace engine
