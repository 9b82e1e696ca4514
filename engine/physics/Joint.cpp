/*
 * Holds the settings and rest frames shared by the joint types and passes changes to PhysicsWorld.
 * m_framesKnown says whether the rest pose has been captured: a new body, anchor or axis clears
 * it, while other changes rebuild the constraint around the same pose. Derived classes supply the
 * frame orientation, usually through FrameRotation, and the constraint itself.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/JointProxy.h"
#include "engine/physics/internal/WorldPose.h"

namespace engine {

using namespace physics_internal;

Joint::~Joint() {
    if (m_world && m_proxy) m_world->RemoveJoint(*this);
}

void Joint::OnEnable() {
    Engine::Current().GetModule<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
    if (m_world && m_proxy) m_world->RemoveJoint(*this);
}

void Joint::SettingsChanged() {
    if (m_world && m_proxy) m_world->JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    m_connected = body;
    // Remembered separately so that a joint whose body has gone can be told from one tied to the
    // world on purpose.
    m_hasConnected = body != nullptr;
    // There is no check for an unchanged body, so setting the same one again also takes a new rest
    // pose.
    m_framesKnown = false;
    SettingsChanged();
}

void Joint::SetAnchor(Vector3 anchor) {
    if (!IsFinite(anchor)) {
        Log::Warning("Joint: '{}' was given a non-finite anchor; ignored", Name());
        return;
    }
    m_anchor = anchor;
    m_framesKnown = false;
    SettingsChanged();
}

void Joint::SetAxis(Vector3 axis) {
    // The limit is on squared length, so axes shorter than about 1e-6 are refused before
    // normalizing.
    if (!IsFinite(axis) || axis.SqrMagnitude() < 1e-12f) {
        Log::Warning("Joint: '{}' was given axis ({}, {}, {}); it keeps ({}, {}, {})", Name(), axis.x, axis.y,
                     axis.z, m_axis.x, m_axis.y, m_axis.z);
        return;
    }
    m_axis = axis.Normalized();
    m_framesKnown = false;
    SettingsChanged();
}

void Joint::SetEnableCollision(bool enable) {
    if (m_enableCollision == enable) return;
    m_enableCollision = enable;
    SettingsChanged();
}

bool Joint::IsBuilt() const {
    // A proxy can exist without a constraint, for instance while the connected body is absent.
    return m_proxy && m_proxy->constraint;
}

btTypedConstraint* Joint::BuiltConstraint() const {
    return m_proxy ? m_proxy->constraint.get() : nullptr;
}

Vector3 Joint::WorldAnchor() const {
    // Until the joint is first built there are no rest frames, so the anchor comes straight from
    // the transform.
    if (!m_framesKnown) return transform().TransformPoint(m_anchor);
    return FromBt(ObjectFrame(transform()) * ToBt(m_ownFramePosition));
}

Vector3 Joint::ConnectedWorldAnchor() const {
    if (!m_framesKnown) return WorldAnchor();
    if (Rigidbody* other = m_connected.Get()) {
        return FromBt(ObjectFrame(other->transform()) * ToBt(m_connectedFramePosition));
    }
    // With no connected body the stored position is already a world point.
    return m_connectedFramePosition;
}

// The main axis is kept exactly and the secondary is bent to be perpendicular to it. The two
// indices must differ and lie within 0 to 2.
Quaternion Joint::FrameRotation(Vector3 mainAxis, int mainIndex, Vector3 secondary, int secondaryIndex) {
    btVector3 axes[3];
    btVector3 m = ToBt(mainAxis).normalized();
    btVector3 s = ToBt(secondary);
    s -= m * m.dot(s);
    if (s.length2() < 1e-8f) {
        // Secondary along the main axis: any perpendicular will do.
        btVector3 any = btFabs(m.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
        s = any - m * m.dot(any);
    }
    s.normalize();
    axes[mainIndex] = m;
    axes[secondaryIndex] = s;
    const int third = 3 - mainIndex - secondaryIndex;
    // Taking the cross product in cyclic order keeps the frame right-handed, as a rotation
    // requires. For the hinge, main 2 and secondary 0 leave third 1, and y = z cross x.
    axes[third] = axes[(third + 1) % 3].cross(axes[(third + 2) % 3]);
    // The axes form the columns, so the rotation carries frame axes into the object's axes.
    btMatrix3x3 basis(axes[0].x(), axes[1].x(), axes[2].x(),  //
                      axes[0].y(), axes[1].y(), axes[2].y(),  //
                      axes[0].z(), axes[1].z(), axes[2].z());
    btQuaternion q;
    basis.getRotation(q);
    return FromBt(q);
}

}  // namespace engine
