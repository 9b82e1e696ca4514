/*
 * Connects a collider component to the physics world and answers geometric queries about it.
 * Enabling registers it with PhysicsWorld, and setters store their value first, with shape and
 * trigger changes then reported to the world. Those reports, and removal, happen only while
 * m_world and m_proxy are both set. Bounds and ClosestPoint work from the current transform and
 * rely on the derived class for the shape itself.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BodyProxy.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/ColliderProxy.h"
#include "engine/physics/internal/WorldPose.h"

namespace engine {

using namespace physics_internal;

namespace {

// Mirrored scales lose their sign, so (-2, 1, 1) sizes a shape like (2, 1, 1).
Vector3 AbsScale(Vector3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

// Points exactly on a face count as inside.
bool Collider::BoundingBox::Contains(Vector3 p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Collider::~Collider() {
    // Normally gone in OnDisable; this covers a collider deleted without it.
    if (m_world && m_proxy) m_world->RemoveCollider(*this);
}

void Collider::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning("Collider '{}': layer {} refused (0 to {} exist); it stays on {}", Name(), layer,
                     kLayerCount - 1, m_layer);
        return;
    }
    m_layer = layer;
}

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same role again must not reach the world, since a role change ends the current
    // trigger pairs.
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    if (m_world && m_proxy) m_world->ColliderChanged(*this, true);
}

void Collider::SetCenter(Vector3 center) {
    if (!IsFinite(center)) {
        Log::Warning("Collider: '{}' was given a non-finite centre; it keeps ({}, {}, {})", Name(),
                     m_center.x, m_center.y, m_center.z);
        return;
    }
    m_center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Outside the world nothing needs telling: the new values are read when a shape is next built.
    // The false marks a change of shape rather than of trigger role.
    if (m_world && m_proxy) m_world->ColliderChanged(*this, false);
}

// A negative value comes back with its sign flipped, so -2 gives 2; fallback is used only for NaN
// or infinity.
float Collider::CheckedSize(float value, float fallback, const char* what) const {
    if (!std::isfinite(value)) {
        Log::Warning("Collider: '{}' was given a non-finite {}; it keeps {}", Name(), what, fallback);
        return fallback;
    }
    if (value < 0.0f) {
        Log::Warning("Collider: '{}' was given a negative {} ({}); using {}", Name(), what, value, -value);
        return -value;
    }
    return value;
}

Rigidbody* Collider::AttachedRigidbody() const {
    // The rule the world places it by, asked of the scene as it is now (the world itself may
    // only catch up at its next step).
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        // A disabled body does not end the search; the walk goes on to the parent.
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    }
    return nullptr;
}

Collider::BoundingBox Collider::Bounds() const {
    float minHalf = 0, volume = 0;
    std::unique_ptr<btCollisionShape> temporary;
    // The world's built shape is reused when there is one; otherwise a temporary is built, and it
    // must live until getAabb has run.
    const btCollisionShape* shape = m_proxy && m_proxy->shape ? m_proxy->shape.get() : nullptr;
    if (!shape) {
        temporary = BuildShape(AbsScale(transform().LossyScale()), minHalf, volume);
        shape = temporary.get();
    }
    btVector3 lo, hi;
    shape->getAabb(ShapeFrame(transform(), m_center), lo, hi);
    // Centre and half size from the corners: lo 1 and hi 5 on an axis give centre 3 and extent 2.
    return {FromBt((lo + hi) * 0.5f), FromBt((hi - lo) * 0.5f)};
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
    btTransform frame = ShapeFrame(transform(), m_center);
    Vector3 local = FromBt(frame.invXform(ToBt(position)));
    // The frame carries only position and rotation, so scale is applied to the shape's dimensions
    // instead.
    Vector3 nearest = ClosestPointInFrame(local, AbsScale(transform().LossyScale()));
    // Handing back the caller's own point avoids rounding from the trip through the local frame.
    if (nearest == local) return position;
    return FromBt(frame * ToBt(nearest));
}

void Collider::OnEnable() {
    Engine::Current().GetModule<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (m_world && m_proxy) m_world->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (!Engine::HasCurrent()) return;
    // FindModule may return null, whereas OnEnable's GetModule creates the world on first use;
    // teardown should not create one.
    if (PhysicsWorld* world = Engine::Current().FindModule<PhysicsWorld>()) world->ColliderDestroyed(*this);
}

}  // namespace engine
