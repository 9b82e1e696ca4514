/*
 * Stores a pose relative to the parent and works out world values on demand by recursing up the
 * parent chain, so children need no update when an ancestor moves. World setters convert into the
 * parent's space and keep the local result. Pose changes stamp the version, and changes of parent
 * or local scale stamp the structure version as well. SetParent keeps the parent pointer and the
 * parent's child list in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

std::weak_ptr<const void> LifeTokenOf(const Transform* transform) {
    return transform->gameObject().LifeToken();
}

Vector3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 p) {
    // With an unrotated parent at x = 10 scaled by 2, a world x of 14 is stored as (14 - 10) / 2 =
    // 2.
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::Rotation() const {
    return m_parent ? (m_parent->Rotation() * m_localRotation).Normalized() : m_localRotation;
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent times local, so the local part is the parent's inverse times the
    // world rotation.
    m_localRotation =
        m_parent ? (Quaternion::Inverse(m_parent->Rotation()) * q).Normalized() : q.Normalized();
    Touch();
}

Vector3 Transform::LossyScale() const {
    return m_parent ? Vector3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 dir = target - Position();
    // A target on top of this position gives no direction, so the rotation is left alone.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

void Transform::Rotate(Vector3 euler, bool worldSpace) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    if (worldSpace)
        SetRotation(q * Rotation());
    else
        m_localRotation = (m_localRotation * q).Normalized();
    Touch();
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length stays in world units.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = m_localRotation * Vector3::Scale(m_localScale, local) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse: the ancestors first, then this position, rotation and
    // scale.
    Vector3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    p = Quaternion::Inverse(m_localRotation) * (p - m_localPosition);
    // An axis scaled to 0 has no inverse; it gives 0 instead of a division by zero.
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDiv(p.x, m_localScale.x), safeDiv(p.y, m_localScale.y), safeDiv(p.z, m_localScale.z)};
}

Vector3 Transform::TransformVector(Vector3 local) const {
    Vector3 v = m_localRotation * Vector3::Scale(m_localScale, local);
    return m_parent ? m_parent->TransformVector(v) : v;
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse itself as parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("SetParent: '{}' cannot become a child of '{}', which is itself or below it",
                   m_object->Name(), parent->gameObject().Name());
        return;
    }
    // Read before the link changes, because these getters go through m_parent.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    TouchStructure();
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        // Under a parent axis of scale 0 no local value restores the world scale, so the world
        // value itself is kept.
        auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
        m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                        safeDiv(worldScale.z, ps.z)};
        // The scale was written directly, without a setter, so it has to be stamped here.
        TouchStructure();
    }
    bool parentActive = !parent || parent->gameObject().ActiveInHierarchy();
    bool nowActive = parentActive && m_object->ActiveSelf();
    // Propagates only when the new parent really changes the active state.
    if (nowActive != m_object->ActiveInHierarchy() && m_object->m_engine) {
        m_object->m_engine->PropagateActive(*m_object, nowActive);
    }
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error("GetChild: '{}' has {} children, index {} is out of range", m_object->Name(), ChildCount(),
                   index);
        return nullptr;
    }
    return m_children[std::size_t(index)];
}

Transform* Transform::Find(const std::string& path) const {
    std::size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    // For "a/b", each child named "a" is searched for "b" in turn, so a first "a" without a "b"
    // does not hide a later one that has it.
    for (Transform* child : m_children) {
        if (child->gameObject().Name() != head) continue;
        if (slash == std::string::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    // Changes sibling order without stamping a version, since no pose or parent changes.
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

void Transform::SetAsFirstSibling() {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin(), this);
}

}  // namespace engine
