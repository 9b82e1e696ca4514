/*
 * Static calls go to the current engine, while changes to one object go to the engine that holds
 * it, or straight into its own fields when it has none.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject& GameObject::Create(const std::string& name, Transform* parent) {
    return Engine::Current().CreateObject(name, parent);
}

GameObject* GameObject::Find(const std::string& name) {
    return Engine::Current().Find(name);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* o : Engine::Current().Objects()) {
        if (o->ActiveInHierarchy() && !o->IsDestroyRequested() && o->CompareTag(tag)) out.push_back(o);
    }
    return out;
}

// Without an engine only the object's own flag changes; m_activeInHierarchy keeps its value.
void GameObject::SetActive(bool active) {
    if (m_engine)
        m_engine->SetActive(*this, active);
    else
        m_activeSelf = active;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    if (m_engine) {
        m_engine->AttachComponent(*this, std::move(component));
    } else {
        // Component::GetComponent dereferences this back pointer, so it must be set here.
        component->m_object = this;
        m_components.push_back(std::move(component));
    }
}

}  // namespace engine
