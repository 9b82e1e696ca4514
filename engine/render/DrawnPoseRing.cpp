/*
 * Records, per sample, the world pose of each followed mesh renderer and the visible particles of
 * each followed particle renderer, then answers what was drawn at a given time. Follow() hands out
 * track numbers that index the look lists and the per-frame data alike, so tracks are only
 * appended until Clear() drops them all. Sample() fills one slot of a circular buffer described by
 * m_first and m_count, keeping times in ascending order. PosesAt() and DotsAt() rely on that order
 * to find their sample by binary search; poses are blended between two samples, while particles
 * come from one.
 */
#include "engine/render/DrawnPoseRing.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

// The floor of 2 keeps the modulo in At() and Sample() off zero and leaves PosesAt() a pair of
// samples to blend.
DrawnPoseRing::DrawnPoseRing(std::size_t frames) : m_frames(std::max<std::size_t>(frames, 2)) {}

void DrawnPoseRing::Clear() {
    // Old frames keep their contents and capacity; with m_count at 0 nothing reads them, and
    // Sample() clears a slot before refilling it.
    m_first = 0;
    m_count = 0;
    m_meshes.clear();
    m_meshLooks.clear();
    m_meshIndex.clear();
    m_dotRenderers.clear();
    m_dotLooks.clear();
    m_dotIndex.clear();
}

int DrawnPoseRing::TrackOf(const MeshRenderer& renderer) const {
    // An address can come back for a new renderer once the old one is gone: the handle decides.
    auto it = m_meshIndex.find(&renderer);
    if (it == m_meshIndex.end() || m_meshes[std::size_t(it->second)].Get() != &renderer) return -1;
    return it->second;
}

bool DrawnPoseRing::Follows(const ParticleRenderer& renderer) const {
    auto it = m_dotIndex.find(&renderer);
    return it != m_dotIndex.end() && m_dotRenderers[std::size_t(it->second)].Get() == &renderer;
}

void DrawnPoseRing::Follow(MeshRenderer& renderer) {
    if (Follows(renderer)) return;
    // The track number is the list size before the append. If the address belonged to a renderer
    // that is gone, its map entry now points to the new track, while the old track stays in the
    // lists so that later numbers don't shift.
    m_meshIndex[&renderer] = int(m_meshes.size());
    m_meshes.emplace_back(&renderer);
    m_meshLooks.push_back(
        {renderer.GetMesh(), renderer.GetMaterial(), renderer.CastShadows(), renderer.ReceiveShadows()});
}

void DrawnPoseRing::Follow(ParticleRenderer& renderer) {
    if (Follows(renderer)) return;
    m_dotIndex[&renderer] = int(m_dotRenderers.size());
    m_dotRenderers.emplace_back(&renderer);
    m_dotLooks.push_back({renderer.GetBlend(), renderer.GetShape()});
}

void DrawnPoseRing::Sample(double time) {
    const bool held = m_count > 0;
    // Both values are read before a slot is chosen: once m_count or m_first changes, NewestTime()
    // would read the slot about to be filled.
    const double newest = NewestTime();
    Frame* frame = nullptr;
    // With 3 slots, m_first 1 and m_count 3, the newest sample is slot (1 + 3 - 1) % 3 = 0. A
    // later time takes slot 1, the oldest, and moves m_first to 2.
    if (m_count > 0 && time <= NewestTime()) {
        frame = &m_frames[(m_first + m_count - 1) % m_frames.size()];
    } else if (m_count < m_frames.size()) {
        frame = &m_frames[(m_first + m_count) % m_frames.size()];
        ++m_count;
    } else {
        frame = &m_frames[m_first];
        m_first = (m_first + 1) % m_frames.size();
    }
    // A replaced sample keeps its own time when the given one is earlier, so times never step back
    // below the sample before it.
    frame->time = held ? std::max(time, newest) : time;
    frame->poses.clear();
    for (const Ref<MeshRenderer>& ref : m_meshes) {
        Pose pose;
        if (const MeshRenderer* r = ref.Get()) {
            const Transform& t = r->transform();
            pose = {t.Position(), t.Rotation(), t.LossyScale(),
                    r->IsActiveAndEnabled() && !r->IsDestroyRequested()};
        }
        // A renderer that is gone still gets a default, hidden pose, which keeps the pose index
        // equal to the track number.
        frame->poses.push_back(pose);
    }
    frame->dots.clear();
    frame->dotEnds.clear();
    for (const Ref<ParticleRenderer>& ref : m_dotRenderers) {
        const ParticleRenderer* r = ref.Get();
        const ParticleSystem* system = r ? r->System() : nullptr;
        if (system && r->IsActiveAndEnabled() && !r->IsDestroyRequested()) {
            for (const Particle& p : system->Particles()) {
                // Written as a negated comparison so that a NaN size is skipped too.
                if (!(p.size > 0.0f) || p.color.a <= 0.0f) continue;
                frame->dots.push_back({system->WorldPosition(p), p.size, p.color});
            }
        }
        // Pushed for hidden or missing renderers as well. Tracks with 3, 0 and 2 dots give ends 3,
        // 3, 5, so the second run is empty and the third covers dots 3 and 4.
        frame->dotEnds.push_back(frame->dots.size());
    }
}

double DrawnPoseRing::OldestTime() const {
    return m_count ? At(0).time : 0.0;
}

double DrawnPoseRing::NewestTime() const {
    return m_count ? At(m_count - 1).time : 0.0;
}

std::size_t DrawnPoseRing::Bytes() const {
    std::size_t bytes = sizeof(*this) + m_frames.capacity() * sizeof(Frame);
    for (const Frame& f : m_frames) {
        bytes += f.poses.capacity() * sizeof(Pose) + f.dots.capacity() * sizeof(Dot) +
                 f.dotEnds.capacity() * sizeof(std::size_t);
    }
    bytes += m_meshes.capacity() * sizeof(Ref<MeshRenderer>) + m_meshLooks.capacity() * sizeof(MeshLook);
    bytes +=
        m_dotRenderers.capacity() * sizeof(Ref<ParticleRenderer>) + m_dotLooks.capacity() * sizeof(DotLook);
    return bytes;
}

std::size_t DrawnPoseRing::IndexAtOrBefore(double time) const {
    // Samples are in time order: the first one later than `time`, then one back.
    std::size_t lo = 0, hi = m_count;
    // For sample times 1, 2, 4 and `time` 3, the search ends with lo at 2 and the result is index
    // 1.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (At(mid).time <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? 0 : lo - 1;
}

DrawnPoseRing::Pose DrawnPoseRing::Blend(const Pose& a, const Pose& b, float t) {
    // No blending into or out of a hidden pose: the earlier sample stands unchanged until the next
    // one is reached.
    if (!a.shown || !b.shown) return a;
    return {Vector3::LerpUnclamped(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
            Vector3::LerpUnclamped(a.scale, b.scale, t), true};
}

void DrawnPoseRing::PosesAt(double time, std::vector<Pose>& out) const {
    out.assign(m_meshLooks.size(), Pose{});
    if (m_count == 0) return;
    const std::size_t i = IndexAtOrBefore(time);
    const Frame& a = At(i);
    const Frame& b = At(std::min(i + 1, m_count - 1));
    const double span = b.time - a.time;
    // Past the newest sample both frames are the same one, so the span is 0 and the division is
    // skipped. Between samples at 1.0 and 1.5, a time of 1.25 gives 0.5.
    const float t = span > 0.0 ? float(std::clamp((time - a.time) / span, 0.0, 1.0)) : 0.0f;
    for (std::size_t k = 0; k < out.size(); ++k) {
        // A renderer followed after a sample was taken has no pose in it: not drawn then.
        if (k >= a.poses.size()) continue;
        out[k] = k < b.poses.size() ? Blend(a.poses[k], b.poses[k], t) : a.poses[k];
    }
}

void DrawnPoseRing::DotsAt(double time, std::size_t track, std::vector<Dot>& out) const {
    out.clear();
    if (m_count == 0) return;
    const Frame& f = At(IndexAtOrBefore(time));
    // A track followed after this sample was taken has no run in it, and `out` stays empty.
    if (track >= f.dotEnds.size()) return;
    const std::size_t begin = track == 0 ? 0 : f.dotEnds[track - 1];
    out.assign(f.dots.begin() + std::ptrdiff_t(begin), f.dots.begin() + std::ptrdiff_t(f.dotEnds[track]));
}

}  // namespace engine
