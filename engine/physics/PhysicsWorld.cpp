/*
 * Keeps a Bullet world in step with the scene: each registered collider, body and joint has a
 * proxy owned here, and the component points back to it. Shape, attachment and joint changes mark
 * proxies dirty; CheckHierarchy, Resolve and SyncFromScene then bring Bullet up to date, in that
 * order. FixedStep runs that path, steps Bullet once, writes dynamic poses back to the transforms
 * and looks for trigger pairs, with game callbacks last. SyncTransforms runs the same path without
 * stepping. Stamps from Transform::Clock() let unmoved objects be skipped, and a stamp of zero
 * forces a fresh read.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BodyProxy.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/ColliderProxy.h"
#include "engine/physics/internal/CollisionGroups.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/JointProxy.h"
#include "engine/physics/internal/QueryScratch.h"
#include "engine/physics/internal/WorldPose.h"

namespace engine {

using namespace physics_internal;

namespace {

btTransform ShapeFrame(const Collider& c) {
    return physics_internal::ShapeFrame(c.transform(), c.Center());
}

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The tolerance is absolute up to scale 1 and relative above it: at scale 100 a difference of
// 0.001 still counts as equal. Rounding up a long parent chain therefore does not rebuild shapes.
bool SameScale(Vector3 a, Vector3 b) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(x)); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// Keeps the order of the remaining entries and does nothing when the value is absent, so callers
// need not check first.
template <typename T>
void EraseValue(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Destroys the proxy as well, so the raw pointer passed in dangles afterwards; callers make this
// their last use of it.
template <typename T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, const T* value) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<T>& p) { return p.get() == value; }),
               list.end());
}

/// The thinnest of a body's colliders, solid or trigger (0 without any): a move further than
/// this may skip a trigger, and continuous collision works at this scale.
float SmallestHalfExtent(const BodyProxy& b) {
    float smallest = 0;
    bool first = true;
    for (const auto* parts : {&b.solids, &b.triggers}) {
        for (const ColliderProxy* c : *parts) {
            // The first part sets the value outright; taking the minimum against the initial 0
            // would give 0 for every body.
            smallest = first ? c->minHalfExtent : std::min(smallest, c->minHalfExtent);
            first = false;
        }
    }
    return smallest;
}

/// Bullet's damping factor d (velocity times (1 - d)^dt per step) that matches a drag law of
/// 1 / (1 + drag * dt) per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // With drag 1 and dt 0.02, d = 1 - 1.02^-50, about 0.628. Bullet then scales velocity by (1 -
    // 0.628)^0.02, about 0.980, which is 1 / 1.02 as wanted.
    return Mathf::Clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

namespace {

/// Bullet's pools start at 4096 contact manifolds and as many pair algorithms (3.6 MiB before
/// anything touches). A level has a few dozen pairs at once; past the pools Bullet allocates
/// each one itself, so smaller pools change memory, never the simulation.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// The Bullet world keeps raw pointers to the configuration, dispatcher, broadphase and solver.
// Members are built in declaration order, not in the order of this list, so those four must be
// declared before m_world, which also makes them outlive it.
PhysicsWorld::PhysicsWorld()
    : m_configuration(std::make_unique<btDefaultCollisionConfiguration>(SmallPools())),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_configuration.get())),
      m_broadphase(std::make_unique<btDbvtBroadphase>()),
      m_solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      m_world(std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_configuration.get())),
      m_emptyShape(std::make_unique<btEmptyShape>()),
      m_contacts(std::make_unique<ContactTracker>()),
      m_scratch(std::make_unique<QueryScratch>()) {
    m_world->setGravity(ToBt(m_gravity));
    // Bullet would refresh every object's bounding box each step, resting and static ones too;
    // the world refreshes scenery and triggers itself when they move (SyncFromScene), and Bullet
    // keeps the moving bodies'.
    m_world->setForceUpdateAllAabbs(false);
}

// Constraints go first, then bodies, then collider objects, because a constraint refers to its
// bodies and a body's shape to its colliders' shapes. Each component's pointers are nulled so that
// one outliving the world sees itself as unregistered.
PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the engine drops its modules; let go of any that did not.
    for (auto& j : m_joints) {
        if (j->constraint && j->inSolver) m_world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->joint->m_proxy = nullptr;
        j->joint->m_world = nullptr;
    }
    for (auto& b : m_bodies) {
        if (b->inWorld) m_world->removeRigidBody(b->body.get());
        b->rigidbody->m_proxy = nullptr;
        b->rigidbody->m_world = nullptr;
    }
    for (auto& c : m_colliders) {
        // An object can exist without being in the world, for instance after its collider became a
        // solid part of a body. The broadphase handle is set only while it is in.
        if (c->object && c->object->getBroadphaseHandle()) m_world->removeCollisionObject(c->object.get());
        c->collider->m_proxy = nullptr;
        c->collider->m_world = nullptr;
    }
    m_joints.clear();
    m_bodies.clear();
    m_colliders.clear();
}

namespace {

bool IsLayer(int layer) {
    return layer >= 0 && layer < Collider::kLayerCount;
}

}  // namespace

void PhysicsWorld::IgnoreLayerContacts(int a, int b, bool ignore) {
    if (!IsLayer(a) || !IsLayer(b)) {
        Log::Warning("Physics: contact layers {} and {} refused (0 to {} exist); nothing changes", a, b,
                     Collider::kLayerCount - 1);
        return;
    }
    m_contacts->IgnoreLayers(a, b, ignore);
}

// Layers out of range simply answer false here, without a log line.
bool PhysicsWorld::LayerContactsIgnored(int a, int b) const {
    return IsLayer(a) && IsLayer(b) && m_contacts->LayersIgnored(a, b);
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!IsFinite(gravity)) {
        Log::Warning("PhysicsWorld: non-finite gravity refused; it stays ({}, {}, {})", m_gravity.x,
                     m_gravity.y, m_gravity.z);
        return;
    }
    m_gravity = gravity;
    m_world->setGravity(ToBt(gravity));
    // Bullet's own setter passes gravity on only to bodies that are awake. Each body is set again
    // and woken here, so a stack asleep under the old gravity reacts to the new one.
    for (auto& b : m_bodies) {
        ApplyBodySettings(*b);
        b->body->activate(true);
    }
}

std::size_t PhysicsWorld::TriggerPairCount() const {
    return m_contacts->PairCount();
}

int PhysicsWorld::SolverConstraintCount() const {
    return m_world->getNumConstraints();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddCollider(Collider& collider) {
    // Zero stands for "no valid sync": the next SyncTransforms runs in full even if no transform
    // has moved since. The other calls that register, remove or change a component do the same.
    m_syncedClock = 0;
    if (collider.m_proxy) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->collider = &collider;
    collider.m_world = this;
    collider.m_proxy = proxy.get();
    m_colliders.push_back(std::move(proxy));
    // Nothing enters Bullet yet. Placement waits for Resolve, so components added together can
    // arrive in any order and the collider still finds its body.
    m_dirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    m_syncedClock = 0;
    ColliderProxy* c = collider.m_proxy;
    if (!c) return;
    // Must come before the erase: the proxy owns the shape and object that Bullet, or the body's
    // shape, still points to.
    UnplaceCollider(*c);
    collider.m_proxy = nullptr;
    collider.m_world = nullptr;
    EraseOwned(m_colliders, c);
}

// Both flags lead to PlaceCollider, but only dirtyShape rebuilds the Bullet shape. An attachment
// change keeps the shape and looks up the body and the trigger role again.
void PhysicsWorld::ColliderChanged(Collider& collider, bool attachment) {
    m_syncedClock = 0;
    ColliderProxy* c = collider.m_proxy;
    if (!c) return;
    if (attachment) {
        c->dirtyAttach = true;
    } else {
        c->dirtyShape = true;
    }
    m_dirty = true;
}

void PhysicsWorld::ColliderDestroyed(Collider& collider) {
    m_contacts->ColliderDestroyed(collider);
}

// Creates the Bullet body but does not put it in the world: RebuildBody does that once the solid
// colliders are known. Until then it carries the empty shape.
void PhysicsWorld::AddBody(Rigidbody& rigidbody) {
    m_syncedClock = 0;
    if (rigidbody.m_proxy) return;
    if (rigidbody.gameObject().GetComponents<Rigidbody>().size() > 1) {
        Log::Warning(
            "Rigidbody: '{}' has more than one Rigidbody; colliders join the first, the others touch nothing",
            rigidbody.Name());
    }
    auto proxy = std::make_unique<BodyProxy>();
    BodyProxy& b = *proxy;
    b.rigidbody = &rigidbody;
    // The null argument is the motion state: poses travel through SyncFromScene and WriteBack
    // instead of Bullet's callbacks.
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.m_mass, nullptr, m_emptyShape.get(),
                                                  b.inertiaPerMass);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    // The user pointer is untyped, so the index tells whether it leads to a BodyProxy or, with
    // kColliderObject, to a ColliderProxy. The two must be set together.
    b.body->setUserIndex(kBodyObject);
    b.kinematic = rigidbody.m_kinematic;
    b.lastObjectFrame = ObjectFrame(rigidbody.transform());
    b.sweepFrom = b.lastObjectFrame;
    rigidbody.m_world = this;
    rigidbody.m_proxy = &b;
    // Has to run before the velocities are set below, because it zeroes both of them.
    ApplyMotionType(b);
    // Velocities given before the body was in the world take effect now, once.
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(rigidbody.m_velocity));
        if (!rigidbody.m_freezeRotation) b.body->setAngularVelocity(ToBt(rigidbody.m_angularVelocity));
    }
    rigidbody.m_velocity = Vector3::Zero();
    rigidbody.m_angularVelocity = Vector3::Zero();
    m_bodies.push_back(std::move(proxy));
    // Colliders on this object and below may belong to it now.
    for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>()) {
        // Colliders under a nearer body are marked too; FindBodyFor simply returns that nearer
        // body again. Unregistered ones are skipped, since they look for a body when they are
        // added.
        if (c->m_proxy) c->m_proxy->dirtyAttach = true;
    }
    // Joints that were waiting for this body get another try; Resolve builds only those still
    // marked dirty.
    m_jointsWaiting = true;
    m_dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    m_syncedClock = 0;
    BodyProxy* b = rigidbody.m_proxy;
    if (!b) return;
    // Constraints hold references to the Bullet body, so they must be gone before it is freed. The
    // joints stay registered and dirty, waiting for a body to come back.
    InvalidateJoints(*b);
    // Its colliders find their new place (another body up the tree, or static) at the next resolve.
    for (ColliderProxy* c : b->solids) {
        c->body = nullptr;
        c->placed = false;
        c->dirtyAttach = true;
    }
    for (ColliderProxy* c : b->triggers) {
        c->body = nullptr;
        c->placed = false;
        c->dirtyAttach = true;
    }
    if (b->inWorld) m_world->removeRigidBody(b->body.get());
    rigidbody.m_proxy = nullptr;
    rigidbody.m_world = nullptr;
    // Forces gathered but not yet applied are dropped, so they cannot act if the component is
    // registered again later.
    rigidbody.m_pendingForce = Vector3::Zero();
    rigidbody.m_pendingTorque = Vector3::Zero();
    EraseOwned(m_bodies, b);
    m_dirty = true;
}

void PhysicsWorld::BodyMotionChanged(Rigidbody& rigidbody) {
    m_syncedClock = 0;
    BodyProxy* b = rigidbody.m_proxy;
    if (!b) return;
    const bool wasInWorld = b->inWorld;
    // Collision group and mask are fixed when a body is added, and they differ for kinematic and
    // dynamic bodies, so changing the motion type means taking it out and adding it again.
    if (wasInWorld) m_world->removeRigidBody(b->body.get());
    b->inWorld = false;
    // The hand-over: the body starts from wherever the transform is now, at rest.
    const btTransform frame = ObjectFrame(rigidbody.transform());
    const btTransform t = frame * b->offset;
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->lastObjectFrame = frame;
    b->sweepFrom = frame;
    b->posedAt = 0;
    b->kinematic = rigidbody.m_kinematic;
    rigidbody.m_pendingForce = Vector3::Zero();
    rigidbody.m_pendingTorque = Vector3::Zero();
    ApplyMotionType(*b);
    if (wasInWorld) AddBodyToWorld(*b);
    // The change can make a constraint useful or useless: a joint between two kinematic bodies
    // enters the solver when one of them turns dynamic, and leaves it on the way back.
    for (JointProxy* j : b->joints) PlaceJointInSolver(*j);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rigidbody) {
    m_syncedClock = 0;
    if (BodyProxy* b = rigidbody.m_proxy) {
        ApplyBodySettings(*b);
        // A sleeping body would not show new mass, gravity or drag until something else woke it.
        if (!b->kinematic) b->body->activate(true);
    }
}

void PhysicsWorld::AddJoint(Joint& joint) {
    m_syncedClock = 0;
    if (joint.m_proxy) return;
    auto proxy = std::make_unique<JointProxy>();
    proxy->joint = &joint;
    joint.m_world = this;
    joint.m_proxy = proxy.get();
    m_joints.push_back(std::move(proxy));
    m_jointsWaiting = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    m_syncedClock = 0;
    JointProxy* j = joint.m_proxy;
    if (!j) return;
    RemoveConstraint(*j);
    joint.m_proxy = nullptr;
    joint.m_world = nullptr;
    EraseOwned(m_joints, j);
}

// The old constraint is dropped at once and the new one is built at the next Resolve, so several
// changes in a row cost one build.
void PhysicsWorld::JointChanged(Joint& joint) {
    m_syncedClock = 0;
    if (JointProxy* j = joint.m_proxy) InvalidateJoint(*j);
}

// ---------------------------------------------------------------- bringing Bullet up to date

BodyProxy* PhysicsWorld::FindBodyFor(const Collider& collider) const {
    // The search starts at the collider's own object and the nearest registered body wins. A
    // Rigidbody without a proxy is passed over, so the collider may join one further up; null
    // makes it static.
    for (const Transform* t = &collider.transform(); t; t = t->Parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->m_proxy) return rb->m_proxy;
    }
    return nullptr;
}

// Finds reparenting and scale changes, which no component reports, and marks the colliders they
// affect. It has to run before Resolve, which acts on the marks.
void PhysicsWorld::CheckHierarchy() {
    for (auto& owned : m_colliders) {
        ColliderProxy& c = *owned;
        if (!c.placed) continue;
        const Transform& t = c.collider->transform();
        // Only a new parent or scale up the chain can change the collider's body or shape.
        if (c.checkedAt != 0 && !StructureChangedSince(t, c.checkedAt)) continue;
        c.checkedAt = Transform::Clock();
        Vector3 scale = t.LocalScale();
        bool sameChain = true;
        std::size_t i = 0;
        for (const Transform* p = t.Parent(); p; p = p->Parent(), ++i) {
            // Catches a replaced or added parent. A shortened chain is caught after the loop: with
            // a stored chain of two and one parent left, i ends at 1 and differs from the size.
            if (i >= c.chain.size() || c.chain[i] != p) sameChain = false;
            scale = Vector3::Scale(p->LocalScale(), scale);
        }
        if (i != c.chain.size()) sameChain = false;
        if (!sameChain) {
            c.dirtyAttach = true;
            m_dirty = true;
        }
        // Signs are dropped because shapes are built from the absolute scale, so mirroring an
        // object does not rebuild anything.
        if (!SameScale(Abs(scale), c.builtScale)) {
            c.dirtyShape = true;
            m_dirty = true;
        }
    }
}

// The order matters: placing a collider takes down its body's shape and marks the body, rebuilding
// a body invalidates its joints, and a joint can only be built once its bodies are in the world.
void PhysicsWorld::Resolve() {
    if (m_dirty) {
        for (auto& c : m_colliders) {
            if (c->dirtyAttach || c->dirtyShape || !c->placed) PlaceCollider(*c);
        }
        for (auto& b : m_bodies) {
            if (b->dirtyShape) RebuildBody(*b);
        }
        // Cleared after the loops, because PlaceCollider and DropBodyShape set it again while they
        // work.
        m_dirty = false;
    }
    if (m_jointsWaiting) {
        // Cleared before the loop, because BuildJoint sets it again for a joint that still has to
        // wait; clearing it afterwards would lose that request.
        m_jointsWaiting = false;
        for (auto& j : m_joints) {
            if (j->dirty) BuildJoint(*j);
        }
    }
}

void PhysicsWorld::BuildShape(ColliderProxy& c) {
    const Vector3 scale = Abs(c.collider->transform().LossyScale());
    // Assigning frees the previous shape, so neither Bullet nor a body may still use it.
    // PlaceCollider therefore unplaces the collider first.
    c.shape = c.collider->BuildShape(scale, c.minHalfExtent, c.volume);
    c.shape->setUserPointer(&c);
    c.builtScale = scale;
    c.dirtyShape = false;
}

void PhysicsWorld::UnplaceCollider(ColliderProxy& c) {
    if (c.object && c.object->getBroadphaseHandle()) m_world->removeCollisionObject(c.object.get());
    if (c.body) {
        BodyProxy& b = *c.body;
        // c.trigger is the role the collider was placed with, which picks the list it is in. The
        // component's own flag may already have changed.
        if (c.trigger) {
            EraseValue(b.triggers, &c);
        } else {
            EraseValue(b.solids, &c);
            // The body's shape refers to this collider's: take it down until the rebuild.
            DropBodyShape(b);
        }
    }
    c.body = nullptr;
    c.placed = false;
}

void PhysicsWorld::PlaceCollider(ColliderProxy& c) {
    BodyProxy* target = FindBodyFor(*c.collider);
    const bool trigger = c.collider->m_isTrigger;
    // Compared before UnplaceCollider, which clears body and placed. A collider gets a new serial
    // when it is placed afresh, changes body or changes role; a new shape alone keeps the old one.
    const bool renew = !c.placed || target != c.body || trigger != c.trigger;
    UnplaceCollider(c);
    if (c.dirtyShape || !c.shape) BuildShape(c);
    if (renew) c.serial = m_nextSerial++;
    c.body = target;
    c.trigger = trigger;
    // Triggers and bodiless colliders get a collision object of their own. A solid on a body gets
    // none and becomes part of the body's shape in RebuildBody.
    if (trigger || !target) {
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserPointer(&c);
            c.object->setUserIndex(kColliderObject);
        }
        c.object->setCollisionShape(c.shape.get());
        // Even a trigger on a moving body is static to Bullet, which therefore never moves it;
        // SyncFromScene and SyncTriggersOnBodies carry its pose over from the transform.
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.object->setWorldTransform(ShapeFrame(*c.collider));
        // Triggers pair with nothing inside Bullet's step: the world finds their pairs itself.
        m_world->addCollisionObject(c.object.get(), trigger ? kTriggerGroup : kStaticGroup,
                                    trigger ? 0 : kDynamicGroup);
        // As Bullet does with its own static bodies: scenery never counts as awake, so a body
        // asleep on it costs the step nothing until something wakes it.
        c.object->forceActivationState(ISLAND_SLEEPING);
        if (target) {
            target->triggers.push_back(&c);
            target->minHalfExtent = SmallestHalfExtent(*target);
        }
    } else {
        target->solids.push_back(&c);
        // Takes the body out of the world and marks it dirty, so the body loop in Resolve rebuilds
        // it once however many parts were added.
        DropBodyShape(*target);
    }
    c.chain.clear();
    // The parents are kept in order so that CheckHierarchy can tell a changed chain from one that
    // only moved.
    for (const Transform* p = c.collider->transform().Parent(); p; p = p->Parent()) c.chain.push_back(p);
    c.placed = true;
    c.dirtyAttach = false;
    // Zero stamps make the next CheckHierarchy and sync look at this collider once, whatever the
    // clock says.
    c.checkedAt = 0;
    c.posedAt = 0;
}

void PhysicsWorld::DropBodyShape(BodyProxy& b) {
    if (b.inWorld) m_world->removeRigidBody(b.body.get());
    b.inWorld = false;
    // The body is pointed at the empty shape before the compound is freed; the other order would
    // leave it with a dangling shape pointer for a moment.
    b.body->setCollisionShape(m_emptyShape.get());
    b.compound.reset();
    b.dirtyShape = true;
    m_dirty = true;
}

// Gathers the solids into one shape and works out offset, the pose of the Bullet body frame within
// the object's frame. Everywhere else relies on body = object * offset, and on its inverse when
// poses are written back. The body leaves the world meanwhile and is added again with the new
// shape.
void PhysicsWorld::RebuildBody(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    if (b.inWorld) m_world->removeRigidBody(b.body.get());
    b.inWorld = false;
    const btTransform frame = ObjectFrame(rb.transform());
    const btTransform toObject = frame.inverse();
    b.solidFrames.clear();
    b.hasChildParts = false;
    for (ColliderProxy* s : b.solids) {
        // Kept in the object's frame, so that UpdateChildParts can tell when a part has moved
        // relative to the body.
        b.solidFrames.push_back(toObject * ShapeFrame(*s->collider));
        if (&s->collider->gameObject() != &rb.gameObject()) b.hasChildParts = true;
    }
    b.compound.reset();
    btCollisionShape* shape = m_emptyShape.get();
    btVector3 inertia(0.1f, 0.1f, 0.1f);  // a shapeless body turns like a half-metre ball
    b.offset.setIdentity();
    // One solid needs no compound: its shape is used directly and the body frame is laid on the
    // shape's own frame, which puts the centre of mass at the shape's origin.
    if (b.solids.size() == 1) {
        shape = b.solids[0]->shape.get();
        b.offset = b.solidFrames[0];
        // Inertia is computed for mass 1 and multiplied by the real mass in ApplyBodySettings, so
        // changing the mass needs no rebuild.
        shape->calculateLocalInertia(1.0f, inertia);
    } else if (b.solids.size() > 1) {
        // Mass spread by volume; the body frame sits at the centre of mass on the principal axes.
        btCompoundShape gathered(false, int(b.solids.size()));
        std::vector<btScalar> masses;
        float totalVolume = 0;
        for (ColliderProxy* s : b.solids) totalVolume += s->volume;
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            gathered.addChildShape(b.solidFrames[i], b.solids[i]->shape.get());
            // Shares add up to 1: volumes 3 and 1 give 0.75 and 0.25. If no part has volume, equal
            // shares avoid a division by zero.
            masses.push_back(totalVolume > 0 ? b.solids[i]->volume / totalVolume
                                             : 1.0f / float(b.solids.size()));
        }
        btTransform principal;
        gathered.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        b.offset = principal;
        // The first argument asks Bullet for a bounding tree over the children, which is used only
        // above eight parts.
        b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
        const btTransform toBody = principal.inverse();
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            // Undoing the principal transform keeps each part where it was: offset * (toBody *
            // frame) is the original frame again.
            b.compound->addChildShape(toBody * b.solidFrames[i], b.solids[i]->shape.get());
        }
        shape = b.compound.get();
    }
    b.inertiaPerMass = inertia;
    b.body->setCollisionShape(shape);
    const btTransform t = frame * b.offset;
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    // Recording the frame keeps the next sync from reading the rebuilt pose as a teleport.
    b.lastObjectFrame = frame;
    b.posedAt = 0;
    // Must be known before ApplyBodySettings, which derives the continuous collision sizes from
    // it.
    b.minHalfExtent = SmallestHalfExtent(b);
    AddBodyToWorld(b);
    ApplyBodySettings(b);
    // Joint frames sit in the body frame, which may have moved: rebuild them.
    InvalidateJoints(b);
    b.dirtyShape = false;
}

void PhysicsWorld::ApplyMotionType(BodyProxy& b) {
    btRigidBody& body = *b.body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    // Both bits are cleared first, so a switch in either direction starts from a plain dynamic
    // object.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // setMassProps(0) marks the body static; a kinematic one must stay on Bullet's moving
        // list, where it gets its velocity from its moves.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        body.setMassProps(b.rigidbody->m_mass, b.inertiaPerMass * b.rigidbody->m_mass);
        // A plain state change is ignored while DISABLE_DEACTIVATION is set, so a body that was
        // kinematic has to be forced out of it before it can ever sleep.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    ApplyBodySettings(b);
}

void PhysicsWorld::ApplyBodySettings(BodyProxy& b) {
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rigidbody;
    if (!b.kinematic) {
        // Mass goes in before gravity because Bullet stores gravity as a force, scaled by the mass
        // the body has at that moment.
        body.setMassProps(rb.m_mass, b.inertiaPerMass * rb.m_mass);
        body.updateInertiaTensor();
    }
    if (rb.m_useGravity && !b.kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(m_gravity));
    } else {
        // Zero gravity alone would not last: Bullet gives a dynamic body the world's gravity when
        // it is added, unless this flag is set.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setAngularFactor(rb.m_freezeRotation ? 0.0f : 1.0f);
    // The factor blocks new turning from torques and contacts but leaves spin already present, so
    // that is removed as well.
    if (rb.m_freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    if (rb.m_continuous && !b.kinematic && b.minHalfExtent > 0) {
        // A half extent of 0.1 gives a threshold of 0.05 and a swept sphere of radius 0.08: a move
        // beyond half the half extent in one step is swept, with a sphere smaller than the
        // thinnest part. Zero in the other branch turns the sweep off.
        body.setCcdMotionThreshold(0.5f * b.minHalfExtent);
        body.setCcdSweptSphereRadius(0.8f * b.minHalfExtent);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
}

void PhysicsWorld::AddBodyToWorld(BodyProxy& b) {
    int group = b.kinematic ? kKinematicGroup : kDynamicGroup;
    // Bullet pairs two objects only if each one's mask accepts the other's group. Scenery and
    // kinematic bodies accept only dynamic ones, so a solid pair without a dynamic body never
    // forms.
    int mask = b.kinematic ? kDynamicGroup : (kStaticGroup | kKinematicGroup | kDynamicGroup);
    if (b.solids.empty()) {
        // No solid collider: simulated, but it touches nothing.
        group = kShapelessGroup;
        mask = 0;
    }
    m_world->addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
}

// Follows solids on child objects that moved relative to the body, as an animated limb does,
// without a full rebuild. Mass and inertia stay as RebuildBody left them.
void PhysicsWorld::UpdateChildParts(BodyProxy& b, const btTransform& objectFrame) {
    const btTransform toObject = objectFrame.inverse();
    const GameObject& own = b.rigidbody->gameObject();
    bool changed = false;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        // A collider on the body's own object moves rigidly with it, so its relative frame cannot
        // change by movement.
        if (&b.solids[i]->collider->gameObject() == &own) continue;
        btTransform rel = toObject * ShapeFrame(*b.solids[i]->collider);
        if (!SameFrame(rel, b.solidFrames[i])) {
            b.solidFrames[i] = rel;
            changed = true;
        }
    }
    if (!changed) return;
    if (b.compound) {
        const btTransform toBody = b.offset.inverse();
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            // The false puts off the bounding box, which is then recomputed once after all the
            // children instead of once for each.
            b.compound->updateChildTransform(int(i), toBody * b.solidFrames[i], false);
        }
        b.compound->recalculateLocalAabb();
        return;
    }
    // A single part on a child object is the body's frame itself: move the body with it.
    b.offset = b.solidFrames[0];
    // A kinematic body is left alone here because SyncFromScene sets its pose right after this
    // call with the new offset. Writing its interpolation pose would lose the movement Bullet
    // takes its velocity from.
    if (!b.kinematic) {
        const btTransform t = objectFrame * b.offset;
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
    }
    InvalidateJoints(b);
}

// The frames stored on the joint are left untouched, so a constraint rebuilt after a collider
// change keeps its rest pose even if the bodies have moved since.
void PhysicsWorld::InvalidateJoint(JointProxy& j) {
    RemoveConstraint(j);
    j.dirty = true;
    m_jointsWaiting = true;
}

void PhysicsWorld::InvalidateJoints(BodyProxy& b) {
    // Each removal takes the joint off b.joints.
    while (!b.joints.empty()) {
        JointProxy* j = b.joints.back();
        InvalidateJoint(*j);
        // RemoveConstraint only clears the lists of the bodies the joint is linked to. If this
        // body were not one of them the entry would remain, and without this line the loop would
        // not end.
        if (!b.joints.empty() && b.joints.back() == j) b.joints.pop_back();
    }
}

void PhysicsWorld::PlaceJointInSolver(JointProxy& j) {
    // Between two kinematic bodies (or a kinematic one and the world) a constraint can move
    // nothing: it waits outside the solver until one of its bodies turns dynamic. A standing
    // enemy's ragdoll costs the step nothing this way.
    const bool needed =
        j.constraint && j.own && (!j.own->kinematic || (j.connected && !j.connected->kinematic));
    // Makes repeated calls harmless: the constraint is added or removed only when its state really
    // changes.
    if (needed == j.inSolver) return;
    if (needed) {
        // Bullet's second argument disables collisions between the linked bodies, hence the
        // negation.
        m_world->addConstraint(j.constraint.get(), !j.joint->m_enableCollision);
    } else {
        m_world->removeConstraint(j.constraint.get());
    }
    j.inSolver = needed;
}

// Takes the constraint out of the solver before freeing it, then unlinks both bodies. Calling it
// on a joint that was never built does nothing, so BuildJoint can start with it.
void PhysicsWorld::RemoveConstraint(JointProxy& j) {
    if (j.constraint && j.inSolver) m_world->removeConstraint(j.constraint.get());
    j.inSolver = false;
    j.constraint.reset();
    if (j.own) EraseValue(j.own->joints, &j);
    if (j.connected) EraseValue(j.connected->joints, &j);
    j.own = nullptr;
    j.connected = nullptr;
}

void PhysicsWorld::BuildJoint(JointProxy& j) {
    Joint& joint = *j.joint;
    RemoveConstraint(j);
    Rigidbody* ownBody = joint.GetComponent<Rigidbody>();
    BodyProxy* own = ownBody ? ownBody->m_proxy : nullptr;
    Rigidbody* otherBody = joint.m_connected.Get();
    BodyProxy* other = otherBody ? otherBody->m_proxy : nullptr;
    // Only a joint that was given a connected body waits for one; without a connection it is tied
    // to the world.
    const bool otherMissing = joint.m_hasConnected && (!other || !other->inWorld);
    if (!own || !own->inWorld || otherMissing) {
        if (!j.warnedWaiting) {
            if (!ownBody || !ownBody->Enabled()) {
                Log::Warning(
                    "Joint: '{}' has no enabled Rigidbody on its object; it does nothing until one comes",
                    joint.Name());
            } else {
                Log::Debug("Joint: '{}' waits for its connected body", joint.Name());
            }
        }
        // Limits the message to one per wait; a successful build clears the flag, so a later wait
        // is logged again.
        j.warnedWaiting = true;
        // A connected body that is gone for good never comes back; stop asking.
        if (joint.m_hasConnected && !otherBody) {
            j.dirty = false;
        } else {
            m_jointsWaiting = true;
        }
        return;
    }
    if (own == other) {
        Log::Error("Joint: '{}' is connected to its own rigid body; it does nothing", joint.Name());
        j.dirty = false;
        return;
    }
    if (!joint.m_framesKnown) {
        // First build: the current relative pose becomes the rest pose.
        const Transform& t = joint.transform();
        const btTransform world(ToBt((t.Rotation() * joint.LocalFrameRotation()).Normalized()),
                                ToBt(t.TransformPoint(joint.m_anchor)));
        // Rest frames are stored relative to the objects, not the Bullet bodies, because offset
        // changes whenever colliders are added or removed. The conversion to body frames is done
        // at each build, further down.
        const btTransform inOwn = ObjectFrame(ownBody->transform()).inverse() * world;
        const btTransform inOther = other ? ObjectFrame(otherBody->transform()).inverse() * world : world;
        joint.m_ownFramePosition = FromBt(inOwn.getOrigin());
        joint.m_ownFrameRotation = FromBt(inOwn.getRotation());
        joint.m_connectedFramePosition = FromBt(inOther.getOrigin());
        joint.m_connectedFrameRotation = FromBt(inOther.getRotation());
        joint.m_framesKnown = true;
    }
    const btTransform inOwn(ToBt(joint.m_ownFrameRotation), ToBt(joint.m_ownFramePosition));
    const btTransform inOther(ToBt(joint.m_connectedFrameRotation), ToBt(joint.m_connectedFramePosition));
    const btTransform ownFrame = own->offset.inverse() * inOwn;
    const btTransform otherFrame = other ? other->offset.inverse() * inOther : inOther;
    // With nothing connected, Bullet's shared fixed body stands in, and inOther is then simply a
    // world pose.
    btRigidBody& connected = other ? *other->body : btTypedConstraint::getFixedBody();
    // The connected body comes first and the joint's own body second, and the two frames follow
    // the same order; swapping one pair alone would attach each frame to the wrong body.
    j.constraint = joint.CreateConstraint(connected, *own->body, otherFrame, ownFrame);
    j.own = own;
    j.connected = other;
    own->joints.push_back(&j);
    if (other) other->joints.push_back(&j);
    PlaceJointInSolver(j);
    own->body->activate(true);
    if (other) other->body->activate(true);
    j.dirty = false;
    j.warnedWaiting = false;
}

// Carries scene poses into Bullet. With forStep it also applies pending forces and damping;
// without it, bounding boxes of moved bodies are refreshed at once, because no step follows to do
// it.
void PhysicsWorld::SyncFromScene(bool forStep) {
    const float dt = Time::FixedDeltaTime();
    m_anyChildParts = false;
    for (auto& owned : m_bodies) {
        BodyProxy& b = *owned;
        if (!b.inWorld) continue;
        m_anyChildParts = m_anyChildParts || b.hasChildParts;
        Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        // Nothing above the body changed since its pose was last read or written: nothing to take up.
        const bool unchanged =
            !b.hasChildParts && b.posedAt != 0 && !ChainChangedSince(rb.transform(), b.posedAt);
        if (!unchanged) {
            const btTransform frame = ObjectFrame(rb.transform());
            b.posedAt = Transform::Clock();
            if (b.hasChildParts) UpdateChildParts(b, frame);
            if (b.kinematic) {
                // Only the pose: Bullet derives the kinematic velocity from the previous one.
                body.setWorldTransform(frame * b.offset);
                b.lastObjectFrame = frame;
                if (!forStep) m_world->updateSingleAabb(&body);
            } else if (!SameFrame(frame, b.lastObjectFrame)) {
                // Game code moved a dynamic body's transform: a teleport.
                const btTransform t = frame * b.offset;
                body.setWorldTransform(t);
                body.setInterpolationWorldTransform(t);
                body.activate(true);
                b.lastObjectFrame = frame;
                // The sweep start moves along, so the jump itself does not count as path
                // travelled.
                b.sweepFrom = frame;
                if (!forStep) m_world->updateSingleAabb(&body);
            }
        }
        if (b.kinematic || !forStep) continue;
        if (rb.m_pendingForce != Vector3::Zero() || rb.m_pendingTorque != Vector3::Zero()) {
            body.applyCentralForce(ToBt(rb.m_pendingForce));
            body.applyTorque(ToBt(rb.m_pendingTorque));
            body.activate(true);
            // A pending force acts for one step only: it is handed over here and then cleared.
            rb.m_pendingForce = Vector3::Zero();
            rb.m_pendingTorque = Vector3::Zero();
        }
        // Damping depends on the step length as well as on drag, so a new fixed delta also
        // recomputes it. Otherwise the cached values save two power calls per body and step.
        if (b.dampingStep != dt || b.dampingDrag != rb.m_drag || b.dampingAngularDrag != rb.m_angularDrag) {
            body.setDamping(DampingFor(rb.m_drag, dt), DampingFor(rb.m_angularDrag, dt));
            b.dampingStep = dt;
            b.dampingDrag = rb.m_drag;
            b.dampingAngularDrag = rb.m_angularDrag;
        }
    }
    for (auto& owned : m_colliders) {
        ColliderProxy& c = *owned;
        // Solids that belong to a body have no object in the world and were covered by the body
        // loop above.
        if (!c.object || !c.object->getBroadphaseHandle()) continue;
        if (c.posedAt != 0 && !ChainChangedSince(c.collider->transform(), c.posedAt)) continue;
        const btTransform f = ShapeFrame(*c.collider);
        c.posedAt = Transform::Clock();
        // A change somewhere up the chain need not move this collider; if its frame is the same,
        // the broadphase is left alone.
        if (SameFrame(f, c.object->getWorldTransform())) continue;
        c.object->setWorldTransform(f);
        m_world->updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::WriteBack() {
    // Reused step to step (no allocation once it has grown); (depth, index in m_bodies, body).
    std::vector<WriteBackEntry>& order = m_writeBackOrder;
    order.clear();
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        BodyProxy& b = *m_bodies[i];
        // Kinematic poses belong to the scene and sleeping bodies have not moved, so neither is
        // written back.
        if (!b.inWorld || b.kinematic || !b.body->isActive()) continue;
        int depth = 0;
        for (const Transform* p = b.rigidbody->transform().Parent(); p; p = p->Parent()) ++depth;
        order.push_back({depth, i, &b});
    }
    // Parents first: a child's world pose is set against its parent's new one. Ties keep the
    // bodies' order (as a stable sort would, without its buffer).
    std::sort(order.begin(), order.end(), [](const WriteBackEntry& x, const WriteBackEntry& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.index < y.index;
    });
    for (const WriteBackEntry& entry : order) {
        BodyProxy* b = entry.body;
        // Undoes the offset, from body = object * offset, to get the object's frame.
        const btTransform frame = b->body->getWorldTransform() * b->offset.inverse();
        SetWorldFrame(b->rigidbody->transform(), frame);
        b->lastObjectFrame = frame;
        // Stamped after SetWorldFrame, so that the write just made does not look like a change by
        // game code. A child body is written after its parent and so gets the later stamp.
        b->posedAt = Transform::Clock();
        // Bullet refreshed the boxes before it moved the bodies, so they lag one step behind; the
        // trigger search and later queries need the new place.
        m_world->updateSingleAabb(b->body.get());
    }
}

// Triggers follow transforms, which WriteBack has just moved, so this comes after it. Only
// triggers on bodies are visited, since the step moves nothing else.
void PhysicsWorld::SyncTriggersOnBodies() {
    for (auto& owned : m_bodies) {
        for (ColliderProxy* c : owned->triggers) {
            if (!c->object || !c->object->getBroadphaseHandle()) continue;
            if (c->posedAt != 0 && !ChainChangedSince(c->collider->transform(), c->posedAt)) continue;
            const btTransform f = ShapeFrame(*c->collider);
            c->posedAt = Transform::Clock();
            if (SameFrame(f, c->object->getWorldTransform())) continue;
            c->object->setWorldTransform(f);
            m_world->updateSingleAabb(c->object.get());
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    // Nothing in the scene moved or changed since the last full sync: it would find nothing.
    // (A body with parts on child objects is read again at every sync, so it never skips.)
    if (m_syncedClock != 0 && m_syncedClock == Transform::Clock() && !m_dirty && !m_jointsWaiting) return;
    CheckHierarchy();
    Resolve();
    SyncFromScene(false);
    // The clock is read after the sync, so any later transform change makes it differ and the next
    // call does the work again.
    m_syncedClock = m_anyChildParts ? 0 : Transform::Clock();
}

void PhysicsWorld::FixedStep() {
    const float dt = Time::FixedDeltaTime();
    // The step is about to move bodies, so whatever the last sync established no longer holds.
    m_syncedClock = 0;
    CheckHierarchy();
    Resolve();
    SyncFromScene(true);
    // With zero substeps Bullet advances once by exactly dt, without collecting leftover time or
    // interpolating, so one call here is always one simulation step.
    m_world->stepSimulation(dt, 0, dt);
    WriteBack();

    SyncTriggersOnBodies();
    // Begin opens the step's contact record, the search and the sweep of fast bodies run next, and
    // Finish closes it. Both searches have to lie between the two.
    m_contacts->Begin();
    FindTriggerPairs();
    SweepFastBodies();
    ++m_steps;
    // Game code from here on.
    m_contacts->Finish();
}

}  // namespace engine
