#pragma once
// The root of everything the scene owns: a name and a life token. References across frames are
// Ref<T>, which read as empty once the object is gone.

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class Prefab;

class Object {
public:
    Object() : m_life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The token a Ref watches; it expires when the object is really destroyed.
    std::weak_ptr<const void> LifeToken() const { return m_life; }
    /// True once Destroy was asked for (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return m_destroyRequested; }

    /// Marks a scene object, its children and their components for destruction at the end of the
    /// frame. From this call on, its components get no further callbacks.
    static void Destroy(GameObject* object);
    static void Destroy(GameObject& object) { Destroy(&object); }
    /// Marks one component for destruction at the end of the frame.
    static void Destroy(Component* component);
    /// Destroys after `seconds` of game time.
    static void Destroy(GameObject* object, float seconds);
    /// Keeps a root object (or the root above it) and its children through scene loads.
    static void DontDestroyOnLoad(GameObject& object);

    /// Builds the template again at the scene root at a world position and rotation.
    static GameObject& Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation);
    /// Builds the template under `parent`, keeping the template's local pose.
    static GameObject& Instantiate(const Prefab& prefab, Transform* parent);
    /// Clones a scene object by rebuilding it from the template that made it (references inside
    /// the clone point into the clone). Clones of an inactive object are inactive. An object not
    /// made from a template cannot be cloned: logged, and an empty object is returned.
    static GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation);
    static GameObject& Instantiate(const GameObject& original, Transform* parent);
    static GameObject& Instantiate(const GameObject& original);

protected:
    friend class Engine;
    std::shared_ptr<char> m_life;
    bool m_destroyRequested = false;
};

}  // namespace engine
