#pragma once
// Base of the joints that tie a rigid body (the one on this object) to a connected body, or to
// a fixed point in the world when there is none. The joint takes the bodies' relative pose when
// it is first built as its rest pose; limits are measured from there, as this body's rotation
// relative to the connected one. Connected bodies do not collide with each other unless
// EnableCollision is set.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct JointProxy;

class Joint : public Component {
public:
    ~Joint() override;

    /// The body this one hangs on; nullptr ties it to the world.
    Rigidbody* ConnectedBody() const { return m_connected.Get(); }
    /// Rebuilds the joint with the current relative pose as its rest pose. Once the connected
    /// body is destroyed or disabled the joint lets go (it does not pin this body to the world).
    void SetConnectedBody(Rigidbody* body);
    /// Pivot in this object's local space (scaled with the object).
    Vector3 Anchor() const { return m_anchor; }
    void SetAnchor(Vector3 anchor);
    /// Main axis in this object's local space: the hinge axis, or a character joint's twist axis.
    Vector3 Axis() const { return m_axis; }
    /// A zero or non-finite axis is refused with a log line.
    void SetAxis(Vector3 axis);
    /// Whether the two joined bodies collide with each other (false by default).
    bool EnableCollision() const { return m_enableCollision; }
    void SetEnableCollision(bool enable);
    /// True while the joint acts in the world (both bodies present).
    bool IsBuilt() const;
    /// World position of the anchor as seen from this body and from the connected one (or the
    /// world point); the two stay together while the joint holds.
    Vector3 WorldAnchor() const;
    Vector3 ConnectedWorldAnchor() const;

    /// Joins the world; the joint acts once both bodies are in it.
    void OnEnable() override;
    /// Takes the joint out of the world; it keeps its rest pose for when it comes back.
    void OnDisable() override;

protected:
    Joint() = default;
    /// A setting changed: the world rebuilds the constraint before the next step.
    void SettingsChanged();
    /// Orthonormal joint frame for `mainAxis` (as frame axis `mainIndex`) with `secondary` as
    /// frame axis `secondaryIndex` as far as it can be.
    static Quaternion FrameRotation(Vector3 mainAxis, int mainIndex, Vector3 secondary, int secondaryIndex);
    /// The Bullet constraint while built, else nullptr.
    btTypedConstraint* BuiltConstraint() const;

private:
    friend class PhysicsWorld;
    /// Orientation of the joint frame in this object's local axes.
    virtual Quaternion LocalFrameRotation() const = 0;
    /// Makes the Bullet constraint. Body A is the connected body (or the fixed world body), B
    /// this one; frames are in each body's centre-of-mass frame.
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& connected, btRigidBody& own,
                                                                const btTransform& connectedFrame,
                                                                const btTransform& ownFrame) const = 0;

    Ref<Rigidbody> m_connected;
    bool m_hasConnected = false;
    Vector3 m_anchor;
    Vector3 m_axis = Vector3::Right();
    bool m_enableCollision = false;
    /// Rest frames, fixed when the joint is first built: in this object's rigid frame, and in the
    /// connected object's rigid frame (or the world).
    bool m_framesKnown = false;
    Vector3 m_ownFramePosition, m_connectedFramePosition;
    Quaternion m_ownFrameRotation, m_connectedFrameRotation;
    PhysicsWorld* m_world = nullptr;
    JointProxy* m_proxy = nullptr;
};

}  // namespace engine
