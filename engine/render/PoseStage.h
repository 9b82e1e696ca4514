#pragma once
// Plays a DrawnPoseRing back: a stage of stand-in objects set `offset` away from the live world
// (farther than any camera there sees), with still copies of what stood around the recorded
// moment and one stand-in for each renderer and particle system the ring followed. A camera
// pointed at the stage shows the recording while the live scene goes on untouched; the stand-ins
// draw nothing from the random source and have no colliders.
//
//   stage.Open(ring, focus, 90.0f, {8000, 0, 0});
//   stage.Show(time);   // every frame, after the scene's own steps (LateUpdate)
//   stage.Close();

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/fx/Particle.h"
#include "engine/render/DrawnPoseRing.h"

namespace engine {

class GameObject;
class ParticleSystem;

class PoseStage {
public:
    PoseStage() = default;
    PoseStage(const PoseStage&) = delete;
    PoseStage& operator=(const PoseStage&) = delete;
    ~PoseStage() { Close(); }

    /// Builds the stage for `ring` (which must outlive it): still copies of every drawn mesh
    /// renderer within `radius` of `centre` that the ring does not follow, and the stand-ins,
    /// all under one root at `offset`. An open stage is closed first.
    void Open(const DrawnPoseRing& ring, Vector3 centre, float radius, Vector3 offset);
    /// Poses the stand-ins as the ring had them at game time `time`; nothing when closed.
    void Show(double time);
    /// Destroys the stage (at the end of the frame, as every destroy).
    void Close();
    bool IsOpen() const { return m_root.Get() != nullptr; }
    Vector3 Offset() const { return m_offset; }
    /// The poses the last Show gave the followed renderers (one per DrawnPoseRing::MeshLooks()).
    const std::vector<DrawnPoseRing::Pose>& ShownPoses() const { return m_poses; }
    /// Still copies made by the last Open.
    int StillCount() const { return m_stills; }

private:
    const DrawnPoseRing* m_ring = nullptr;
    Ref<GameObject> m_root;
    Vector3 m_offset;
    int m_stills = 0;
    std::vector<Ref<GameObject>> m_standIns;
    std::vector<Ref<ParticleSystem>> m_dotStandIns;
    std::vector<DrawnPoseRing::Pose> m_poses;
    std::vector<DrawnPoseRing::Dot> m_dots;
    std::vector<Particle> m_particles;
};

}  // namespace engine
