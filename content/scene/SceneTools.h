#pragma once
// Small helpers the level builders share: empty children at a pose, drawn pieces, solid blocks.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class BoxCollider;
class MeshRenderer;
}  // namespace engine

namespace content {

/// An empty child of `parent` at a local position (and yaw in degrees).
engine::Transform& Child(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                         float yaw = 0.0f);

/// A child that looks from `local` at `lookAtLocal` (both in the parent's frame): camera view points.
engine::Transform& ViewPoint(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                             engine::Vector3 lookAtLocal);

/// A drawn piece: a child with a mesh renderer, at a local position, scaled, turned by Euler angles.
engine::MeshRenderer& Piece(engine::Transform& parent, const std::string& name,
                            std::shared_ptr<const engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> material, engine::Vector3 local,
                            engine::Vector3 scale = engine::Vector3::One(), engine::Vector3 euler = {});

/// A solid static box collider of `size` centred at `local` on a child of `parent` (no mesh).
engine::BoxCollider& SolidBox(engine::Transform& parent, const std::string& name, engine::Vector3 local,
                              engine::Vector3 size, float yaw = 0.0f);

/// The position of `p` (route or obstacle frame, y up) turned by `yaw` degrees about y.
engine::Vector3 Turn(engine::Vector3 p, float yaw);

}  // namespace content
