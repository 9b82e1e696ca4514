#pragma once
// Base of the shapes that take part in physics: a solid or trigger volume that moves with its
// transform (world scale applied to the shape).
//
// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor: a solid one
// becomes part of that body's shape (several make a compound), a trigger follows the body. With
// no rigid body above it, it is static scenery. Disabling the component, or deactivating its
// object, takes it out of the world; its trigger pairs end (exit is reported after the next step)
// and begin again when it comes back.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

class Collider : public Component {
public:
    /// World-space axis-aligned box.
    struct BoundingBox {
        Vector3 center;
        Vector3 extents;  ///< half the size
        Vector3 Min() const { return center - extents; }
        Vector3 Max() const { return center + extents; }
        Vector3 Size() const { return extents * 2.0f; }
        bool Contains(Vector3 p) const;
    };

    ~Collider() override;

    /// A trigger reports OnTriggerEnter/Exit and does not collide.
    bool IsTrigger() const { return m_isTrigger; }
    /// Changing it ends the collider's trigger pairs; they begin again in the new role.
    void SetIsTrigger(bool trigger);
    /// Centre of the shape in the object's local space (scaled with the object).
    Vector3 Center() const { return m_center; }
    /// Non-finite values are refused with a log line.
    void SetCenter(Vector3 center);

    /// Number of contact layers; a collider is on layer 0 unless set.
    static constexpr int kLayerCount = 32;
    /// The contact layer: which trigger pairs this collider forms is decided by the layers of
    /// both sides (Physics::IgnoreLayerContacts). Queries (ray casts, overlaps) see every layer.
    int Layer() const { return m_layer; }
    /// Outside 0..kLayerCount-1 is refused with a log line. Takes effect at the next step.
    void SetLayer(int layer);

    /// The rigid body this collider moves with, or nullptr for static scenery.
    Rigidbody* AttachedRigidbody() const;
    /// World-space bounding box of the shape at the transform's current pose.
    BoundingBox Bounds() const;
    /// The point of the shape nearest to `position`; `position` itself when inside.
    Vector3 ClosestPoint(Vector3 position) const;

    /// Joins the physics world (created on first use); its place is settled before the next step or query.
    void OnEnable() override;
    /// Leaves the world; its trigger pairs end at the next step.
    void OnDisable() override;
    /// Ends its remaining trigger pairs at once (the other sides hear their exits now).
    void OnDestroy() override;

protected:
    Collider() = default;
    /// A shape parameter changed: the world rebuilds the shape before its next step or query.
    void ShapeChanged();
    /// Logs and returns `fallback` for a negative or non-finite size parameter.
    float CheckedSize(float value, float fallback, const char* what) const;

    /// Smallest extent a shape is built with, so Bullet never sees a degenerate one.
    static constexpr float kMinExtent = 1e-4f;

private:
    friend class PhysicsWorld;
    /// Builds the Bullet shape at the given absolute world scale; fills the smallest half
    /// extent (for sweeping) and the volume (for mass distribution).
    virtual std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, float& minHalfExtent,
                                                         float& volume) const = 0;
    /// Nearest point in the shape's frame (centred, unscaled axes), dimensions scaled by `scale`.
    virtual Vector3 ClosestPointInFrame(Vector3 local, Vector3 scale) const = 0;

    Vector3 m_center;
    bool m_isTrigger = false;
    int m_layer = 0;
    PhysicsWorld* m_world = nullptr;
    ColliderProxy* m_proxy = nullptr;
};

}  // namespace engine
