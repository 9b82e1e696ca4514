#pragma once
// A scene object: a name, a tag, an active flag, a transform and components. The engine owns it;
// hold it across frames through Ref<GameObject>.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;

class GameObject final : public Object {
public:
    /// Creates an object in the current engine (under `parent` when given, local pose identity).
    static GameObject& Create(const std::string& name, Transform* parent = nullptr);
    /// The first active object with this name, or nullptr.
    static GameObject* Find(const std::string& name);
    /// Every active object with this tag.
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_tag == tag; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    bool ActiveSelf() const { return m_activeSelf; }
    /// Active itself and through all its ancestors.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Activation runs Awake (first time) and OnEnable down the hierarchy; deactivation runs
    /// OnDisable and ends the routines of every component below.
    void SetActive(bool active);

    /// Adds a component. Outside a scene build its Awake (and OnEnable) run before this returns
    /// when the object is active; inside one they run when the build is done.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        static_cast<Component&>(ref).m_hooks = HooksOf<T>();
        static_cast<Component&>(ref).m_typeSlot = TypeSlot<T>() + 1;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_components) {
            if (c->IsDestroyRequested()) continue;
            if (auto* t = Component::As<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (c->IsDestroyRequested()) continue;
            if (auto* t = Component::As<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    /// This object, then its children depth first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform.Children()) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o;
             o = o->m_transform.Parent() ? &o->m_transform.Parent()->gameObject() : nullptr) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    /// The template this object was built from (for cloning), if any.
    const std::shared_ptr<const Prefab>& SourcePrefab() const { return m_prefab; }
    bool SurvivesReload() const { return m_survivesReload; }
    /// The engine that holds this object (none for a prefab's template outside every engine).
    Engine* OwningEngine() const { return m_engine; }

    explicit GameObject(std::string name) : m_name(std::move(name)), m_transform(*this) {}

private:
    friend class Engine;
    friend class Transform;
    friend class Prefab;
    friend class Object;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : m_transform.Children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> component);

    std::string m_name;
    std::string m_tag = "Untagged";
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::shared_ptr<const Prefab> m_prefab;
    Engine* m_engine = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_survivesReload = false;
};

template <typename T>
T* Component::GetComponent() const {
    return m_object->GetComponent<T>();
}

}  // namespace engine
