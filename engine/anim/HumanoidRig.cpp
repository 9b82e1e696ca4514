/*
 * Describes the skeleton in one static table and turns it into a hierarchy of plain transforms.
 * Build walks the table in order, and AttachVisual later looks a bone up in it by its object's
 * name, so a built bone that is renamed loses its link to the table.
 */
#include "engine/anim/HumanoidRig.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Positions are relative to the parent, so heights add up: a shoulder sits at 0.95 + 0.12 + 0.40 =
// 1.47, and two leg segments of 0.46 bring the hip joint at 0.92 down to the ground.
const std::vector<HumanoidRig::BoneDesc>& HumanoidRig::Bones() {
    // Proportions: hip joints at 0.92, shoulders at 1.47, neck at 1.55, head top at 1.80.
    static const std::vector<BoneDesc> kBones = {
        {kHips, "", {0.0f, 0.95f, 0.0f}, {0.0f, 0.12f, 0.0f}, 0.14f},
        {kSpine, kHips, {0.0f, 0.12f, 0.0f}, {0.0f, 0.48f, 0.0f}, 0.17f},
        {kHead, kSpine, {0.0f, 0.48f, 0.0f}, {0.0f, 0.25f, 0.0f}, 0.14f},
        {kUpperArmL, kSpine, {-0.22f, 0.40f, 0.0f}, {0.0f, -0.28f, 0.0f}, 0.055f},
        {kLowerArmL, kUpperArmL, {0.0f, -0.28f, 0.0f}, {0.0f, -0.30f, 0.0f}, 0.05f},
        {kUpperArmR, kSpine, {0.22f, 0.40f, 0.0f}, {0.0f, -0.28f, 0.0f}, 0.055f},
        {kLowerArmR, kUpperArmR, {0.0f, -0.28f, 0.0f}, {0.0f, -0.30f, 0.0f}, 0.05f},
        {kUpperLegL, kHips, {-0.10f, -0.03f, 0.0f}, {0.0f, -0.46f, 0.0f}, 0.075f},
        {kLowerLegL, kUpperLegL, {0.0f, -0.46f, 0.0f}, {0.0f, -0.46f, 0.0f}, 0.065f},
        {kUpperLegR, kHips, {0.10f, -0.03f, 0.0f}, {0.0f, -0.46f, 0.0f}, 0.075f},
        {kLowerLegR, kUpperLegR, {0.0f, -0.46f, 0.0f}, {0.0f, -0.46f, 0.0f}, 0.065f},
    };
    return kBones;
}

const HumanoidRig::BoneDesc* HumanoidRig::Find(const std::string& name) {
    for (const auto& b : Bones()) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

Transform& HumanoidRig::Build(Transform& root) {
    std::map<std::string, Transform*> made;
    Transform* hips = nullptr;
    for (const auto& b : Bones()) {
        // Relies on the table's order: at() throws if a parent has not been created yet.
        Transform* parent = b.parent.empty() ? &root : made.at(b.parent);
        GameObject& g = GameObject::Create(b.name, parent);
        g.transform().SetLocalPosition(b.restLocalPosition);
        made[b.name] = &g.transform();
        if (!hips) hips = &g.transform();
    }
    return *hips;
}

// Tests only descendants, so `root` itself is never returned.
Transform* HumanoidRig::FindBone(const Transform& root, const std::string& name) {
    for (Transform* child : root.Children()) {
        if (child->gameObject().Name() == name) return child;
        if (Transform* t = FindBone(*child, name)) return t;
    }
    return nullptr;
}

GameObject& HumanoidRig::AttachVisual(Transform& bone, const std::string& name) {
    GameObject& g = GameObject::Create(name, &bone);
    // For an upper leg, half of the segment (0, -0.46, 0) puts the child 0.23 below the joint.
    if (const BoneDesc* d = Find(bone.gameObject().Name())) g.transform().SetLocalPosition(d->segment * 0.5f);
    return g;
}

}  // namespace engine
