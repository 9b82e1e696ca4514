/*
 * Collects coloured world-space line segments in a buffer owned by the current engine, for the
 * renderer or a test to take once per frame. The shapes are broken into segments that go through
 * one Add, which first drops what an earlier frame left and then holds the list to its limit.
 * CollectGuides lets the components add their lines on top of those already drawn this frame, then
 * takes the whole list and leaves the buffer empty.
 */
#include "engine/render/Guides.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// The buffer lives in the engine, so each engine (and each test) starts with none.
class GuideBuffer : public EngineModule {
public:
    std::vector<GuideLine> lines;
    std::int64_t frame = -1;
    bool visible = false;
    bool overflowLogged = false;

    void Begin() {
        const std::int64_t now = Time::FrameCount();
        // Later calls in the same frame return here, so lines from several callers add up; the
        // first call of a new frame starts over.
        if (now == frame) return;
        frame = now;
        lines.clear();
        overflowLogged = false;
    }
    void Add(Vector3 a, Vector3 b, Color c) {
        Begin();
        if (lines.size() >= Guides::kMaxLines) {
            if (!overflowLogged) {
                Log::Warning("Guides: more than {} lines this frame; the rest are not drawn",
                             Guides::kMaxLines);
                overflowLogged = true;
            }
            return;
        }
        lines.push_back(GuideLine{a, b, c});
    }
};

GuideBuffer& Buffer() {
    return Engine::Current().GetModule<GuideBuffer>();
}

}  // namespace

void Guides::DrawLine(Vector3 from, Vector3 to, Color color) {
    Buffer().Add(from, to, color);
}

void Guides::DrawRay(Vector3 from, Vector3 direction, Color color) {
    Buffer().Add(from, from + direction, color);
}

void Guides::DrawWireSphere(Vector3 center, float radius, Color color) {
    GuideBuffer& buffer = Buffer();
    const float step = 2.0f * Mathf::kPi / float(kCircleSegments);
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a0 = step * float(i), a1 = step * float(i + 1);
        const float c0 = std::cos(a0) * radius, s0 = std::sin(a0) * radius;
        const float c1 = std::cos(a1) * radius, s1 = std::sin(a1) * radius;
        buffer.Add(center + Vector3(c0, s0, 0), center + Vector3(c1, s1, 0), color);
        buffer.Add(center + Vector3(c0, 0, s0), center + Vector3(c1, 0, s1), color);
        buffer.Add(center + Vector3(0, c0, s0), center + Vector3(0, c1, s1), color);
    }
}

void Guides::DrawWireCube(Vector3 center, Vector3 size, Color color) {
    GuideBuffer& buffer = Buffer();
    const Vector3 h = size * 0.5f;
    auto corner = [&](int i) {
        return center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    };
    // Corners differ in one bit along an edge: 12 edges, one for each pair one bit apart.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Only the end whose bit is clear adds the edge, so none is drawn twice: corner 0
            // joins 1, 2 and 4, and corner 7 starts none.
            if (!(i & bit)) buffer.Add(corner(i), corner(i | bit), color);
        }
    }
}

const std::vector<GuideLine>& Guides::Lines() {
    GuideBuffer& buffer = Buffer();
    buffer.Begin();
    return buffer.lines;
}

void Guides::ClearLines() {
    Buffer().lines.clear();
}

bool Guides::Visible() {
    return Buffer().visible;
}

void Guides::SetVisible(bool visible) {
    Buffer().visible = visible;
}

std::vector<GuideLine> CollectGuides() {
    GuideBuffer& buffer = Buffer();
    // Needed even though Add calls it too: if no component draws, an earlier frame's lines would
    // otherwise be returned.
    buffer.Begin();
    for (Component* c : Engine::Current().FindObjectsOfType<Component>()) {
        Engine::SafeCall(*c, "OnDrawGizmos", [c] { c->OnDrawGizmos(); });
    }
    std::vector<GuideLine> out;
    // Swapping hands the storage over without copying the lines.
    out.swap(buffer.lines);
    return out;
}

}  // namespace engine
