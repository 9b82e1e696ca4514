#pragma once
// Buffers the world's searches reuse from one call to the next, kept for their capacity: once
// they have grown, a step or a query allocates nothing.

#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

struct ColliderProxy;

struct QueryScratch {
    /// One ray hit as Bullet reports it, before it is matched to its collider.
    struct RayHit {
        const btCollisionObject* object;
        int child;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<RayHit> rayHits;
    std::vector<const ColliderProxy*> overlaps;
    /// Objects near a trigger (the trigger search).
    std::vector<btCollisionObject*> candidates;
    /// What one sweep crossed: object and child shape.
    std::vector<std::pair<const btCollisionObject*, int>> sweepHits;
};

}  // namespace engine
