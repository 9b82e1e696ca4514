#pragma once
// A ten-part humanoid ragdoll for the physics benchmark and the joint tests (a scene of the
// benchmark's, so the benchmark never reaches into tests/): hips, spine, chest, head,
// two upper arms, two forearms and two legs, standing with its feet at `base`. Every part is a
// kinematic rigid body with a capsule (a sphere for the head), joined to its parent part by a
// character joint, the forearms by hinges (elbows).

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace test {

struct Ragdoll {
    engine::GameObject* root = nullptr;
    std::vector<engine::Rigidbody*> parts;
    std::vector<engine::Joint*> joints;

    /// Turns every part dynamic (or back).
    void SetKinematic(bool kinematic) {
        for (engine::Rigidbody* rb : parts) rb->SetIsKinematic(kinematic);
    }

    static Ragdoll Build(engine::Vector3 base) {
        using namespace engine;
        Ragdoll r;
        r.root = &GameObject::Create("ragdoll");
        r.root->transform().SetPosition(base);
        auto part = [&](const char* name, GameObject* parent, Vector3 at, float mass) -> GameObject& {
            GameObject& o = GameObject::Create(name, parent ? &parent->transform() : &r.root->transform());
            o.transform().SetPosition(base + at);
            Rigidbody& rb = o.AddComponent<Rigidbody>();
            rb.SetMass(mass);
            rb.SetIsKinematic(true);
            r.parts.push_back(&rb);
            return o;
        };
        auto capsule = [](GameObject& o, float radius, float height, int axis) {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(radius);
            c.SetHeight(height);
            c.SetDirection(axis);
        };
        auto socket = [&](GameObject& o, GameObject& parent, Vector3 anchor, Vector3 axis, Vector3 swing,
                          float twist, float swing1, float swing2) {
            auto& j = o.AddComponent<CharacterJoint>();
            j.SetConnectedBody(parent.GetComponent<Rigidbody>());
            j.SetAnchor(anchor);
            j.SetAxis(axis);
            j.SetSwingAxis(swing);
            j.SetTwistLimits(-twist, twist);
            j.SetSwingLimits(swing1, swing2);
            r.joints.push_back(&j);
        };
        GameObject& hips = part("hips", nullptr, {0, 1.0f, 0}, 3.0f);
        capsule(hips, 0.12f, 0.35f, 0);
        GameObject& spine = part("spine", &hips, {0, 1.2f, 0}, 2.5f);
        capsule(spine, 0.11f, 0.25f, 1);
        socket(spine, hips, {0, -0.1f, 0}, {0, 1, 0}, {1, 0, 0}, 20, 30, 20);
        GameObject& chest = part("chest", &spine, {0, 1.42f, 0}, 2.5f);
        capsule(chest, 0.13f, 0.4f, 0);
        socket(chest, spine, {0, -0.12f, 0}, {0, 1, 0}, {1, 0, 0}, 20, 20, 20);
        GameObject& head = part("head", &chest, {0, 1.68f, 0}, 1.0f);
        head.AddComponent<SphereCollider>().SetRadius(0.11f);
        socket(head, chest, {0, -0.1f, 0}, {0, 1, 0}, {1, 0, 0}, 40, 30, 30);
        for (float side : {-1.0f, 1.0f}) {
            const bool left = side < 0;
            GameObject& upper =
                part(left ? "upperArmL" : "upperArmR", &chest, {side * 0.33f, 1.45f, 0}, 1.0f);
            capsule(upper, 0.05f, 0.3f, 0);
            socket(upper, chest, {-side * 0.13f, 0, 0}, {side, 0, 0}, {0, 0, 1}, 40, 70, 50);
            GameObject& fore = part(left ? "forearmL" : "forearmR", &upper, {side * 0.63f, 1.45f, 0}, 0.8f);
            capsule(fore, 0.045f, 0.3f, 0);
            auto& elbow = fore.AddComponent<HingeJoint>();
            elbow.SetConnectedBody(upper.GetComponent<Rigidbody>());
            elbow.SetAnchor({-side * 0.15f, 0, 0});
            elbow.SetAxis({0, 1, 0});
            elbow.SetUseLimits(true);
            elbow.SetLimits(side < 0 ? -130.0f : 0.0f, side < 0 ? 0.0f : 130.0f);
            r.joints.push_back(&elbow);
            GameObject& leg = part(left ? "legL" : "legR", &hips, {side * 0.1f, 0.5f, 0}, 2.0f);
            capsule(leg, 0.07f, 0.9f, 1);
            socket(leg, hips, {0, 0.42f, 0}, {0, -1, 0}, {1, 0, 0}, 15, 60, 30);
        }
        return r;
    }
};

}  // namespace test
