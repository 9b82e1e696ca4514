/*
 * Stores keyed rotations and offsets in one curve per bone name and turns a play time into a
 * blended value. The Add calls pass a key through CurveFor, CheckedTime and InsertKey, which keep
 * each key list sorted, with unique times inside the clip. Sampling relies on that order: WrapTime
 * maps play time into the clip, then Locate picks two neighbouring keys and a blend factor for
 * Slerp or Lerp. Curves are appended and not removed, so an index from FindCurve stays usable.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

template <typename T>
void InsertKey(std::vector<AnimationClip::Key<T>>& keys, float time, T value) {
    // The first key not earlier than `time` is both the possible duplicate and the insertion
    // point, so one search keeps the list sorted.
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const AnimationClip::Key<T>& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time) {
        it->value = value;
        return;
    }
    keys.insert(it, AnimationClip::Key<T>{time, value});
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop, Interpolation interpolation)
    : m_name(std::move(name)), m_length(length), m_loop(loop), m_interpolation(interpolation) {
    if (!std::isfinite(length) || length < kMinLength) {
        Log::Error("AnimationClip '{}': length {} is not a usable duration; using {:.4f} s", m_name, length,
                   kMinLength);
        m_length = kMinLength;
    }
}

AnimationClip::BoneCurve& AnimationClip::CurveFor(const std::string& bone) {
    for (auto& c : m_curves) {
        if (c.bone == bone) return c;
    }
    // The returned reference points into m_curves and may dangle once another bone adds a curve,
    // so callers use it at once.
    m_curves.push_back(BoneCurve{bone, {}, {}});
    return m_curves.back();
}

float AnimationClip::CheckedTime(const std::string& bone, float time) const {
    if (std::isfinite(time) && time >= 0.0f && time <= m_length) return time;
    // Infinities and NaN go to 0. With length 2, a key at 2.5 moves to 2 and replaces a key
    // already there.
    float fixed = std::isfinite(time) ? Mathf::Clamp(time, 0.0f, m_length) : 0.0f;
    Log::Warning("AnimationClip '{}': key of bone '{}' at {} lies outside 0..{}; placed at {}", m_name, bone,
                 time, m_length, fixed);
    return fixed;
}

void AnimationClip::AddRotationKey(const std::string& bone, float time, Quaternion localRotation) {
    InsertKey(CurveFor(bone).rotations, CheckedTime(bone, time), localRotation.Normalized());
}

void AnimationClip::AddPositionKey(const std::string& bone, float time, Vector3 offset) {
    InsertKey(CurveFor(bone).positions, CheckedTime(bone, time), offset);
}

float AnimationClip::WrapTime(float playTime) const {
    if (!std::isfinite(playTime) || playTime <= 0.0f) return 0.0f;
    if (m_loop) {
        float t = Mathf::Repeat(playTime, m_length);
        // Guards the half-open range: should rounding yield the length itself, it reads as the
        // start.
        return t >= m_length ? 0.0f : t;
    }
    return std::min(playTime, m_length);
}

int AnimationClip::FindCurve(const std::string& bone) const {
    for (std::size_t i = 0; i < m_curves.size(); ++i) {
        if (m_curves[i].bone == bone) return int(i);
    }
    return -1;
}

template <typename T>
bool AnimationClip::Locate(const std::vector<Key<T>>& keys, float time, const T*& a, const T*& b,
                           float& f) const {
    if (keys.empty()) return false;
    const Key<T>& first = keys.front();
    const Key<T>& last = keys.back();
    float span = 0.0f, into = 0.0f;
    if (keys.size() == 1) {
        a = b = &first.value;
        f = 0.0f;
        return true;
    }
    if (time <= first.time || time >= last.time) {
        if (!m_loop) {
            a = b = time <= first.time ? &first.value : &last.value;
            f = 0.0f;
            return true;
        }
        // Looping: the segment from the last key across the end of the clip to the first key.
        a = &last.value;
        b = &first.value;
        // With length 2 and keys at 0.25 and 1.5, the span is 0.5 + 0.25 = 0.75. Time 1.75 is 0.25
        // into it; time 0.1 is 0.5 + 0.1 = 0.6 into it, so f is 0.8.
        span = (m_length - last.time) + first.time;
        into = time >= last.time ? time - last.time : (m_length - last.time) + time;
    } else {
        // `time` lies strictly between the first and last key here, so the result is neither begin
        // nor end and the key before it exists.
        auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float t, const Key<T>& k) { return t < k.time; });
        const Key<T>& k1 = *it;
        const Key<T>& k0 = *(it - 1);
        a = &k0.value;
        b = &k1.value;
        span = k1.time - k0.time;
        into = time - k0.time;
    }
    // The span is 0 when a looping clip has keys at both 0 and its length; f = 0 then picks the
    // last key and avoids dividing by zero.
    f = span > 0.0f ? Mathf::Clamp01(into / span) : 0.0f;
    if (m_interpolation == Interpolation::Smooth) f = f * f * (3.0f - 2.0f * f);
    return true;
}

std::optional<Quaternion> AnimationClip::SampleRotation(int curve, float time) const {
    if (curve < 0 || curve >= int(m_curves.size())) return std::nullopt;
    const Quaternion *a = nullptr, *b = nullptr;
    float f = 0;
    if (!Locate(m_curves[std::size_t(curve)].rotations, time, a, b, f)) return std::nullopt;
    return Quaternion::Slerp(*a, *b, f);
}

std::optional<Vector3> AnimationClip::SamplePosition(int curve, float time) const {
    if (curve < 0 || curve >= int(m_curves.size())) return std::nullopt;
    const Vector3 *a = nullptr, *b = nullptr;
    float f = 0;
    if (!Locate(m_curves[std::size_t(curve)].positions, time, a, b, f)) return std::nullopt;
    return Vector3::Lerp(*a, *b, f);
}

}  // namespace engine
