/*
 * Checks what game code asks of a rigid body, keeps it in the component's members and, when there
 * is a Bullet body, passes it on. Kept settings reach the world through its BodySettingsChanged
 * and BodyMotionChanged calls, made when both the world and proxy pointers are set. Velocities
 * live in the Bullet body while it exists and in the members otherwise. Force and Acceleration add
 * up in pending sums, while Impulse and VelocityChange alter the velocity at once. Calls that
 * change motion also activate the body, since a sleeping one would not move.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BodyProxy.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldPose.h"

namespace engine {

using namespace physics_internal;

namespace {

// A proxy starts with a null body, so having a proxy is not enough to reach Bullet.
bool Usable(const BodyProxy* p) {
    return p && p->body;
}

bool CheckedVector(Vector3 v, const char* what, const std::string& name) {
    if (IsFinite(v)) return true;
    Log::Warning("Rigidbody: '{}' was given a non-finite {}; ignored", name, what);
    return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
    // Both pointers start null, so a body that never joined a world skips the removal.
    if (m_world && m_proxy) m_world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    Engine::Current().GetModule<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (m_world && m_proxy) m_world->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // Zero has to be refused along with negatives: AddForce divides impulses by m_mass, and Bullet
    // takes mass 0 to mean an immovable body.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        Log::Warning("Rigidbody: '{}' was given mass {}; it keeps {}", Name(), mass, m_mass);
        return;
    }
    m_mass = mass;
    if (m_world && m_proxy) m_world->BodySettingsChanged(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_kinematic == kinematic) return;
    m_kinematic = kinematic;
    if (m_world && m_proxy) m_world->BodyMotionChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
    if (m_useGravity == use) return;
    m_useGravity = use;
    if (m_world && m_proxy) m_world->BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
    // A drag of zero or more keeps the step factor 1 / (1 + drag * dt) between 0 and 1. With drag
    // 2 and dt 0.02 it is about 0.96; a negative drag would speed the body up.
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Warning("Rigidbody: '{}' was given drag {}; it keeps {}", Name(), drag, m_drag);
        return;
    }
    m_drag = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Warning("Rigidbody: '{}' was given angular drag {}; it keeps {}", Name(), drag, m_angularDrag);
        return;
    }
    m_angularDrag = drag;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    if (m_freezeRotation == freeze) return;
    m_freezeRotation = freeze;
    if (freeze) m_angularVelocity = Vector3::Zero();
    if (m_world && m_proxy) m_world->BodySettingsChanged(*this);
}

void Rigidbody::SetContinuous(bool continuous) {
    if (m_continuous == continuous) return;
    m_continuous = continuous;
    if (m_world && m_proxy) m_world->BodySettingsChanged(*this);
}

Vector3 Rigidbody::Velocity() const {
    return Usable(m_proxy) ? FromBt(m_proxy->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    // The vector is checked before the kinematic test, so a non-finite value is logged on
    // kinematic bodies too.
    if (!CheckedVector(velocity, "velocity", Name()) || m_kinematic) return;
    if (!Usable(m_proxy)) {
        m_velocity = velocity;
        return;
    }
    m_proxy->body->setLinearVelocity(ToBt(velocity));
    // Bullet does not wake a body when its velocity is set, so a sleeping one would keep the new
    // value without moving.
    m_proxy->body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    return Usable(m_proxy) ? FromBt(m_proxy->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (!CheckedVector(velocity, "angular velocity", Name()) || m_kinematic || m_freezeRotation) return;
    if (!Usable(m_proxy)) {
        m_angularVelocity = velocity;
        return;
    }
    m_proxy->body->setAngularVelocity(ToBt(velocity));
    m_proxy->body->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!CheckedVector(force, "force", Name()) || m_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            m_pendingForce += force;
            break;
        case ForceMode::Acceleration:
            // Scaled by the mass at the time of the call: acceleration 3 on mass 2 adds a force of
            // 6, and a later SetMass does not rescale it.
            m_pendingForce += force * m_mass;
            break;
        case ForceMode::Impulse:
            // Impulse 10 on mass 2 adds 5 m/s. Going through Velocity and SetVelocity makes this
            // work without a Bullet body as well, where the sum lands in m_velocity.
            SetVelocity(Velocity() + force / m_mass);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            break;
    }
    if (Usable(m_proxy)) m_proxy->body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!CheckedVector(torque, "torque", Name()) || m_kinematic || m_freezeRotation) return;
    switch (mode) {
        case ForceMode::Force:
            m_pendingTorque += torque;
            break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange:
            // Mass-independent modes: an angular acceleration (or change) about world axes.
            if (mode == ForceMode::VelocityChange) {
                SetAngularVelocity(AngularVelocity() + torque);
            } else if (Usable(m_proxy)) {
                const btMatrix3x3& invI = m_proxy->body->getInvInertiaTensorWorld();
                // Torque is inertia times angular acceleration, and Bullet keeps the inverse
                // inertia, so it is inverted back here. If the inverse is 0.5 about an axis, an
                // acceleration of 3 about it becomes a torque of 6.
                btVector3 unitTorque = invI.inverse() * ToBt(torque);
                m_pendingTorque += FromBt(unitTorque);
            }
            break;
        case ForceMode::Impulse:
            if (Usable(m_proxy)) {
                m_proxy->body->applyTorqueImpulse(ToBt(torque));
                m_proxy->body->activate(true);
            }
            break;
    }
    if (Usable(m_proxy)) m_proxy->body->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!CheckedVector(force, "force", Name()) || !CheckedVector(position, "position", Name()) ||
        m_kinematic) {
        return;
    }
    AddForce(force, mode);
    // Needed here because the Force and Acceleration cases below write m_pendingTorque directly,
    // without the freeze check in AddTorque.
    if (m_freezeRotation) return;
    Vector3 arm = position - WorldCenterOfMass();
    Vector3 torque = Vector3::Cross(arm, force);
    switch (mode) {
        case ForceMode::Force:
            m_pendingTorque += torque;
            break;
        case ForceMode::Acceleration:
            // Here force is an acceleration, so the mass turns arm x force into a real torque: arm
            // (1, 0, 0), force (0, 3, 0) and mass 2 give (0, 0, 6). AddTorque's Acceleration mode
            // would not do, as it reads its argument as an angular acceleration and scales by
            // inertia.
            m_pendingTorque += torque * m_mass;
            break;
        case ForceMode::Impulse:
            AddTorque(torque, ForceMode::Impulse);
            break;
        case ForceMode::VelocityChange:
            // A velocity change times the mass is an impulse, so the turning part goes in as an
            // angular impulse.
            AddTorque(torque * m_mass, ForceMode::Impulse);
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        !IsFinite(position) || radius < 0.0f) {
        Log::Warning("Rigidbody: '{}' was given an explosion with force {}, radius {}, upwards {}; ignored",
                     Name(), force, radius, upwardsModifier);
        return;
    }
    if (m_kinematic) return;
    Vector3 center = WorldCenterOfMass();
    float distance = Vector3::Distance(center, position);
    if (radius > 0.0f && distance > radius) return;
    // With radius 10 and distance 4 the factor is 0.6, so force 100 pushes with 60. Radius 0 skips
    // both the cut-off and the division.
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Only the direction uses the lowered point; the falloff above is measured from the real one.
    Vector3 apparent = position - Vector3(0.0f, upwardsModifier, 0.0f);
    Vector3 direction = (center - apparent).Normalized();
    // A centre lying exactly on the apparent point gives no direction, so the push goes straight
    // up.
    if (direction == Vector3::Zero()) direction = Vector3::Up();
    AddForce(direction * (force * falloff), mode);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    // The offset is the centre of mass frame inside the object's frame. Starting from the
    // transform rather than Bullet's pose takes in a move by game code that physics has not read
    // yet.
    if (Usable(m_proxy)) return FromBt((ObjectFrame(transform()) * m_proxy->offset).getOrigin());
    return transform().Position();
}

void Rigidbody::Teleport(Vector3 position, Quaternion rotation) {
    if (!CheckedVector(position, "teleport position", Name())) return;
    transform().SetPosition(position);
    transform().SetRotation(rotation);
    if (!Usable(m_proxy)) return;
    // Read back after both setters, so the frame is the world pose that the transform really
    // holds.
    btTransform frame = ObjectFrame(transform());
    btTransform t = frame * m_proxy->offset;
    m_proxy->body->setWorldTransform(t);
    // Bullet keeps a separate pose for interpolation, which would otherwise still be at the old
    // place.
    m_proxy->body->setInterpolationWorldTransform(t);
    // Recording the new frame as already seen keeps this move from looking like one made by game
    // code, and starting the next sweep here leaves out the way between.
    m_proxy->lastObjectFrame = frame;
    m_proxy->sweepFrom = frame;
    m_proxy->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!Usable(m_proxy) || m_kinematic) return;
    // Velocities are cleared first, otherwise the body would carry on with its old motion when
    // woken.
    m_proxy->body->setLinearVelocity(btVector3(0, 0, 0));
    m_proxy->body->setAngularVelocity(btVector3(0, 0, 0));
    m_proxy->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (Usable(m_proxy)) m_proxy->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return Usable(m_proxy) && !m_kinematic && m_proxy->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
