// PhysicsWorld: trigger pairs, sweeps of fast bodies, ray casts and overlaps.

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BodyProxy.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/ColliderProxy.h"
#include "engine/physics/internal/CollisionGroups.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/QueryScratch.h"

namespace engine {

using namespace physics_internal;

namespace {

// Finds trigger pairs and answers ray casts and overlaps against the Bullet world. The user index
// and user pointer on each Bullet object lead back to a collider that stands as its own object, or
// to a body whose solids share one object. FindTriggerPairs and SweepFastBodies pass pairs to the
// contact tracker, while the queries call SyncTransforms first and then turn Bullet's hits into
// engine colliders. All of them collect into lists kept in m_scratch, which are emptied before
// use, so a list's contents last only until the next call that uses it.
const ColliderProxy* AsCollider(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject ? static_cast<const ColliderProxy*>(o->getUserPointer())
                                                : nullptr;
}

const BodyProxy* AsBody(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject ? static_cast<const BodyProxy*>(o->getUserPointer()) : nullptr;
}

/// Whether a query looks at this object at all.
bool Queryable(const btCollisionObject* o, QueryTriggers triggers) {
    if (const ColliderProxy* c = AsCollider(o)) return triggers == QueryTriggers::Include || !c->trigger;
    // A body without solids has no collider to report, so queries pass it by.
    if (const BodyProxy* b = AsBody(o)) return !b->solids.empty();
    return false;
}

/// Whether every solid of a body sits on a layer that forms no pairs with `layer` (then no
/// narrow-phase test is needed: the tracker would drop whatever it found).
bool BodyIgnoresLayer(const BodyProxy& b, int layer, const ContactTracker& contacts) {
    // One solid on a layer that does form pairs is enough to need the test. A body with no solids
    // would yield true here, but FindTriggerPairs drops it beforehand.
    for (const ColliderProxy* s : b.solids) {
        if (!contacts.LayersIgnored(layer, s->collider->Layer())) return false;
    }
    return true;
}

/// Everything whose broadphase box overlaps a box.
struct BoxCandidates : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

/// Collects the collider pairs that really overlap (distance at or below zero).
struct PairTest : btCollisionWorld::ContactResultCallback {
    ContactTracker* tracker = nullptr;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points of shapes that are close but still apart: a distance of 0.004
        // is dropped here, -0.002 counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The collider is read from the shape, not the object, because a body's object can stand
        // for several solids. A shape with no user pointer forms no pair.
        auto* a = static_cast<const ColliderProxy*>(w0->getCollisionShape()->getUserPointer());
        auto* b = static_cast<const ColliderProxy*>(w1->getCollisionShape()->getUserPointer());
        // This runs for each contact point, so the same pair can reach the tracker several times
        // in one test.
        if (a && b && (a->trigger || b->trigger)) tracker->Add(*a, *b);
        return 0;
    }
};

/// Every object a moving collider's sweep crosses, not just the first.
struct SweepAll : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world = nullptr;
    const ColliderProxy* mover = nullptr;
    const BodyProxy* body = nullptr;
    std::vector<std::pair<const btCollisionObject*, int>>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A null body (scenery) differs from the moving one and so stays eligible. Two solids are
        // no trigger pair, so one side must be a trigger.
        if (const ColliderProxy* c = AsCollider(o)) return c->body != body && (mover->trigger || c->trigger);
        // A body's object holds only its solids, so it matters only to a mover that is a trigger.
        if (const BodyProxy* b = AsBody(o)) return b != body && mover->trigger && !b->solids.empty();
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex, which ColliderOf
        // later uses to pick the solid; -1 means no such index was given.
        hits->emplace_back(r.m_hitCollisionObject,
                           r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        return m_closestHitFraction;  // left at 1: keep looking past this hit
    }
};

// Collects the hits of one ray, either all of them or just the nearest. With nearestOnly, each hit
// lowers m_closestHitFraction, so Bullet skips whatever lies beyond it and a later hit can simply
// replace the stored one: hits at 0.7 and then 0.3 leave only 0.3. Otherwise the fraction stays at
// 1 and nothing is cut off.
struct RayHits : btCollisionWorld::RayResultCallback {
    using Hit = QueryScratch::RayHit;
    QueryTriggers triggers = QueryTriggers::Include;
    bool nearestOnly = false;
    std::vector<Hit>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A normal is a direction, so only the object's rotation is applied, not its position.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A zero normal is kept as it is, since normalizing it would divide by zero.
        Hit hit{r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                r.m_hitFraction, n.length2() > 0 ? n.normalized() : n};
        if (nearestOnly) {
            m_closestHitFraction = r.m_hitFraction;
            hits->assign(1, hit);
        } else {
            hits->push_back(hit);
        }
        return m_closestHitFraction;
    }
};

// Gathers the colliders that touch a probe object. A collider is added once per contact point, so
// the list may hold repeats, which OverlapSphere removes.
struct OverlapAll : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    QueryTriggers triggers = QueryTriggers::Include;
    std::vector<const ColliderProxy*>* found = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        for (const btCollisionObjectWrapper* w : {w0, w1}) {
            // The probe may be on either side of the pair, so both are looked at and the probe's
            // own is skipped.
            if (w->getCollisionObject() == probe) continue;
            if (auto* c = static_cast<const ColliderProxy*>(w->getCollisionShape()->getUserPointer())) {
                found->push_back(c);
            }
        }
        return 0;
    }
};

}  // namespace

// Turns a Bullet hit into the collider it belongs to, or nullptr when there is none, which callers
// must check. For a compound body the child index is used directly as an index into solids, so
// solids must stay in the same order as the compound's children.
ColliderProxy* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (const ColliderProxy* c = AsCollider(object)) return const_cast<ColliderProxy*>(c);
    const BodyProxy* b = AsBody(object);
    if (!b) return nullptr;
    // With a single solid the child index is ignored, as it may be -1.
    if (!b->compound) return b->solids.size() == 1 ? b->solids[0] : nullptr;
    if (childIndex < 0 || std::size_t(childIndex) >= b->solids.size()) return nullptr;
    return b->solids[std::size_t(childIndex)];
}

// ---------------------------------------------------------------- trigger pairs

void PhysicsWorld::FindTriggerPairs() {
    // Only the trigger's box is grown by this, so a gap of 0.008 on an axis is still tested and
    // one of 0.02 is skipped.
    const btVector3 kNearEnough(0.01f, 0.01f, 0.01f);
    std::vector<btCollisionObject*>& candidates = m_scratch->candidates;
    BoxCandidates box;
    box.out = &candidates;
    PairTest test;
    test.tracker = m_contacts.get();
    for (auto& owned : m_colliders) {
        ColliderProxy& c = *owned;
        // A trigger without a broadphase handle is not in the Bullet world, so there is nothing to
        // test.
        if (!c.trigger || !c.object || !c.object->getBroadphaseHandle()) continue;
        const int layer = c.collider->Layer();
        btVector3 lo, hi;
        c.shape->getAabb(c.object->getWorldTransform(), lo, hi);
        // BoxCandidates only appends, so the previous trigger's candidates must go first.
        candidates.clear();
        m_broadphase->aabbTest(lo, hi, box);
        for (btCollisionObject* o : candidates) {
            if (o == c.object.get()) continue;
            if (const ColliderProxy* other = AsCollider(o)) {
                // Scenery against scenery never pairs; a body's own colliders never pair.
                if (!c.body && !other->body) continue;
                if (c.body && c.body == other->body) continue;
                // Two triggers: tested once, from the one that joined first.
                if (other->trigger && other->serial < c.serial) continue;
                if (m_contacts->LayersIgnored(layer, other->collider->Layer())) continue;
            } else if (const BodyProxy* b = AsBody(o)) {
                // The second check keeps a body's trigger from pairing with that body's own
                // solids.
                if (b->solids.empty() || b == c.body) continue;
                if (BodyIgnoresLayer(*b, layer, *m_contacts)) continue;
            } else {
                continue;
            }
            // Boxes more than a centimetre apart cannot hold shapes that touch (the shapes' boxes
            // bound them, margins included): the narrow phase would find nothing. The broadphase's
            // boxes are padded, so this skips about a third of its candidates in a busy scene.
            btVector3 otherLo, otherHi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), otherLo, otherHi);
            if (!TestAabbAgainstAabb2(lo - kNearEnough, hi + kNearEnough, otherLo, otherHi)) continue;
            m_world->contactPairTest(c.object.get(), o, test);
        }
    }
}

void PhysicsWorld::SweepFastBodies() {
    m_lastSweeps = 0;
    for (auto& owned : m_bodies) {
        BodyProxy& b = *owned;
        if (!b.inWorld) continue;
        const btTransform& to = b.lastObjectFrame;
        const btScalar moved = (to.getOrigin() - b.sweepFrom.getOrigin()).length();
        // The new rotation is combined with the old origin, so the comparison sees turning alone
        // and not travel.
        const bool turned = !SameFrame(btTransform(to.getBasis(), b.sweepFrom.getOrigin()), b.sweepFrom);
        const bool moving = moved > btScalar(1e-6) || turned;
        // Fast: moved further than its smallest collider is thick, so it may have skipped a trigger.
        if (moving && (b.rigidbody->m_continuous || moved > b.minHalfExtent)) SweepBody(b, to);
        // Updated even when no sweep ran; otherwise the next step would measure and sweep from an
        // outdated pose.
        b.sweepFrom = to;
    }
}

// Casts each convex collider of the body from its pose at sweepFrom to its pose at `to`, and adds
// a pair for everything crossed. Callers must update sweepFrom only afterwards.
void PhysicsWorld::SweepBody(BodyProxy& b, const btTransform& to) {
    std::vector<std::pair<const btCollisionObject*, int>>& hits = m_scratch->sweepHits;
    SweepAll sweep;
    sweep.world = this;
    sweep.body = &b;
    sweep.hits = &hits;
    auto cast = [&](const ColliderProxy& mover, const btTransform& inObject) {
        // Bullet can sweep only convex shapes, and the cast below relies on this check.
        if (!mover.shape->isConvex()) return;
        hits.clear();
        sweep.mover = &mover;
        sweep.m_closestHitFraction = 1;
        m_world->convexSweepTest(static_cast<const btConvexShape*>(mover.shape.get()), b.sweepFrom * inObject,
                                 to * inObject, sweep);
        ++m_lastSweeps;
        for (auto [object, child] : hits) {
            if (ColliderProxy* hit = ColliderOf(object, child)) m_contacts->Add(mover, *hit);
        }
    };
    for (std::size_t i = 0; i < b.solids.size(); ++i) cast(*b.solids[i], b.solidFrames[i]);
    // Triggers have their own objects, already at the new pose, so their offset from the body is
    // worked out backwards. With the body at x = 5 and its trigger at x = 6 the offset is 1; if
    // the body came from x = 2, the trigger is swept from 3 to 6.
    const btTransform toObject = to.inverse();
    for (ColliderProxy* t : b.triggers) {
        if (t->object) cast(*t, toObject * t->object->getWorldTransform());
    }
}

// ---------------------------------------------------------------- queries

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, QueryTriggers triggers,
                              std::vector<RaycastHit>& hits) {
    hits.clear();
    // Brings in scene changes made since the last step, so the ray meets colliders where their
    // transforms are now.
    SyncTransforms();
    RayHits ray;
    ray.triggers = triggers;
    ray.hits = &m_scratch->rayHits;
    ray.hits->clear();
    m_world->rayTest(ToBt(origin), ToBt(origin + direction * maxDistance), ray);
    // Bullet reports in tree order; ties keep it (an insertion sort: stable, and a ray crosses a
    // handful of colliders).
    std::vector<RayHits::Hit>& found = *ray.hits;
    for (std::size_t i = 1; i < found.size(); ++i) {
        const RayHits::Hit h = found[i];
        std::size_t j = i;
        // The strict comparison leaves equal fractions in their reported order.
        for (; j > 0 && h.fraction < found[j - 1].fraction; --j) found[j] = found[j - 1];
        found[j] = h;
    }
    for (const RayHits::Hit& h : found) {
        ColliderProxy* c = ColliderOf(h.object, h.child);
        if (!c) continue;
        RaycastHit hit;
        hit.collider = c->collider;
        hit.rigidbody = c->body ? c->body->rigidbody : nullptr;
        // The fraction runs along the whole ray, so 0.25 of a maxDistance of 40 gives 10. This is
        // a true distance only because direction has unit length.
        hit.distance = float(h.fraction) * maxDistance;
        hit.point = origin + direction * hit.distance;
        hit.normal = FromBt(h.normal);
        hits.push_back(hit);
    }
}

// Works like RaycastAll, but the callback keeps at most one hit, so no sorting is needed. `hit` is
// written only after both early returns, so a miss leaves the caller's value untouched.
bool PhysicsWorld::RaycastNearest(Vector3 origin, Vector3 direction, float maxDistance,
                                  QueryTriggers triggers, RaycastHit& hit) {
    SyncTransforms();
    RayHits ray;
    ray.triggers = triggers;
    ray.nearestOnly = true;
    ray.hits = &m_scratch->rayHits;
    ray.hits->clear();
    m_world->rayTest(ToBt(origin), ToBt(origin + direction * maxDistance), ray);
    if (ray.hits->empty()) return false;
    const RayHits::Hit& h = ray.hits->front();
    ColliderProxy* c = ColliderOf(h.object, h.child);
    if (!c) return false;
    hit.collider = c->collider;
    hit.rigidbody = c->body ? c->body->rigidbody : nullptr;
    hit.distance = float(h.fraction) * maxDistance;
    hit.point = origin + direction * hit.distance;
    hit.normal = FromBt(h.normal);
    return true;
}

void PhysicsWorld::OverlapSphere(Vector3 center, float radius, QueryTriggers triggers,
                                 std::vector<Collider*>& found) {
    found.clear();
    SyncTransforms();
    // A radius of 0 becomes 0.0001, so a point query still has a small sphere to test with.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world; contactTest only needs it for
    // the length of the call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapAll overlap;
    overlap.probe = &probe;
    overlap.triggers = triggers;
    overlap.found = &m_scratch->overlaps;
    overlap.found->clear();
    m_world->contactTest(&probe, overlap);
    std::vector<const ColliderProxy*>& touching = *overlap.found;
    // Sorting puts repeats side by side, which std::unique needs, and makes the result independent
    // of Bullet's reporting order: serials 7, 2, 7 come out as 2, 7.
    std::sort(touching.begin(), touching.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->serial < b->serial; });
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    for (const ColliderProxy* c : touching) found.push_back(c->collider);
}

}  // namespace engine
