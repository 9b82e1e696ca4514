// One physics step of a busy scene, against the same bodies in a bare Bullet world.
//
// The scene: twelve ten-part ragdolls lying on the floor (kept awake, so every contact and joint
// is solved each step), forty triggers (a head trigger on each ragdoll and 28 in the room), a
// small kinematic bullet flying 0.4 units a step through the room (swept), one all-hits ray cast
// and one sphere overlap. The floor: the same twelve ragdolls, same shapes, masses and joints,
// stepped by Bullet alone.
//
// The process keeps to one processor (the last it may use) so that moving between cores and
// their caches on a busy machine does not fall on one side of the comparison more than the other.

#include <sched.h>

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "bench/scenes/Ragdoll.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

// Two benchmarks share the grid positions, step length and settling count, so their step times can
// be set against each other. Each call builds its scene, lets the ragdolls drop and come to rest
// outside the timed loop, then wakes the bodies and steps once per iteration. The engine side goes
// through Engine::Tick and adds triggers and queries; the bare side calls Bullet's stepSimulation
// on a world that owns its shapes, bodies and joints. The processor is chosen in main before
// either runs.
constexpr int kRagdolls = 12;
constexpr float kDt = 0.02f;
// At 0.02 s a step this is 3 simulated seconds.
constexpr int kSettleSteps = 150;

// Four columns by three rows, 2.5 units apart and centred on the origin: i = 5 gives column 1, row
// 1, so (-1.25, 0.3, 0). At this height the legs start 0.35 above the floor, so the ragdolls fall
// before they rest.
Vector3 RagdollBase(int i) {
    const int column = i % 4, row = i / 4;
    return {float(column) * 2.5f - 3.75f, 0.3f, float(row) * 2.5f - 2.5f};
}

/// Flies along x through the room and back, 0.4 units a step, by moving its transform.
class Flyer : public Component {
public:
    void FixedUpdate() override {
        Vector3 p = transform().Position() + Vector3(20.0f * Time::DeltaTime(), 0, 0);
        // The wrap is a single jump to the start of the lap, which takes about 30 steps (12 units
        // at 0.4).
        if (p.x > 6.0f) p.x = -6.0f;
        transform().SetPosition(p);
    }
};

void BM_EngineStep(benchmark::State& state) {
    Engine e;
    auto& floor = GameObject::Create("floor").AddComponent<BoxCollider>();
    floor.SetSize({40, 1, 40});
    floor.transform().SetPosition({0, -0.5f, 0});
    std::vector<test::Ragdoll> ragdolls;
    for (int i = 0; i < kRagdolls; ++i) {
        ragdolls.push_back(test::Ragdoll::Build(RagdollBase(i)));
        // The head's hit volume, a trigger following the head.
        GameObject& head = ragdolls.back().parts[3]->gameObject();
        // Index 3 is the head only because Build appends hips, spine, chest, head in that order;
        // reordering the parts there would move this trigger to another part.
        GameObject& volume = GameObject::Create("headTrigger", &head.transform());
        auto& s = volume.AddComponent<SphereCollider>();
        s.SetRadius(0.14f);
        s.SetIsTrigger(true);
        // Build leaves every part kinematic, so without this call the ragdolls would hang where
        // they were built and need no solving.
        ragdolls.back().SetKinematic(false);
    }
    for (int i = 0; i < 28; ++i) {
        GameObject& t = GameObject::Create("zone");
        const int column = i % 7, row = i / 7;
        // Seven columns by four rows: i = 10 gives column 3, row 1, so x = 0 and z = -1.25.
        // Centred at 0.6 and 1.2 tall, each box stands on the floor, whose top is at y = 0.
        t.transform().SetPosition({float(column) * 1.8f - 5.4f, 0.6f, float(row) * 2.5f - 3.75f});
        auto& b = t.AddComponent<BoxCollider>();
        b.SetSize({0.6f, 1.2f, 0.6f});
        b.SetIsTrigger(true);
    }
    GameObject& bullet = GameObject::Create("bullet");
    bullet.transform().SetPosition({-6, 0.6f, 0.2f});
    auto& ball = bullet.AddComponent<SphereCollider>();
    ball.SetRadius(0.05f);
    ball.SetIsTrigger(true);
    bullet.AddComponent<Rigidbody>().SetIsKinematic(true);
    bullet.AddComponent<Flyer>();
    for (int i = 0; i < kSettleSteps; ++i) e.Tick(kDt);
    PhysicsWorld& world = e.GetModule<PhysicsWorld>();
    std::size_t hits = 0, overlaps = 0, sweeps = 0;
    for (auto _ : state) {
        for (auto& r : ragdolls) {
            // Bodies at rest may fall asleep and drop out of the solver; waking them is part of
            // the timed work here and in the bare benchmark.
            for (Rigidbody* rb : r.parts) rb->WakeUp();
        }
        e.Tick(kDt);
        hits += Physics::RaycastAll({-8, 0.25f, 0}, {1, 0, 0}, 16.0f).size();
        overlaps += Physics::OverlapSphere({0, 0.3f, 0}, 1.5f).size();
        sweeps += std::size_t(world.LastStepSweeps());
    }
    state.counters["bodies"] = double(world.BodyCount());
    state.counters["colliders"] = double(world.ColliderCount());
    // The sum is divided by the iteration count when reported: 500 hits over 100 iterations show
    // as 5.
    state.counters["ray_hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
    state.counters["overlaps"] = benchmark::Counter(double(overlaps), benchmark::Counter::kAvgIterations);
    state.counters["sweeps"] = benchmark::Counter(double(sweeps), benchmark::Counter::kAvgIterations);
    state.counters["trigger_pairs"] = double(world.TriggerPairCount());
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

/// The same ragdolls built straight in Bullet.
struct BareWorld {
    // Declaration order matters: the world keeps pointers to the four objects above it, and
    // members are destroyed in reverse, so joints go first, then bodies, shapes and the world.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    BareWorld() { world.setGravity({0, -9.81f, 0}); }
    ~BareWorld() {
        // Joints leave before bodies because removing one also updates the two bodies it links,
        // which must still exist.
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    // Takes ownership of `shape`. A mass of 0 makes a static body with zero inertia. The returned
    // pointer stays valid as `bodies` grows, since each body has its own allocation.
    btRigidBody* Add(btCollisionShape* shape, btVector3 at, float mass) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Bullet scales angular velocity by (1 - damping)^dt each step. This value, about 0.0488,
        // makes that factor exactly 1 / (1 + 0.05 * kDt), or 1 / 1.001.
        bodies.back()->setDamping(0, 1.0f - std::pow(1.0f + 0.05f * kDt, -1.0f / kDt));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    /// A joint whose frame sits at `anchor` (world) with its x axis along `axis`.
    void Socket(btRigidBody* parent, btRigidBody* child, btVector3 anchor, btVector3 axis, bool hinge) {
        // A helper direction parallel to `axis` would give a zero cross product, so x replaces z
        // in that case. `axis` must have unit length, as it is not normalized here.
        btVector3 z =
            axis.cross(btVector3(0, 0, 1)).length2() > 1e-6f ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
        btVector3 y = z.cross(axis).normalized();
        z = axis.cross(y);
        // The constructor takes rows, so the three axes end up as columns. For axis (0, 1, 0), y
        // is (-1, 0, 0) and z is (0, 0, 1).
        btMatrix3x3 basis(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
        btTransform frame(basis, anchor);
        // Both local frames come from one world frame, so the joint starts without error provided
        // the bodies are already at their starting poses.
        btTransform inParent = parent->getWorldTransform().inverse() * frame;
        btTransform inChild = child->getWorldTransform().inverse() * frame;
        if (hinge) {
            auto h = std::make_unique<btHingeConstraint>(*parent, *child, inParent, inChild);
            h->setLimit(-2.2f, 0.0f);
            joints.push_back(std::move(h));
        } else {
            auto c = std::make_unique<btConeTwistConstraint>(*parent, *child, inParent, inChild);
            // Radians, in the order swing, swing, twist; the twist is about the frame's x axis.
            c->setLimit(0.6f, 0.5f, 0.35f);
            joints.push_back(std::move(c));
        }
        // True turns off collision between the linked bodies, which overlap: the hips reach up to
        // 1.12 while the spine begins at 1.075.
        world.addConstraint(joints.back().get(), true);
    }

    void Ragdoll(btVector3 base) {
        auto capsule = [](float r, float h, int axis) -> btCollisionShape* {
            // `h` includes both round ends, but Bullet wants only the straight part: a leg of
            // height 0.9 and radius 0.07 gives 0.76. The clamp turns too short a capsule into a
            // sphere.
            float segment = std::max(h - 2 * r, 0.0f);
            if (axis == 0) return new btCapsuleShapeX(r, segment);
            return new btCapsuleShape(r, segment);
        };
        btRigidBody* hips = Add(capsule(0.12f, 0.35f, 0), base + btVector3(0, 1.0f, 0), 3.0f);
        btRigidBody* spine = Add(capsule(0.11f, 0.25f, 1), base + btVector3(0, 1.2f, 0), 2.5f);
        Socket(hips, spine, base + btVector3(0, 1.1f, 0), {0, 1, 0}, false);
        btRigidBody* chest = Add(capsule(0.13f, 0.4f, 0), base + btVector3(0, 1.42f, 0), 2.5f);
        Socket(spine, chest, base + btVector3(0, 1.3f, 0), {0, 1, 0}, false);
        btRigidBody* head = Add(new btSphereShape(0.11f), base + btVector3(0, 1.68f, 0), 1.0f);
        Socket(chest, head, base + btVector3(0, 1.58f, 0), {0, 1, 0}, false);
        // Mirrors the limbs. On the right the upper arm spans x 0.18 to 0.48 and the forearm 0.48
        // to 0.78, so the elbow anchor sits where they meet.
        for (float side : {-1.0f, 1.0f}) {
            btRigidBody* upper = Add(capsule(0.05f, 0.3f, 0), base + btVector3(side * 0.33f, 1.45f, 0), 1.0f);
            Socket(chest, upper, base + btVector3(side * 0.2f, 1.45f, 0), {side, 0, 0}, false);
            btRigidBody* fore = Add(capsule(0.045f, 0.3f, 0), base + btVector3(side * 0.63f, 1.45f, 0), 0.8f);
            Socket(upper, fore, base + btVector3(side * 0.48f, 1.45f, 0), {0, 1, 0}, true);
            btRigidBody* leg = Add(capsule(0.07f, 0.9f, 1), base + btVector3(side * 0.1f, 0.5f, 0), 2.0f);
            Socket(hips, leg, base + btVector3(side * 0.1f, 0.92f, 0), {0, -1, 0}, false);
        }
    }
};

void BM_BareBulletStep(benchmark::State& state) {
    BareWorld w;
    // Bullet takes half extents, so this matches the engine's 40 x 1 x 40 floor.
    w.Add(new btBoxShape({20, 0.5f, 20}), {0, -0.5f, 0}, 0);
    for (int i = 0; i < kRagdolls; ++i) {
        Vector3 b = RagdollBase(i);
        w.Ragdoll({b.x, b.y, b.z});
    }
    // Zero substeps selects Bullet's variable step mode: each call makes exactly one step of kDt,
    // with no time accumulated between calls.
    for (int i = 0; i < kSettleSteps; ++i) w.world.stepSimulation(kDt, 0, kDt);
    for (auto _ : state) {
        for (auto& b : w.bodies) {
            // The static floor has zero inverse mass and is skipped.
            if (b->getInvMass() > 0) b->activate(true);
        }
        w.world.stepSimulation(kDt, 0, kDt);
    }
    // Leaves out the floor: 12 ragdolls of 10 parts give 120.
    state.counters["bodies"] = double(w.bodies.size() - 1);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // If the mask cannot be read, the benchmarks still run, just not pinned. Scanning from the top
    // picks the highest allowed processor: 5 from {0, 1, 5}.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
