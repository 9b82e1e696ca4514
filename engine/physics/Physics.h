#pragma once
// Scene queries and world settings for game code, on the current engine's physics world.
// Queries see the scene as it is at the call: transforms moved since the last step are taken
// into account. Returned pointers are valid until the end of the frame.

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/QueryTriggers.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    /// Every collider the ray crosses within `maxDistance`, nearest first. `direction` need not
    /// be unit length; a zero direction or a non-finite input returns nothing (logged). A
    /// collider the ray starts inside is not reported.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = 1e6f,
                                              QueryTriggers triggers = QueryTriggers::Include);
    /// The same into `hits` (emptied first), for a caller that casts every frame: once `hits`
    /// has grown, a cast allocates nothing.
    static void RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                           float maxDistance = 1e6f, QueryTriggers triggers = QueryTriggers::Include);
    /// The nearest hit, if any.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        QueryTriggers triggers = QueryTriggers::Include);
    /// True when the ray hits anything.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e6f,
                        QueryTriggers triggers = QueryTriggers::Include);
    /// Every collider touching or inside the sphere, in a stable order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                                QueryTriggers triggers = QueryTriggers::Include);
    /// The same into `found` (emptied first), reusing its room.
    static void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& found,
                              QueryTriggers triggers = QueryTriggers::Include);
    /// Colliders on layers `a` and `b` (either way round) form no trigger pairs while `ignore`
    /// holds: no enter or exit is reported, pairs already touching end at the next step. Solid
    /// bodies still collide. Out-of-range layers are refused with a log line.
    static void IgnoreLayerContacts(int a, int b, bool ignore = true);
    static bool LayerContactsIgnored(int a, int b);
    static Vector3 Gravity();
    static void SetGravity(Vector3 gravity);
};

}  // namespace engine
