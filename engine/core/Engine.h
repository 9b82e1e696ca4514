#pragma once
// The world of one run: every scene object, the frame loop, scenes, routines and modules.
//
// A frame (Tick):
//   main-thread tasks; pending Start calls;
//   fixed steps while the scaled-time accumulator holds a fixed step, each:
//     FixedUpdate, module FixedStep (physics step and trigger contacts), fixed-step routines;
//   pending Start calls; Update; routines waiting on a frame, seconds or a condition;
//   module AfterUpdate (tweens); LateUpdate; end-of-frame routines; module Render;
//   deferred destroys; the deferred scene load.
// Exactly one Engine is current at a time; the static facades (Time, SceneManager, GameObject::
// Create...) talk to it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/TypeSlot.h"

namespace engine {

/// A subsystem the engine steps at fixed points of the frame (physics, tweens, renderer...).
class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// Inside each fixed step, after FixedUpdate.
    virtual void FixedStep() {}
    /// After Update and the frame's routines, before LateUpdate.
    virtual void AfterUpdate() {}
    /// After end-of-frame routines.
    virtual void Render() {}
    /// A scene object is about to be deleted (after its OnDestroy).
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
    /// A scene is about to be built: the old one is gone, nothing of the new one exists yet.
    virtual void BeforeSceneBuild() {}
};

class Engine {
public:
    /// Becomes the current engine; time, the main-thread queue and the clock start from zero.
    Engine();
    /// Destroys every object (OnDisable, OnDestroy), then the modules.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    /// Runs one frame after `unscaledDeltaSeconds` of real (or virtual) time.
    void Tick(double unscaledDeltaSeconds);

    // Scenes
    /// Registers a scene builder under `name`, replacing any earlier one.
    void RegisterScene(const std::string& name, std::function<void()> builder);
    bool HasScene(const std::string& name) const;
    /// Loads now: destroys every object not kept through loads, then builds. For start-up and
    /// tests; game code uses LoadScene. Returns false (logged) for an unknown name.
    bool LoadSceneNow(const std::string& name);
    /// Asks for a load at the end of this frame.
    void LoadScene(const std::string& name);
    const std::string& ActiveSceneName() const { return m_activeScene; }
    int SceneLoadCount() const { return m_sceneLoads; }

    // Objects
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    /// Every live object in creation order.
    std::vector<GameObject*> Objects() const;
    std::size_t ObjectCount() const { return m_objects.size(); }
    GameObject* Find(const std::string& name) const;
    /// Every live component of type T (or derived from it), in creation order; only the active
    /// and enabled ones unless asked.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& [c, t] : ComponentsOfType<T>().hits) {
            if (c->m_destroyRequested) continue;
            if (!includeInactive && !c->IsActiveAndEnabled()) continue;
            out.push_back(static_cast<T*>(t));
        }
        return out;
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    /// Opens a build: Awake/OnEnable of components added inside wait until the outermost build
    /// closes. Use BuildScope.
    void BeginBuild() { ++m_buildDepth; }
    void EndBuild();

    // Modules
    /// The module of type T, created on first use (in creation order they are stepped). Safe to
    /// call from inside a module step: the loops index the list.
    template <typename T>
    T& GetModule() {
        const std::size_t slot = TypeSlot<T>();
        if (slot < m_moduleBySlot.size() && m_moduleBySlot[slot])
            return *static_cast<T*>(m_moduleBySlot[slot]);
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        if (slot >= m_moduleBySlot.size()) m_moduleBySlot.resize(slot + 1, nullptr);
        m_moduleBySlot[slot] = &ref;
        m_modules.push_back(std::move(owned));
        return ref;
    }
    template <typename T>
    T* FindModule() const {
        const std::size_t slot = TypeSlot<T>();
        return slot < m_moduleBySlot.size() ? static_cast<T*>(m_moduleBySlot[slot]) : nullptr;
    }

    RoutineScheduler& Routines() { return m_routines; }

    /// Scaled seconds carried towards the next fixed step. With the Time clocks it is what a run
    /// resumed elsewhere needs to take its fixed steps on the same frames; set it between frames.
    double FixedStepBacklog() const { return m_fixedAccumulator; }
    void SetFixedStepBacklog(double seconds) { m_fixedAccumulator = seconds > 0 ? seconds : 0; }

    /// Runs `fn` (a hook of `object`'s component), catching and logging any exception with the
    /// object's name so the frame goes on.
    template <typename F>
    static void SafeCall(const Object& who, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportException(who, hook, e.what());
        } catch (...) {
            ReportException(who, hook, "unknown exception");
        }
    }
    static void ReportException(const Object& who, const char* hook, const char* what);

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void AttachComponent(GameObject& object, std::unique_ptr<Component> component);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void PropagateActive(GameObject& object, bool activeInHierarchy);
    void SetActive(GameObject& object, bool active);
    void MarkDestroy(GameObject& object);
    void MarkDestroy(Component& component);
    void RunPendingStarts();
    void FlushDestroys();
    void DestroyNow(GameObject& object);
    void DestroyObjectsForLoad();
    void ProcessDelayedDestroys();

    /// The components of m_components that are a T (with the T pointer each casts to), in the same
    /// order. Kept per type: a call casts only the components created since the last one, and
    /// FlushDestroys takes the destroyed out of every list.
    struct TypeList {
        std::size_t scanned = 0;  // how many of m_components have been looked at
        std::vector<std::pair<Component*, void*>> hits;
    };
    template <typename T>
    const TypeList& ComponentsOfType() const {
        const std::size_t slot = TypeSlot<T>();
        if (slot >= m_typeLists.size()) m_typeLists.resize(slot + 1);
        TypeList& list = m_typeLists[slot];
        for (; list.scanned < m_components.size(); ++list.scanned) {
            Component* c = m_components[list.scanned];
            if (T* t = Component::As<T>(c)) list.hits.emplace_back(c, t);
        }
        return list;
    }
    /// Before the destroyed leave m_components: drops them from the type lists.
    void ForgetDoomedInTypeLists();

    template <typename Hook>
    void ForEachLive(const std::vector<Component*>& list, Hook&& hook, const char* name);

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // every live component, creation order
    // The components of m_components that have each per-frame hook, in the same order.
    std::vector<Component*> m_fixedUpdaters;
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_lateUpdaters;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_pendingBuild;
    struct DelayedDestroy {
        double at;
        Ref<GameObject> object;
    };
    std::vector<DelayedDestroy> m_delayedDestroys;
    bool m_destroyPending = false;
    // A component was marked for destruction while its object lives on (since the last flush).
    bool m_loneComponentDestroyed = false;
    int m_buildDepth = 0;
    double m_fixedAccumulator = 0;

    std::map<std::string, std::function<void()>> m_scenes;
    std::string m_activeScene;
    std::string m_pendingScene;
    bool m_loadPending = false;
    int m_sceneLoads = 0;

    RoutineScheduler m_routines;
    std::vector<std::unique_ptr<EngineModule>> m_modules;
    std::vector<EngineModule*> m_moduleBySlot;   // by TypeSlot of the module's class
    mutable std::vector<TypeList> m_typeLists;   // by TypeSlot of the type asked for
    std::vector<std::size_t> m_survivorsBefore;  // ForgetDoomedInTypeLists' reused scratch
};

/// Opens a build for its lifetime (see Engine::BeginBuild).
class BuildScope {
public:
    BuildScope() : m_engine(Engine::Current()) { m_engine.BeginBuild(); }
    ~BuildScope() { m_engine.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    Engine& m_engine;
};

/// Scenes by name, for game code.
class SceneManager {
public:
    /// Reloads (or loads) the scene at the end of this frame.
    static void LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
    static const std::string& ActiveSceneName() { return Engine::Current().ActiveSceneName(); }
};

}  // namespace engine
