#pragma once
// A keyframed clip for a segmented rig: per bone name, local rotations and (for the root, usually
// the hips) position offsets from the bone's rest position. A looping clip wraps its time and
// blends from its last key back to its first, so a loop needs no repeated end key; a clamped clip
// holds its first key before it and its last key after it.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Interpolation {
    Linear,  ///< straight blend between keys
    Smooth,  ///< each segment eases in and out (smoothstep), so poses settle at their keys
};

class AnimationClip {
public:
    template <typename T>
    struct Key {
        float time = 0;
        T value{};
    };
    struct BoneCurve {
        std::string bone;
        std::vector<Key<Quaternion>> rotations;  ///< sorted by time
        std::vector<Key<Vector3>> positions;     ///< sorted by time; offsets from the rest position
    };

    /// A length that is not a positive finite number is logged and replaced by kMinLength.
    AnimationClip(std::string name, float length, bool loop,
                  Interpolation interpolation = Interpolation::Linear);

    static constexpr float kMinLength = 1.0f / 60.0f;

    const std::string& Name() const { return m_name; }
    float Length() const { return m_length; }
    bool Loop() const { return m_loop; }
    Interpolation GetInterpolation() const { return m_interpolation; }
    void SetInterpolation(Interpolation interpolation) { m_interpolation = interpolation; }

    /// Adds a local-rotation key. A time outside [0, length] is logged and clamped; a key at the
    /// same time as an existing one replaces it.
    void AddRotationKey(const std::string& bone, float time, Quaternion localRotation);
    /// The same with Euler angles in degrees (engine order z, x, y).
    void AddRotationKey(const std::string& bone, float time, Vector3 localEulerDegrees) {
        AddRotationKey(bone, time, Quaternion::Euler(localEulerDegrees));
    }
    /// Adds a position key: an offset from the bone's rest local position. Time handled as above.
    void AddPositionKey(const std::string& bone, float time, Vector3 offset);

    /// Clip time for a play time: wrapped into [0, length) when looping, clamped to [0, length]
    /// otherwise (negative play times read as 0).
    float WrapTime(float playTime) const;

    /// Index of the bone's curve, or -1 when the clip does not animate it.
    int FindCurve(const std::string& bone) const;
    const std::vector<BoneCurve>& Curves() const { return m_curves; }

    /// Local rotation of curve `curve` at clip time `time` (already wrapped); nullopt when that
    /// curve has no rotation keys or the index is out of range.
    std::optional<Quaternion> SampleRotation(int curve, float time) const;
    /// Position offset of curve `curve` at clip time `time`; nullopt when it has no position keys.
    std::optional<Vector3> SamplePosition(int curve, float time) const;
    /// By bone name, at a play time (wrapped or clamped here).
    std::optional<Quaternion> SampleRotation(const std::string& bone, float playTime) const {
        return SampleRotation(FindCurve(bone), WrapTime(playTime));
    }
    std::optional<Vector3> SamplePosition(const std::string& bone, float playTime) const {
        return SamplePosition(FindCurve(bone), WrapTime(playTime));
    }

private:
    BoneCurve& CurveFor(const std::string& bone);
    float CheckedTime(const std::string& bone, float time) const;
    /// The two keys around `time` and the blend factor between them (interpolation applied).
    template <typename T>
    bool Locate(const std::vector<Key<T>>& keys, float time, const T*& a, const T*& b, float& f) const;

    std::string m_name;
    float m_length;
    bool m_loop;
    Interpolation m_interpolation;
    std::vector<BoneCurve> m_curves;
};

}  // namespace engine
