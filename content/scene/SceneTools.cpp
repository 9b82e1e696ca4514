/*
 * Creates child objects in a parent's local frame and returns the part a builder goes on to use: a
 * transform, a renderer or a collider. ViewPoint and SolidBox are built on Child, while Piece
 * makes its own object because it also needs scale and a turn about all three axes.
 */
#include "content/scene/SceneTools.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace content {

engine::Transform& Child(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                         float yaw) {
    engine::GameObject& go = engine::GameObject::Create(name, &parent);
    go.transform().SetLocalPosition(local);
    if (yaw != 0.0f) go.transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, yaw, 0.0f));
    return go.transform();
}

engine::Transform& ViewPoint(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                             engine::Vector3 lookAtLocal) {
    engine::Transform& t = Child(parent, name, local);
    const engine::Vector3 forward = lookAtLocal - local;
    // When both points coincide there is no direction to normalise, so the view keeps its parent's
    // orientation.
    if (forward.SqrMagnitude() > 1e-6f)
        t.SetLocalRotation(engine::Quaternion::LookRotation(forward.Normalized()));
    return t;
}

engine::MeshRenderer& Piece(engine::Transform& parent, const std::string& name,
                            std::shared_ptr<const engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> material, engine::Vector3 local,
                            engine::Vector3 scale, engine::Vector3 euler) {
    engine::GameObject& go = engine::GameObject::Create(name, &parent);
    go.transform().SetLocalPosition(local);
    go.transform().SetLocalScale(scale);
    if (euler != engine::Vector3::Zero()) go.transform().SetLocalRotation(engine::Quaternion::Euler(euler));
    return go.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

engine::BoxCollider& SolidBox(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                              engine::Vector3 size, float yaw) {
    engine::Transform& t = Child(parent, name, local, yaw);
    auto& box = t.gameObject().AddComponent<engine::BoxCollider>();
    // The size goes on the collider and not into the transform, which leaves the child's scale at
    // one.
    box.SetSize(size);
    return box;
}

engine::Vector3 Turn(engine::Vector3 p, float yaw) {
    // Turns about the origin and keeps the height: 180 degrees takes {1, 2, 3} to {-1, 2, -3}.
    return engine::Quaternion::Euler(0.0f, yaw, 0.0f) * p;
}

}  // namespace content
