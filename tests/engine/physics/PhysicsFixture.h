/*
 * Builds physics scenes from one-line calls. Box and Sphere create an object with a collider, Body
 * and Listen then add a rigid body or a trigger recorder to it, and Step ticks the engine so the
 * simulation runs. The tests here construct an Engine first, then the objects, then step and read
 * the results back.
 */
#pragma once
// Small helpers for the physics tests: an engine, a few ways to make colliders and bodies, and a
// component that writes down the trigger calls it gets.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace test {

using namespace engine;

constexpr double kStep = 0.02;  // one fixed step per tick

/// Records trigger calls as "enter <other>" / "exit <other>".
class ContactLog : public Component {
public:
    // Kept in call order, so a test can compare the whole list and check sequence as well as
    // content.
    std::vector<std::string> events;
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        events.push_back("enter " + other.Name());
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        events.push_back("exit " + other.Name());
    }
};

inline void Step(Engine& e, int steps = 1) {
    for (int i = 0; i < steps; ++i) e.Tick(kStep);
}

inline GameObject& Box(const std::string& name, Vector3 position, Vector3 size, bool trigger = false,
                       Transform* parent = nullptr) {
    GameObject& o = GameObject::Create(name, parent);
    // The position is in world space either way: without a parent, local and world are the same.
    // The size is still local, so a parent scaled by 2 doubles the box.
    if (parent)
        o.transform().SetPosition(position);
    else
        o.transform().SetLocalPosition(position);
    auto& c = o.AddComponent<BoxCollider>();
    c.SetSize(size);
    c.SetIsTrigger(trigger);
    return o;
}

inline GameObject& Sphere(const std::string& name, Vector3 position, float radius, bool trigger = false,
                          Transform* parent = nullptr) {
    GameObject& o = GameObject::Create(name, parent);
    if (parent)
        o.transform().SetPosition(position);
    else
        o.transform().SetLocalPosition(position);
    auto& c = o.AddComponent<SphereCollider>();
    c.SetRadius(radius);
    c.SetIsTrigger(trigger);
    return o;
}

inline Rigidbody& Body(GameObject& o, bool kinematic, float mass = 1.0f) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(mass);
    rb.SetIsKinematic(kinematic);
    return rb;
}

inline Collider& ColliderOf(GameObject& o) {
    // Dereferences the lookup directly, so the object must already have a collider, as those from
    // Box and Sphere do.
    return *o.GetComponent<Collider>();
}

inline ContactLog& Listen(GameObject& o) {
    return o.AddComponent<ContactLog>();
}

}  // namespace test
