#include "engine/render/PoseStage.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

// Recorded particles stay exactly as given between two Show calls.
constexpr float kShownLifetime = 1e9f;

// Writes local values. The root is given only a position, so a world pose comes out shifted by the
// stage offset: x = 5 under a root at 8000 is shown at 8005.
void Place(Transform& t, const DrawnPoseRing::Pose& pose) {
    t.SetLocalPosition(pose.position);
    t.SetLocalRotation(pose.rotation);
    t.SetLocalScale(pose.scale);
}

MeshRenderer& AddRenderer(GameObject& object, const DrawnPoseRing::MeshLook& look) {
    auto& r = object.AddComponent<MeshRenderer>(look.mesh, look.material);
    r.SetCastShadows(look.castShadows);
    r.SetReceiveShadows(look.receiveShadows);
    return r;
}

}  // namespace

void PoseStage::Open(const DrawnPoseRing& ring, Vector3 centre, float radius, Vector3 offset) {
    Close();
    m_ring = &ring;
    m_offset = offset;
    GameObject& root = GameObject::Create("Replay stage");
    root.transform().SetPosition(offset);
    m_root = &root;

    // What stood still around the moment: copied once. The list is read before anything is
    // added, since each new renderer registers itself in it.
    struct Still {
        DrawnPoseRing::MeshLook look;
        DrawnPoseRing::Pose pose;
    };
    std::vector<Still> stills;
    for (const MeshRenderer* r : RenderWorld::Get().MeshRenderers()) {
        if (!r->GetMesh() || !r->GetMaterial() || ring.Follows(*r)) continue;
        const Transform& t = r->transform();
        const Vector3 scale = t.LossyScale();
        // The largest axis scale bounds the mesh in every direction: a bounds radius of 1 at scale
        // (1, 3, 2) reaches 3, so with a radius of 90 it is kept up to 93 away.
        const float reach = r->GetMesh()->BoundsRadius() * std::max({scale.x, scale.y, scale.z});
        if (Vector3::Distance(t.Position(), centre) > radius + reach) continue;
        stills.push_back({{r->GetMesh(), r->GetMaterial(), r->CastShadows(), r->ReceiveShadows()},
                          {t.Position(), t.Rotation(), scale, true}});
    }
    for (const Still& s : stills) {
        GameObject& copy = GameObject::Create("Still", &root.transform());
        Place(copy.transform(), s.pose);
        AddRenderer(copy, s.look);
    }
    m_stills = int(stills.size());

    m_standIns.clear();
    for (const DrawnPoseRing::MeshLook& look : ring.MeshLooks()) {
        GameObject& standIn = GameObject::Create("Stand-in", &root.transform());
        // A look without mesh or material still gets an empty object, so later indices stay in
        // step with the ring.
        if (look.mesh && look.material) AddRenderer(standIn, look);
        standIn.SetActive(false);
        m_standIns.emplace_back(&standIn);
    }
    m_dotStandIns.clear();
    for (const DrawnPoseRing::DotLook& look : ring.DotLooks()) {
        GameObject& standIn = GameObject::Create("Effect stand-in", &root.transform());
        ParticleSettings settings;
        // Not started on creation and given no steady rate, since Show supplies the particles.
        settings.playOnAwake = false;
        settings.space = ParticleSettings::Space::World;
        settings.rateOverTime = 0.0f;
        auto& system = standIn.AddComponent<ParticleSystem>(settings);
        standIn.AddComponent<ParticleRenderer>(look.blend, look.shape);
        m_dotStandIns.emplace_back(&system);
    }
}

void PoseStage::Show(double time) {
    if (!IsOpen() || !m_ring) return;
    m_ring->PosesAt(time, m_poses);
    for (std::size_t i = 0; i < m_standIns.size() && i < m_poses.size(); ++i) {
        GameObject* standIn = m_standIns[i].Get();
        if (!standIn) continue;
        const DrawnPoseRing::Pose& pose = m_poses[i];
        if (pose.shown) Place(standIn->transform(), pose);
        if (standIn->ActiveSelf() != pose.shown) standIn->SetActive(pose.shown);
    }
    for (std::size_t i = 0; i < m_dotStandIns.size(); ++i) {
        ParticleSystem* system = m_dotStandIns[i].Get();
        if (!system) continue;
        m_ring->DotsAt(time, i, m_dots);
        m_particles.clear();
        for (const DrawnPoseRing::Dot& d : m_dots) {
            Particle p;
            p.position = d.position + m_offset;
            p.size = d.size;
            p.startSize = d.size;
            p.color = d.color;
            p.lifetime = kShownLifetime;
            m_particles.push_back(p);
        }
        system->ShowParticles(m_particles);
    }
}

void PoseStage::Close() {
    if (GameObject* root = m_root.Get()) Object::Destroy(root);
    m_root.Reset();
    m_standIns.clear();
    m_dotStandIns.clear();
    m_ring = nullptr;
    m_stills = 0;
}

}  // namespace engine
