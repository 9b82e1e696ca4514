#include "content/behaviours/BlastThrow.h"

#include <set>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace content {

void BlastThrow::OnEnable() {
    StartCoroutine(Throw());
}

engine::Routine BlastThrow::Throw() {
    // The blast trigger's contacts come after the next physics step; the deaths they cause free
    // the ragdolls then.
    co_await engine::WaitForFixedUpdate{};
    co_await engine::WaitForFixedUpdate{};
    const engine::Vector3 centre = transform().Position();
    std::set<engine::Rigidbody*> kicked;
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(centre, radius, engine::QueryTriggers::Ignore)) {
        engine::Rigidbody* body = c->AttachedRigidbody();
        if (!body || body->IsKinematic() || !kicked.insert(body).second) continue;
        body->AddExplosionForce(speed, centre, radius, 1.0f, engine::ForceMode::VelocityChange);
    }
}

}  // namespace content
