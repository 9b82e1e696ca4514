/*
 * Turns requests to destroy, keep or copy scene objects into work for the engine and the
 * templates. Destroying either marks the target or queues it with a due time. Copying rebuilds:
 * the original leads to the template that made it, the template builds a new object, and pose and
 * active state are applied on top. A BuildScope stays open around those last steps, so Awake waits
 * until they are done.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"

namespace engine {

// Each is destroyed by the engine that holds it; one in no engine has nothing to tear down.
void Object::Destroy(GameObject* object) {
    Engine* engine = object ? object->m_engine : nullptr;
    // A repeated request stops here, so an object is not marked twice.
    if (!engine || object->m_destroyRequested) return;
    engine->MarkDestroy(*object);
}

void Object::Destroy(Component* component) {
    Engine* engine = component && component->m_object ? component->m_object->m_engine : nullptr;
    if (!engine || component->m_destroyRequested) return;
    engine->MarkDestroy(*component);
}

void Object::Destroy(GameObject* object, float seconds) {
    Engine* engine = object ? object->m_engine : nullptr;
    if (!engine) return;
    if (seconds <= 0.0f) {
        Destroy(object);
        return;
    }
    // The entry holds a Ref, so an object destroyed earlier reads as empty when its time comes. At
    // game time 10, a delay of 2.5 is stored as 12.5.
    engine->m_delayedDestroys.push_back({Time::Now() + seconds, Ref<GameObject>(object)});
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
    // Callers get a reference and cannot test for failure, so an object is made even without a
    // template.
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
    // The clone goes to the scene root, so it takes the original's Position and Rotation, not its
    // pose under a parent.
    Vector3 p = original.transform().Position();
    Quaternion r = original.transform().Rotation();
    return CloneWith(original, nullptr, &p, &r);
}

}  // namespace engine
