#pragma once
// The segmented humanoid every character shares: eleven bones, about 1.8 units tall with its
// origin at the feet, facing +z. Rest pose: standing straight, arms hanging at the sides. Bones
// are plain transforms; meshes (and ragdoll parts) hang on them later.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

class HumanoidRig {
public:
    struct BoneDesc {
        std::string name;
        std::string parent;         ///< empty for the bone directly under the character root
        Vector3 restLocalPosition;  ///< joint position in the parent's space
        Vector3 segment;            ///< from the joint to the far end of the segment, local space
        float radius = 0;           ///< thickness hint for meshes and ragdoll shapes
    };

    static constexpr float kHeight = 1.8f;
    static constexpr const char* kHips = "hips";
    static constexpr const char* kSpine = "spine";
    static constexpr const char* kHead = "head";
    static constexpr const char* kUpperArmL = "upperArm.L";
    static constexpr const char* kUpperArmR = "upperArm.R";
    static constexpr const char* kLowerArmL = "lowerArm.L";
    static constexpr const char* kLowerArmR = "lowerArm.R";
    static constexpr const char* kUpperLegL = "upperLeg.L";
    static constexpr const char* kUpperLegR = "upperLeg.R";
    static constexpr const char* kLowerLegL = "lowerLeg.L";
    static constexpr const char* kLowerLegR = "lowerLeg.R";

    /// Every bone, each parent listed before its children.
    static const std::vector<BoneDesc>& Bones();
    /// The description of `name`, or nullptr for a name that is not a humanoid bone.
    static const BoneDesc* Find(const std::string& name);

    /// Creates the bone objects below `root` (the character, origin at its feet) in rest pose and
    /// returns the hips.
    static Transform& Build(Transform& root);
    /// The first transform named `name` below `root` (depth first), or nullptr.
    static Transform* FindBone(const Transform& root, const std::string& name);
    /// Creates an empty child of `bone` named `name` at the middle of the bone's segment, where a
    /// mesh centred on its origin covers the segment. Bones that are not humanoid get it at their
    /// origin.
    static GameObject& AttachVisual(Transform& bone, const std::string& name);
};

}  // namespace engine
