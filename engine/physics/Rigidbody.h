#pragma once
// A rigid body: puts its object (and the colliders on it and its children) under simulation.
//
// Dynamic bodies are moved by physics: after each step their pose is written to the transform.
// Moving a dynamic body's transform from game code is read as a teleport. Kinematic bodies
// follow their transform each step and push dynamic bodies out of the way.
// Disabling the component takes the body out of the world (its colliders then belong to the
// next rigid body up, or become static) and it comes back at rest.
//
// Sweeping: a body whose move in one step is larger than its smallest collider extent, or that
// is marked continuous, is swept from its previous to its current pose against every trigger
// (and, when it is a trigger itself, every solid), so it cannot pass through one unseen. This
// covers transform-driven kinematic bullets. Continuous dynamic bodies also use Bullet's own
// motion clamping against solids. The sweep starts where the body ended the previous step, or
// where it was when it joined the world or was teleported: place a pooled bullet before enabling
// it (or use Teleport), or the way from its old place is swept too.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class PhysicsWorld;
struct BodyProxy;

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    /// Kilograms (1 by default). Values at or below zero, or non-finite, are refused with a log line.
    float Mass() const { return m_mass; }
    void SetMass(float mass);

    /// Kinematic bodies are moved by their transform, not by forces (false by default).
    bool IsKinematic() const { return m_kinematic; }
    /// Kinematic: follows the transform. Dynamic: simulation takes the transform over from its
    /// current pose, starting at rest, and writes the pose back after each step.
    void SetIsKinematic(bool kinematic);

    /// Whether world gravity pulls the body (true by default; kinematic bodies never feel it).
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);

    /// Linear drag (0 by default): each step multiplies the velocity by 1 / (1 + drag * dt).
    float Drag() const { return m_drag; }
    /// Negative or non-finite values are refused with a log line.
    void SetDrag(float drag);
    /// Angular drag per second (0.05 by default), same law as Drag.
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);

    /// Whether the body's rotation is held (false by default).
    bool FreezeRotation() const { return m_freezeRotation; }
    /// Frozen: the body keeps its orientation (angular velocity is cleared); released: it turns again.
    void SetFreezeRotation(bool freeze);

    /// Always swept between steps (see above); for small fast bodies such as bullets.
    bool IsContinuous() const { return m_continuous; }
    void SetContinuous(bool continuous);

    /// Linear velocity in m/s (of the centre of mass).
    Vector3 Velocity() const;
    /// Ignored on kinematic bodies (they move by their transform).
    void SetVelocity(Vector3 velocity);
    /// Angular velocity in radians per second about the world axes.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);

    /// Applies at the centre of mass. Force and Acceleration act over the next step; Impulse and
    /// VelocityChange change the velocity at once. Ignored on kinematic bodies.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Same modes, about the centre of mass (world axes).
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point, which also turns the body.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    /// A blast at `position`: pushes the body away from the blast (the blast's apparent point is
    /// lowered by `upwardsModifier`, which lifts what it hits) with `force` falling off linearly
    /// to zero at `radius`, measured to the centre of mass. Radius 0 means full force at any
    /// distance; bodies beyond the radius are untouched.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// World centre of mass.
    Vector3 WorldCenterOfMass() const;
    /// Moves the body and its transform at once, without sweeping the way between.
    void Teleport(Vector3 position, Quaternion rotation);

    /// Puts a dynamic body to rest until something touches it or WakeUp is called.
    void Sleep();
    /// Makes a sleeping body simulate again (forces, velocity changes and contacts also do).
    void WakeUp();
    /// True while a dynamic body in the world rests asleep.
    bool IsSleeping() const;

    /// Joins the physics world with any velocity given before; colliders below it join the body.
    void OnEnable() override;
    /// Leaves the world (its joints let go); it comes back at rest.
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_kinematic = false;
    bool m_useGravity = true;
    bool m_freezeRotation = false;
    bool m_continuous = false;
    /// Velocities and forces given before the body is in the world.
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
    /// Continuous forces and torques waiting for the next step.
    Vector3 m_pendingForce;
    Vector3 m_pendingTorque;
    PhysicsWorld* m_world = nullptr;
    BodyProxy* m_proxy = nullptr;
};

}  // namespace engine
