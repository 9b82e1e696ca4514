#pragma once
// Position, rotation and scale of a scene object, relative to its parent.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_object(&owner) { TouchStructure(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_object; }

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Touch();
    }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q.Normalized();
        Touch();
    }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        TouchStructure();
    }
    Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        m_localRotation = Quaternion::Euler(e);
        Touch();
    }

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    /// Product of the scales up the chain (exact without skew).
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    /// Turns so the forward axis points at `target`, keeping `up` as close as possible.
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());
    void LookAt(const Transform& target, Vector3 up = Vector3::Up()) { LookAt(target.Position(), up); }
    /// Rotates by Euler angles, in local space by default.
    void Rotate(Vector3 euler, bool worldSpace = false);
    void Translate(Vector3 delta, bool worldSpace = false);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(Rotation()) * world; }
    Vector3 TransformVector(Vector3 local) const;
    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    Transform* Parent() const { return m_parent; }
    /// Re-parents (nullptr: to the root). With worldPositionStays the world pose is kept, otherwise
    /// the local pose. Refuses (with a log line) a parent that is this transform or below it.
    /// Activation follows the new parent: OnEnable/OnDisable run as the hierarchy state changes.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return int(m_children.size()); }
    /// The child at `index`; nullptr (with a log line) out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_children; }
    /// A direct child by name, or a path "a/b/c"; nullptr when none.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();

    /// When this transform's local pose or parent last changed, on a clock shared by every
    /// transform of the thread: anything that read a chain of transforms at Clock() = c knows the
    /// chain still reads the same while each link's Version() is at most c.
    std::uint64_t Version() const { return m_version; }
    static std::uint64_t Clock() { return s_clock; }
    /// The same clock's reading when the parent or the local scale last changed (at most
    /// Version()): a chain whose links all stay at most c has its ancestors and scale as at c,
    /// however its poses moved.
    std::uint64_t StructureVersion() const { return m_structureVersion; }

private:
    void Touch() { m_version = ++s_clock; }
    void TouchStructure() { m_structureVersion = m_version = ++s_clock; }

    friend class Engine;
    GameObject* m_object;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::One();
    std::uint64_t m_version = 0;
    std::uint64_t m_structureVersion = 0;
    static thread_local inline std::uint64_t s_clock = 0;
};

}  // namespace engine
