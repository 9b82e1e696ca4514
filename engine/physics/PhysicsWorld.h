#pragma once
// The physics scene: a Bullet dynamics world behind the engine's colliders, rigid bodies and
// joints. An engine module (Engine::Current().GetModule<PhysicsWorld>()), created when the first
// physics component is enabled.
//
// Each fixed step, after FixedUpdate: the world takes up scene changes (colliders, bodies and
// joints enabled, disabled, re-parented or resized), reads kinematic bodies and static colliders
// from their transforms, steps Bullet by exactly Time::FixedDeltaTime() (one substep, no
// interpolation), writes dynamic poses back to their transforms, finds trigger pairs at the new
// poses (and along the sweeps of fast bodies), and only then calls OnTriggerEnter/OnTriggerExit
// through Engine::SafeCall. No game code runs inside Bullet.
//
// Trigger pairs: a pair of colliders of which at least one is a trigger and at least one belongs
// to a rigid body (kinematic or not); two colliders of the same body never pair. Enter and exit
// are called once per pair, on every component of both colliders' objects, and of the rigid
// body's object when a collider sits on a child of it. As with the engines this mirrors,
// components that are disabled still hear about contacts; objects that are inactive or marked
// for destruction do not. Pairs are held by weak references: a destroyed object never gets a
// call. When a collider is destroyed, the other side of each of its pairs gets its exit at once
// (during the destroy, while the collider still exists).
//
// What a step costs: only what moved. A collider or body whose transforms (its own and every
// parent's) have not changed since the world last read them is not read again (Transform's
// change stamp); scenery never counts as awake, so bodies asleep on it are left alone; a joint
// between two kinematic bodies (a standing character's ragdoll) waits outside the solver until
// one of them turns dynamic; trigger pairs on layers that ignore each other are never tested, nor
// those whose boxes lie apart. The hierarchy check (has a collider changed body or size?) reads
// Transform's parent-and-scale stamp, so moving poses never send it through the chain again; a
// query made while nothing has moved since the last sync does not sync again.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btTransform;

namespace engine {

class Collider;
class Joint;
class Rigidbody;
class ContactTracker;
struct QueryScratch;
struct BodyProxy;
struct ColliderProxy;
struct JointProxy;

class PhysicsWorld final : public EngineModule {
public:
    /// An empty world with gravity (0, -9.81, 0). Made by the engine through GetModule.
    PhysicsWorld();
    /// Lets go of any component still registered (they normally all leave first).
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Gravity in m/s².
    Vector3 Gravity() const { return m_gravity; }
    /// Applies to every dynamic body that uses gravity. Non-finite values are refused (logged).
    void SetGravity(Vector3 gravity);

    /// See Physics::IgnoreLayerContacts.
    void IgnoreLayerContacts(int a, int b, bool ignore);
    bool LayerContactsIgnored(int a, int b) const;

    /// One physics step (see the header comment). Called by the engine.
    void FixedStep() override;

    /// Brings Bullet up to date with the scene without stepping: the queries call it.
    void SyncTransforms();

    /// See Physics::RaycastAll; inputs are checked there (`direction` unit length, distance positive,
    /// finite). Fills `hits` (emptied first).
    void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, QueryTriggers triggers,
                    std::vector<RaycastHit>& hits);
    /// See Physics::Raycast; same preconditions. Fills `hit` only when it returns true.
    bool RaycastNearest(Vector3 origin, Vector3 direction, float maxDistance, QueryTriggers triggers,
                        RaycastHit& hit);
    /// See Physics::OverlapSphere; `radius` is at least zero and finite. Fills `found` (emptied
    /// first).
    void OverlapSphere(Vector3 center, float radius, QueryTriggers triggers, std::vector<Collider*>& found);

    /// Steps taken so far.
    std::int64_t StepCount() const { return m_steps; }
    /// Trigger pairs currently touching.
    std::size_t TriggerPairCount() const;
    /// Colliders and rigid bodies in the world (enabled and active).
    std::size_t ColliderCount() const { return m_colliders.size(); }
    std::size_t BodyCount() const { return m_bodies.size(); }
    /// Joints whose constraint Bullet's solver steps (built joints with a dynamic body).
    int SolverConstraintCount() const;
    /// Sweeps run in the last step (for tests and the benchmark).
    int LastStepSweeps() const { return m_lastSweeps; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;

    // Registration, from the components' OnEnable/OnDisable.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider, bool attachment);
    void ColliderDestroyed(Collider& collider);
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);
    void BodyMotionChanged(Rigidbody& rigidbody);
    void BodySettingsChanged(Rigidbody& rigidbody);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);

    // Bringing Bullet up to date.
    void Resolve();
    void CheckHierarchy();
    BodyProxy* FindBodyFor(const Collider& collider) const;
    void PlaceCollider(ColliderProxy& c);
    void UnplaceCollider(ColliderProxy& c);
    void BuildShape(ColliderProxy& c);
    void DropBodyShape(BodyProxy& b);
    void RebuildBody(BodyProxy& b);
    void ApplyMotionType(BodyProxy& b);
    void ApplyBodySettings(BodyProxy& b);
    void AddBodyToWorld(BodyProxy& b);
    void UpdateChildParts(BodyProxy& b, const btTransform& objectFrame);
    void BuildJoint(JointProxy& j);
    void PlaceJointInSolver(JointProxy& j);
    void RemoveConstraint(JointProxy& j);
    /// The joint's constraint comes down and is rebuilt at the next resolve.
    void InvalidateJoint(JointProxy& j);
    /// The same for every joint built on `b`.
    void InvalidateJoints(BodyProxy& b);
    void SyncFromScene(bool forStep);
    void WriteBack();
    void SyncTriggersOnBodies();

    // Trigger pairs.
    void FindTriggerPairs();
    void SweepFastBodies();
    void SweepBody(BodyProxy& b, const btTransform& to);

    ColliderProxy* ColliderOf(const btCollisionObject* object, int childIndex) const;

    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    /// Stand-in shape for a body with no solid collider (it then collides with nothing).
    std::unique_ptr<btCollisionShape> m_emptyShape;
    std::unique_ptr<ContactTracker> m_contacts;
    std::unique_ptr<QueryScratch> m_scratch;

    std::vector<std::unique_ptr<ColliderProxy>> m_colliders;
    std::vector<std::unique_ptr<BodyProxy>> m_bodies;
    std::vector<std::unique_ptr<JointProxy>> m_joints;
    struct WriteBackEntry {
        int depth;
        std::size_t index;
        BodyProxy* body;
    };
    std::vector<WriteBackEntry> m_writeBackOrder;
    std::uint64_t m_nextSerial = 1;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    bool m_dirty = false;
    bool m_jointsWaiting = false;
    /// Transform::Clock() at the end of the last full SyncTransforms (0: something changed since).
    std::uint64_t m_syncedClock = 0;
    bool m_anyChildParts = false;
    std::int64_t m_steps = 0;
    int m_lastSweeps = 0;
};

}  // namespace engine
