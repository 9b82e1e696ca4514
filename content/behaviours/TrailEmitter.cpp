/*
 * Walks its own object along the frame's path, emitting one puff per system at each step, then
 * puts it back.
 */
#include "content/behaviours/TrailEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"

namespace content {

void TrailEmitter::OnEnable() {
    m_last = transform().Position();
}

void TrailEmitter::LateUpdate() {
    const engine::Vector3 now = transform().Position();
    const engine::Vector3 from = m_last;
    // Updated even while the slug is hidden, so a later trail does not bridge the hidden stretch.
    m_last = now;
    if (slug && !slug->Enabled()) return;
    const engine::Vector3 way = now - from;
    const float length = way.Magnitude();
    if (!(length > 0.0f) || !(spacing > 0.0f)) return;
    // A third of a unit at spacing 0.04 gives ceil(8.3) = 9 steps; rounding up keeps gaps within
    // the spacing until the cap applies.
    const int steps = std::min(maxPerFrame, static_cast<int>(std::ceil(length / spacing)));
    // With the defaults, this drops moves beyond 60 * 4 * 0.04 = 9.6 units.
    if (length / spacing > static_cast<float>(maxPerFrame) * 4.0f) return;  // moved, not flown
    const engine::Vector3 local = transform().LocalPosition();
    for (int i = 1; i <= steps; ++i) {
        transform().SetPosition(from + way * (static_cast<float>(i) / static_cast<float>(steps)));
        for (const auto& s : systems)
            if (s) s->Emit(1);
    }
    transform().SetLocalPosition(local);
}

}  // namespace content
