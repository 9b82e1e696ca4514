#pragma once
// Plays the states of an AnimatorController on a segmented rig: the bones are the transforms
// below this object, found by name. Each frame, after every Update and before LateUpdate, the
// engine advances the current state on game time (Time::DeltaTime() times Speed()) and writes
// the bones' local rotations, and local positions as rest position plus the clip's offset. Only
// transforms named by some clip of the controller are bones, so visuals, guns and effects hung
// below them are left alone; a bone the current clip does not animate goes back to its rest pose
// (the pose it had when first bound).
// Switched off (SetEnabled(false)) it writes nothing, so a ragdoll can take the bones over.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator : public Component {
public:
    /// Default length of the blend when Play switches state.
    static constexpr float kDefaultCrossFade = 0.1f;

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller)
        : m_controller(std::move(controller)) {}

    /// Replaces the controller: the current state is dropped (the default one enters on the next
    /// frame) and bones are bound again.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return m_controller; }

    /// Plays `state` from its start, blending from the current pose over CrossFadeDuration(). The
    /// state already playing keeps playing (no restart). An unknown name logs one line and
    /// changes nothing.
    void Play(const std::string& state);
    /// Plays `state` from `normalizedTime` (0 = start, 1 = one clip length in), restarting it when
    /// it is already playing. Unknown names as above.
    void Play(const std::string& state, float normalizedTime);
    /// Like Play, with a blend of `seconds` (0 snaps to the new pose).
    void CrossFade(const std::string& state, float seconds);

    /// Name of the current state; empty before anything plays.
    const std::string& CurrentState() const;
    /// Seconds of clip time played in the current state (grows past the length for loops).
    float StateTime() const { return m_time; }
    /// StateTime() over the clip length; past 1 a clamped clip holds its last pose.
    float NormalizedTime() const;
    /// True while blending from the previous pose.
    bool IsInTransition() const { return m_fadeDuration > 0.0f; }

    float Speed() const { return m_speed; }
    /// Multiplies the clip speed; a negative or non-finite value is refused (logged).
    void SetSpeed(float speed);
    float CrossFadeDuration() const { return m_crossFade; }
    /// Blend used by Play; negative or non-finite is refused (logged), 0 snaps.
    void SetCrossFadeDuration(float seconds);

    /// Finds the bones again (after visuals or bones were added or replaced). Rest poses of bones
    /// already known are kept.
    void Rebind();
    /// The bound bone with this name, or nullptr.
    Transform* Bone(const std::string& name) const;
    int BoundBoneCount() const { return int(m_bones.size()); }

    /// Advances by `deltaSeconds` of game time and poses the rig. The engine calls it once a frame
    /// while this component is enabled and active; tests and tools may call it directly.
    void Evaluate(float deltaSeconds);

    void Awake() override;

private:
    struct BoneBinding {
        std::string name;
        Ref<GameObject> object;
        Quaternion restRotation;
        Vector3 restPosition;
        Quaternion fromRotation;  // pose when the current blend began
        Vector3 fromPosition;
        int curve = -1;  // curve index in the current state's clip
    };

    bool Enter(const std::string& state, float normalizedTime, float fade, bool restartSame);
    void Bind();
    void IndexCurves();
    void Apply();

    std::shared_ptr<const AnimatorController> m_controller;
    const AnimatorController::State* m_state = nullptr;
    std::vector<BoneBinding> m_bones;
    bool m_bindDirty = true;
    float m_time = 0;
    float m_speed = 1;
    float m_crossFade = kDefaultCrossFade;
    float m_fadeDuration = 0;  // 0 when not blending
    float m_fadeElapsed = 0;
};

}  // namespace engine
