#pragma once
// A ring buffer of what chosen mesh renderers and particle systems drew over the last moments of
// game time: each sample holds the world pose of every followed renderer (and whether it was
// drawn) and the drawn particles of every followed particle renderer, in world space. It only
// reads the scene; a player of the samples (PoseStage) draws them again elsewhere, so whatever
// is recorded stays untouched. Every slot keeps its room once used: a full ring samples without
// allocating.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleRenderer.h"

namespace engine {

class MeshRenderer;

class DrawnPoseRing {
public:
    struct Pose {
        Vector3 position;
        Quaternion rotation = Quaternion::Identity();
        Vector3 scale = Vector3::One();
        bool shown = false;  ///< enabled and active when sampled (a destroyed renderer reads false)
    };
    /// One drawn particle, in world space.
    struct Dot {
        Vector3 position;
        float size = 0;
        Color color;
    };
    /// What a followed mesh renderer looked like when it was first followed.
    struct MeshLook {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<Material> material;
        bool castShadows = true;
        bool receiveShadows = true;
    };
    /// How a followed particle renderer draws.
    struct DotLook {
        ParticleRenderer::Blend blend = ParticleRenderer::Blend::Alpha;
        ParticleRenderer::Shape shape = ParticleRenderer::Shape::SoftCircle;
    };

    /// Room for `frames` samples (at least 2).
    explicit DrawnPoseRing(std::size_t frames = 2);

    /// Forgets every followed item and every sample; the room stays.
    void Clear();
    /// Follows `renderer` from the next sample on (once: a second call does nothing).
    void Follow(MeshRenderer& renderer);
    void Follow(ParticleRenderer& renderer);
    bool Follows(const MeshRenderer& renderer) const { return TrackOf(renderer) >= 0; }
    bool Follows(const ParticleRenderer& renderer) const;
    /// Index of a followed renderer among MeshLooks(), or -1.
    int TrackOf(const MeshRenderer& renderer) const;

    /// Samples every followed item at game time `time`, which must not go back: an earlier or
    /// equal time replaces the newest sample. A full ring drops its oldest sample.
    void Sample(double time);

    std::size_t Capacity() const { return m_frames.size(); }
    std::size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    /// Game time of the oldest and newest samples held (0 when empty).
    double OldestTime() const;
    double NewestTime() const;
    /// Bytes the ring holds now, its slots' room included: what a measurement of its size reads.
    std::size_t Bytes() const;

    const std::vector<MeshLook>& MeshLooks() const { return m_meshLooks; }
    const std::vector<DotLook>& DotLooks() const { return m_dotLooks; }
    /// The poses of every followed renderer at `time`, blended between the two samples around it
    /// (clamped to the oldest and newest); a renderer is shown when the earlier sample showed it.
    /// `out` gets one pose per MeshLooks() entry.
    void PosesAt(double time, std::vector<Pose>& out) const;
    /// The particles followed renderer `track` drew in the last sample at or before `time`.
    void DotsAt(double time, std::size_t track, std::vector<Dot>& out) const;

private:
    struct Frame {
        double time = 0;
        std::vector<Pose> poses;
        std::vector<Dot> dots;
        std::vector<std::size_t> dotEnds;  // per dot track: end of its run in `dots`
    };
    const Frame& At(std::size_t i) const { return m_frames[(m_first + i) % m_frames.size()]; }
    /// Index (0 = oldest) of the last sample at or before `time`; 0 when all are later.
    std::size_t IndexAtOrBefore(double time) const;
    static Pose Blend(const Pose& a, const Pose& b, float t);

    std::vector<Frame> m_frames;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    std::vector<Ref<MeshRenderer>> m_meshes;
    std::vector<MeshLook> m_meshLooks;
    std::unordered_map<const MeshRenderer*, int> m_meshIndex;
    std::vector<Ref<ParticleRenderer>> m_dotRenderers;
    std::vector<DotLook> m_dotLooks;
    std::unordered_map<const ParticleRenderer*, int> m_dotIndex;
};

}  // namespace engine
