#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"

namespace engine {

void Object::Destroy(GameObject* object) {
    if (!object || object->m_destroyRequested || !Engine::HasCurrent()) return;
    Engine::Current().MarkDestroy(*object);
}

void Object::Destroy(Component* component) {
    if (!component || component->m_destroyRequested || !Engine::HasCurrent()) return;
    Engine::Current().MarkDestroy(*component);
}

void Object::Destroy(GameObject* object, float seconds) {
    if (!object || !Engine::HasCurrent()) return;
    if (seconds <= 0.0f) {
        Destroy(object);
        return;
    }
    Engine::Current().m_delayedDestroys.push_back({Time::Now() + seconds, Ref<GameObject>(object)});
}

void Object::DontDestroyOnLoad(GameObject& object) {
    object.transform().Root().gameObject().m_survivesReload = true;
}

GameObject& Object::Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation) {
    GameObject* made = nullptr;
    {
        BuildScope scope;
        made = &prefab.Build(nullptr);
        made->transform().SetPosition(position);
        made->transform().SetRotation(rotation);
    }
    return *made;
}

GameObject& Object::Instantiate(const Prefab& prefab, Transform* parent) {
    return prefab.Build(parent);
}

namespace {

const Prefab* SourceOf(const GameObject& original) {
    if (!original.SourcePrefab()) {
        Log::Error("Instantiate: '{}' was not built from a template and cannot be cloned", original.Name());
        return nullptr;
    }
    return original.SourcePrefab().get();
}

GameObject& CloneWith(const GameObject& original, Transform* parent, const Vector3* position,
                      const Quaternion* rotation) {
    const Prefab* prefab = SourceOf(original);
    if (!prefab) return Engine::Current().CreateObject(original.Name() + " (empty clone)", parent);
    GameObject* made = nullptr;
    {
        BuildScope scope;
        made = &prefab->Build(parent);
        if (position) made->transform().SetPosition(*position);
        if (rotation) made->transform().SetRotation(*rotation);
        made->SetActive(original.ActiveSelf());
    }
    return *made;
}

}  // namespace

GameObject& Object::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation) {
    return CloneWith(original, nullptr, &position, &rotation);
}

GameObject& Object::Instantiate(const GameObject& original, Transform* parent) {
    return CloneWith(original, parent, nullptr, nullptr);
}

GameObject& Object::Instantiate(const GameObject& original) {
    Vector3 p = original.transform().Position();
    Quaternion r = original.transform().Rotation();
    return CloneWith(original, nullptr, &p, &r);
}

}  // namespace engine
