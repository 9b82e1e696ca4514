/*
 * Entry point for scene queries and world settings: it checks the arguments and hands each call to
 * the PhysicsWorld module of the current engine. Query results are emptied before the check, so a
 * refused query leaves no stale hits behind. The overloads that return a vector or take no hit
 * forward to the ones that fill a caller's object, which keeps the checks in one place.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using namespace physics_internal;

namespace {

constexpr float kMaxRayLength = 1e6f;

/// Checks a ray; false (logged) when nothing sensible can be cast.
bool CheckRay(const char* query, Vector3 origin, Vector3& direction, float& maxDistance) {
    // Distance is tested for NaN only: infinity is accepted here and cut to kMaxRayLength below.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Warning("Physics::{}: non-finite ray ({}, {}, {}) -> ({}, {}, {}); nothing cast", query,
                     origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
        return false;
    }
    // This is a squared length, so directions shorter than about 1e-6 count as zero.
    if (direction.SqrMagnitude() < 1e-12f) {
        Log::Warning("Physics::{}: zero ray direction; nothing cast", query);
        return false;
    }
    // The world gets a unit direction, so maxDistance stays in world units: (0, 0, 5) with
    // distance 10 reaches 10 units, not 50.
    direction = direction.Normalized();
    // Zero or negative reach is a quiet miss, without a log line.
    if (maxDistance <= 0.0f) return false;
    if (maxDistance > kMaxRayLength) maxDistance = kMaxRayLength;
    return true;
}

PhysicsWorld& World() {
    return Engine::Current().GetModule<PhysicsWorld>();
}

}  // namespace

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, hits, maxDistance, triggers);
    return hits;
}

void Physics::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                         QueryTriggers triggers) {
    hits.clear();
    if (!CheckRay("RaycastAll", origin, direction, maxDistance)) return;
    World().RaycastAll(origin, direction, maxDistance, triggers, hits);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      QueryTriggers triggers) {
    hit = RaycastHit{};
    if (!CheckRay("Raycast", origin, direction, maxDistance)) return false;
    return World().RaycastNearest(origin, direction, maxDistance, triggers, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, QueryTriggers triggers) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, found, triggers);
    return found;
}

void Physics::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& found,
                            QueryTriggers triggers) {
    found.clear();
    // Radius zero passes and asks about a single point; infinity is refused here, unlike a ray's
    // distance.
    if (!IsFinite(center) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("Physics::OverlapSphere: bad sphere at ({}, {}, {}) radius {}; nothing found", center.x,
                     center.y, center.z, radius);
        return;
    }
    World().OverlapSphere(center, radius, triggers, found);
}

void Physics::IgnoreLayerContacts(int a, int b, bool ignore) {
    World().IgnoreLayerContacts(a, b, ignore);
}

bool Physics::LayerContactsIgnored(int a, int b) {
    return World().LayerContactsIgnored(a, b);
}

Vector3 Physics::Gravity() {
    return World().Gravity();
}

void Physics::SetGravity(Vector3 gravity) {
    World().SetGravity(gravity);
}

}  // namespace engine
