#pragma once
// Behaviour attached to a scene object. The engine calls the hooks below; a component overrides the
// ones it needs. Guarantees, in order of a component's life:
//   Awake     once, when its object is first active in the hierarchy after the whole build that
//             created it (scene load or clone) is done, so fields set by the builder are visible
//             and sibling components exist. Other objects' Start has not run yet.
//   OnEnable  each time it becomes enabled and active in the hierarchy (after Awake).
//   Start     once, before its first FixedUpdate or Update; every Awake of its scene load has run.
//   FixedUpdate / Update / LateUpdate  while enabled and active; see Engine for the frame order.
//   OnTriggerEnter / OnTriggerExit  after the physics step, never inside the physics engine.
//   OnDisable when disabled, deactivated or destroyed while enabled.
//   OnDestroy once, at the end of the frame it was destroyed in (only if it was awoken).
// A component marked for destruction gets no further callbacks. Exceptions escaping a hook are
// caught by the engine, logged with the object's name, and the frame goes on.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

/// The per-frame hooks a component class overrides, as bits; the engine walks a component only in
/// the passes whose hook it has.
enum ComponentHook : std::uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kEveryHook = kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const;
    /// The object's name.
    const std::string& Name() const;
    bool CompareTag(const std::string& tag) const;

    bool Enabled() const { return m_enabled; }
    /// Enabling calls OnEnable (and queues Start) when the object is active; disabling calls
    /// OnDisable. Routines keep running either way; deactivating the object ends them.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Called by physics after the step when a trigger pair involving this object begins.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    /// Called by physics after the step when such a pair ends (or one side is disabled).
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// Called when guide drawing is on; draw with the guide API of engine/render.
    virtual void OnDrawGizmos() {}

    /// Starts a routine; its first step runs before this returns. On a component whose object is
    /// inactive nothing starts (one log line) and the handle is empty.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle) { handle.Stop(); }
    void StopAllCoroutines();

    /// Calls the method registered under `method` after `seconds` of game time, as a routine of
    /// this component (so it is dropped when the object is deactivated or destroyed).
    void Invoke(const std::string& method, float seconds);
    /// Calls it now and then every `repeatRate` seconds.
    void InvokeRepeating(const std::string& method, float seconds, float repeatRate);
    /// Cancels every pending delayed call of this component.
    void CancelInvoke();
    bool IsInvoking() const;

    template <typename T>
    T* GetComponent() const;

    /// `c` as a T (dynamic_cast's answer), remembering per class of `c` whether it is a T at all,
    /// so a lookup passing over components of other classes casts none of them.
    template <typename T>
    static T* As(Component* c) {
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(c);
        } else {
            const std::size_t slot = c->m_typeSlot;
            if (slot == 0) return dynamic_cast<T*>(c);  // class not known
            if (slot == TypeSlot<T>() + 1) return static_cast<T*>(c);
            // Per thread, so two threads that each run an engine never share it (the validator's
            // workers are processes and share nothing anyway).
            thread_local std::vector<signed char> isT;  // by class slot: 0 unknown, 1 a T, -1 not
            if (slot >= isT.size()) isT.resize(slot + 1, 0);
            if (isT[slot] < 0) return nullptr;
            T* t = dynamic_cast<T*>(c);
            isT[slot] = t ? 1 : -1;
            return t;
        }
    }

protected:
    /// Makes `fn` callable by name through Invoke.
    void RegisterMethod(const std::string& name, std::function<void()> fn);

private:
    friend class Engine;
    friend class GameObject;
    friend class Object;
    void KeepInvoke(const RoutineHandle& handle);
    GameObject* m_object = nullptr;
    std::uint8_t m_hooks = kEveryHook;  ///< ComponentHook bits; every hook unless the class is known
    std::size_t m_typeSlot = 0;         ///< TypeSlot of its class + 1 (0: not known)
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_onEnableCalled = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_pendingBuild = false;
    std::map<std::string, std::function<void()>> m_methods;
    std::vector<RoutineHandle> m_invokes;
};

/// The ComponentHook bits of T, found at compile time: a hook whose member pointer still has
/// Component's type is not overridden. Where the name cannot be taken (a private override, an
/// overload) the hook counts as there, so nothing is ever skipped by mistake.
template <typename T>
constexpr std::uint8_t HooksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint8_t hooks = 0;
    if constexpr (!requires { &T::FixedUpdate; }) {
        hooks |= kHookFixedUpdate;
    } else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) {
        hooks |= kHookFixedUpdate;
    }
    if constexpr (!requires { &T::Update; }) {
        hooks |= kHookUpdate;
    } else if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        hooks |= kHookUpdate;
    }
    if constexpr (!requires { &T::LateUpdate; }) {
        hooks |= kHookLateUpdate;
    } else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        hooks |= kHookLateUpdate;
    }
    return hooks;
}

}  // namespace engine

// Game code that includes a component wants its object too.
#include "engine/core/GameObject.h"
