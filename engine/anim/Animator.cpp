/*
 * Drives a rig from a controller's states: Play and CrossFade go through Enter, which selects a
 * state and records the blend, and Evaluate advances the clocks and lets Apply write the
 * transforms. Bones are found lazily, because SetController and Rebind just mark the binding dirty
 * and the next Evaluate runs Bind before posing. Enter and Bind both finish with IndexCurves,
 * since the cached curve indices depend on the current clip as well as on the bone list. m_state
 * points into the controller's state list, so that list must not change while a state is playing.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <set>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void Animator::Awake() {
    Engine::Current().GetModule<AnimatorSystem>().Add(*this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    // The old pointer refers to a state of the previous controller, which may just have been
    // freed.
    m_state = nullptr;
    m_time = 0;
    m_fadeDuration = 0;
    m_bindDirty = true;
}

const std::string& Animator::CurrentState() const {
    static const std::string kNone;
    return m_state ? m_state->name : kNone;
}

float Animator::NormalizedTime() const {
    if (!m_state) return 0.0f;
    // Division by zero cannot occur: the clip constructor enforces a minimum length.
    return m_time / m_state->clip->Length();
}

void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) {
        Log::Error("Animator '{}': speed {} refused; it stays {}", Name(), speed, m_speed);
        return;
    }
    m_speed = speed;
}

void Animator::SetCrossFadeDuration(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        Log::Error("Animator '{}': cross-fade {} refused; it stays {}", Name(), seconds, m_crossFade);
        return;
    }
    m_crossFade = seconds;
}

void Animator::Play(const std::string& state) {
    Enter(state, 0.0f, m_crossFade, false);
}

void Animator::Play(const std::string& state, float normalizedTime) {
    if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
    Enter(state, normalizedTime, m_crossFade, true);
}

void Animator::CrossFade(const std::string& state, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    Enter(state, 0.0f, seconds, false);
}

// Returns true when `state` is current afterwards, including when it was already playing and was
// left alone. The checks run before any member is written, so a failed call leaves playback as it
// was.
bool Animator::Enter(const std::string& state, float normalizedTime, float fade, bool restartSame) {
    if (!m_controller) {
        Log::Error("Animator '{}': Play('{}') with no controller", Name(), state);
        return false;
    }
    const AnimatorController::State* next = m_controller->FindState(state);
    if (!next) {
        Log::Error("Animator '{}': no state named '{}' in controller '{}'", Name(), state,
                   m_controller->Name());
        return false;
    }
    if (next == m_state && !restartSame) return true;
    // Blend only from a pose this animator produced; the very first state snaps into place.
    const bool blend = m_state && fade > 0.0f && !m_bindDirty;
    // The start pose is read from the live transforms, not from the old clip, so interrupting a
    // blend halfway continues from the visible pose without a jump.
    if (blend) {
        for (auto& b : m_bones) {
            if (GameObject* g = b.object.Get()) {
                b.fromRotation = g->transform().LocalRotation();
                b.fromPosition = g->transform().LocalPosition();
            }
        }
    }
    m_state = next;
    // A normalized time of 0.5 on a 2 second clip starts at 1 second. Values past 1 are kept and
    // wrapped or clamped later in Apply.
    m_time = normalizedTime * next->clip->Length();
    m_fadeDuration = blend ? fade : 0.0f;
    m_fadeElapsed = 0;
    IndexCurves();
    return true;
}

void Animator::Rebind() {
    m_bindDirty = true;
}

void Animator::Bind() {
    m_bindDirty = false;
    std::vector<BoneBinding> old;
    // The previous bindings are kept aside until the loop below has taken their rest poses over.
    old.swap(m_bones);
    if (!m_controller) return;
    std::set<std::string> wanted;
    for (const auto& s : m_controller->States()) {
        for (const auto& c : s.clip->Curves()) wanted.insert(c.bone);
    }
    std::set<std::string> seen;
    // Depth first below this object; the first bone of a name wins.
    std::vector<Transform*> stack(transform().Children().rbegin(), transform().Children().rend());
    // Children are pushed in reverse so that the first child is popped first, which makes "first
    // bone of a name" follow hierarchy order.
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& g = t->gameObject();
        // The order of these tests matters: a name enters `seen` only if its object is wanted and
        // not being destroyed, so a doomed bone does not block a live replacement of the same
        // name.
        if (!g.IsDestroyRequested() && wanted.count(g.Name()) && seen.insert(g.Name()).second) {
            BoneBinding b;
            b.name = g.Name();
            b.object = Ref<GameObject>(g);
            b.restRotation = t->LocalRotation();
            b.restPosition = t->LocalPosition();
            // A known object keeps its recorded rest pose. Its transform may hold an animated pose
            // by now, and taking that as rest would make offsets pile up with each rebind.
            for (const auto& o : old) {
                if (o.object.Get() == &g) {
                    b.restRotation = o.restRotation;
                    b.restPosition = o.restPosition;
                }
            }
            // Gives a blend still running a valid start pose for the new binding.
            b.fromRotation = t->LocalRotation();
            b.fromPosition = t->LocalPosition();
            m_bones.push_back(std::move(b));
        }
        // The walk also descends through objects that are not bones, so a bone may sit below an
        // unanimated parent.
        for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
    }
    for (const auto& bone : wanted) {
        if (!seen.count(bone)) {
            Log::Warning("Animator '{}': controller '{}' animates bone '{}', which is not below this object",
                         Name(), m_controller->Name(), bone);
        }
    }
    IndexCurves();
}

void Animator::IndexCurves() {
    for (auto& b : m_bones) b.curve = m_state ? m_state->clip->FindCurve(b.name) : -1;
}

Transform* Animator::Bone(const std::string& name) const {
    for (const auto& b : m_bones) {
        if (b.name == name) {
            GameObject* g = b.object.Get();
            return g ? &g->transform() : nullptr;
        }
    }
    return nullptr;
}

void Animator::Evaluate(float deltaSeconds) {
    if (!m_controller) return;
    if (m_bindDirty) Bind();
    if (!m_state) {
        const AnimatorController::State* def = m_controller->DefaultState();
        if (!def) return;
        // Enters with no fade, so the default state snaps into place.
        Enter(def->name, 0.0f, 0.0f, true);
    }
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0f) deltaSeconds = 0.0f;
    const float step = deltaSeconds * m_speed;
    // The state's own speed scales clip time but not the fade. With Speed() 2, state speed 0.5 and
    // a delta of 0.1, the clip advances 0.1 and the fade 0.2.
    m_time += step * m_state->speed;
    if (m_fadeDuration > 0.0f) m_fadeElapsed += step;
    Apply();
}

void Animator::Apply() {
    const AnimationClip& clip = *m_state->clip;
    const float t = clip.WrapTime(m_time);
    float w = 1.0f;
    if (m_fadeDuration > 0.0f) {
        w = Mathf::Clamp01(m_fadeElapsed / m_fadeDuration);
        // Ends the transition on the frame that reaches full weight; this frame then writes the
        // pure target pose.
        if (w >= 1.0f) m_fadeDuration = 0.0f;
        // Smoothstep eases the blend at both ends: a quarter of the way through, the weight is
        // about 0.156.
        w = w * w * (3.0f - 2.0f * w);
    }
    for (auto& b : m_bones) {
        GameObject* g = b.object.Get();
        if (!g) continue;
        Quaternion rotation = b.restRotation;
        Vector3 position = b.restPosition;
        if (b.curve >= 0) {
            if (auto r = clip.SampleRotation(b.curve, t)) rotation = *r;
            // The offset is added to the stored rest position, not the current one, so it does not
            // accumulate from frame to frame.
            if (auto p = clip.SamplePosition(b.curve, t)) position = b.restPosition + *p;
        }
        if (w < 1.0f) {
            rotation = Quaternion::Slerp(b.fromRotation, rotation, w);
            position = Vector3::Lerp(b.fromPosition, position, w);
        }
        g->transform().SetLocalRotation(rotation);
        g->transform().SetLocalPosition(position);
    }
}

}  // namespace engine
