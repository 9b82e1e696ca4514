/*
 * Runs the world frame by frame. Components enter through AttachComponent, which files them in
 * flat lists and either activates them or holds them until the build closes. Activation queues
 * Start, and Tick then drives fixed steps, updates, routines and modules in a set order.
 * Destruction has two phases: MarkDestroy only sets flags and stops routines, while FlushDestroys
 * later runs the hooks, purges the raw-pointer lists and frees memory. The lists hold non-owning
 * pointers, so they must be purged before their objects are deleted. Hooks go through SafeCall, so
 * an exception in one is logged and the pass continues.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
// Non-owning: the constructor points it at the new engine, and the destructor clears it only if it
// still points at the engine being destroyed.
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() {
    if (g_current) Log::Warning("Engine: a second engine replaces the current one");
    g_current = this;
    // The clock and the main thread's queue belong to one engine's run; the other process-wide
    // facades are the app's (see ResetProcessFacades).
    Time::Reset();
    MainThreadQueue::Clear();
}

Engine::~Engine() {
    // Routines go first, so none of them can be resumed while the hooks below tear the objects
    // down.
    m_routines.Clear();
    // Tear down like a final scene unload: every object, children before nothing in particular.
    for (auto& o : m_objects) {
        if (!o->m_destroyRequested) MarkDestroy(*o);
    }
    FlushDestroys();
    // Modules outlive the objects because DestroyNow calls their OnObjectDestroyed. They are
    // released newest first, the reverse of their creation.
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) it->reset();
    m_modules.clear();
    m_moduleBySlot.clear();
    // Drops tasks that were queued while the objects and modules were shutting down.
    MainThreadQueue::Clear();
    // A newer engine may already have taken over as current; its pointer must then stay.
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        // Game code always runs inside an engine; reaching here is a programming error.
        Log::Error("Engine::Current: no engine exists");
        std::abort();
    }
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::ReportException(const Object& who, const char* hook, const char* what) {
    std::string name = "?";
    // A component that is not attached yet has no object to take a name from, so it is reported as
    // '?'.
    if (auto* c = dynamic_cast<const Component*>(&who); c && c->m_object)
        name = c->Name();
    else if (auto* o = dynamic_cast<const GameObject*>(&who))
        name = o->Name();
    Log::Error("exception in {} of '{}': {}", hook, name, what);
}

// ---------------------------------------------------------------- objects and lifecycle

GameObject& Engine::CreateObject(const std::string& name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject& object = *owned;
    object.m_engine = this;
    m_objects.push_back(std::move(owned));
    if (parent) {
        // The link is made from both sides: the child's parent pointer serves upward walks, the
        // parent's child list serves propagation and destruction. The active flag is copied too,
        // so an object created under an inactive parent starts inactive and its components are not
        // awoken.
        object.m_transform.m_parent = parent;
        parent->m_children.push_back(&object.m_transform);
        object.m_activeInHierarchy = parent->gameObject().ActiveInHierarchy();
    }
    return object;
}

std::vector<GameObject*> Engine::Objects() const {
    std::vector<GameObject*> out;
    out.reserve(m_objects.size());
    for (const auto& o : m_objects) out.push_back(o.get());
    return out;
}

GameObject* Engine::Find(const std::string& name) const {
    for (const auto& o : m_objects) {
        // Scans in creation order, so among equal names the oldest active object wins. An object
        // marked for destruction is already invisible here, although it stays in m_objects until
        // the flush.
        if (!o->m_destroyRequested && o->m_activeInHierarchy && o->m_name == name) return o.get();
    }
    return nullptr;
}

void Engine::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_object = &object;
    object.m_components.push_back(std::move(component));
    m_components.push_back(&c);
    // The hook lists are filled at once, whether or not the component is active. ForEachLive does
    // the filtering at call time, so enabling or disabling never has to edit these lists.
    if (c.m_hooks & kHookFixedUpdate) m_fixedUpdaters.push_back(&c);
    if (c.m_hooks & kHookUpdate) m_updaters.push_back(&c);
    if (c.m_hooks & kHookLateUpdate) m_lateUpdaters.push_back(&c);
    // A component added to a doomed object shares its fate: it never awakes, and its mark lets the
    // flush take it out of the lists above.
    if (object.m_destroyRequested) {
        c.m_destroyRequested = true;
        return;
    }
    if (m_buildDepth > 0) {
        c.m_pendingBuild = true;
        m_pendingBuild.push_back(&c);
    } else if (object.m_activeInHierarchy) {
        Activate(c);
    }
}

void Engine::EndBuild() {
    if (m_buildDepth <= 0) {
        Log::Error("Engine::EndBuild without BeginBuild");
        return;
    }
    // Only the outermost close activates anything: with two nested builds the depth goes from 2 to
    // 1 and returns here, then from 1 to 0 and goes on.
    if (--m_buildDepth > 0) return;
    // Awake may build more (clones); those wait for their own build, so take the list first.
    std::vector<Component*> pending;
    pending.swap(m_pendingBuild);
    for (Component* c : pending) {
        // Activate refuses a component while this flag is set, so it must be cleared first. It is
        // cleared for inactive ones too, so that a later SetActive can awaken them.
        c->m_pendingBuild = false;
        if (!c->m_destroyRequested && c->m_object->m_activeInHierarchy) Activate(*c);
    }
}

void Engine::Activate(Component& c) {
    if (c.m_destroyRequested || c.m_pendingBuild) return;
    if (!c.m_awoken) {
        // Set before the call, so an Awake that leads back into Activate does not run twice. Awake
        // does not depend on m_enabled: a disabled component on an active object still awakes, and
        // only OnEnable waits.
        c.m_awoken = true;
        SafeCall(c, "Awake", [&] { c.Awake(); });
        if (c.m_destroyRequested) return;
    }
    // Checked after Awake because Awake may have disabled the component or deactivated its object.
    if (c.m_enabled && !c.m_onEnableCalled && c.m_object->m_activeInHierarchy) {
        c.m_onEnableCalled = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
        // Start runs once in a component's life. The queued flag keeps a component that is
        // disabled and enabled again before its Start from entering the list twice.
        if (!c.m_started && !c.m_startQueued && !c.m_destroyRequested) {
            c.m_startQueued = true;
            m_pendingStart.push_back(&c);
        }
    }
}

void Engine::Deactivate(Component& c) {
    // OnDisable is paired with an earlier OnEnable; a component that never got the one does not
    // get the other.
    if (!c.m_onEnableCalled) return;
    c.m_onEnableCalled = false;
    SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::SetActive(GameObject& object, bool active) {
    if (object.m_activeSelf == active) return;
    object.m_activeSelf = active;
    Transform* parent = object.m_transform.m_parent;
    // Under an inactive parent only m_activeSelf changes. The new value takes effect when the
    // parent is activated and propagation reaches this object.
    bool parentActive = !parent || parent->gameObject().m_activeInHierarchy;
    PropagateActive(object, parentActive && active);
}

void Engine::PropagateActive(GameObject& object, bool activeInHierarchy) {
    if (object.m_activeInHierarchy == activeInHierarchy) return;
    object.m_activeInHierarchy = activeInHierarchy;
    // Components may add components or children while called: iterate by index over a copy.
    std::vector<Component*> components;
    for (auto& c : object.m_components) components.push_back(c.get());
    for (Component* c : components) {
        if (activeInHierarchy) {
            Activate(*c);
        } else {
            m_routines.StopAll(*c);
            Deactivate(*c);
        }
        if (object.m_activeInHierarchy != activeInHierarchy) return;  // a hook flipped it back
    }
    std::vector<Transform*> children = object.m_transform.m_children;
    for (Transform* child : children) {
        GameObject& g = child->gameObject();
        // A child that is switched off itself stays inactive when its parent comes on. Its state
        // then does not change, so the recursion stops there and its subtree is left alone.
        PropagateActive(g, activeInHierarchy && g.m_activeSelf);
    }
}

void Engine::MarkDestroy(GameObject& object) {
    if (object.m_destroyRequested) return;
    // Set before the components are marked, so that MarkDestroy for a component sees a doomed
    // object and does not count it as destroyed on its own.
    object.m_destroyRequested = true;
    m_destroyPending = true;
    for (auto& c : object.m_components) MarkDestroy(*c);
    for (Transform* child : object.m_transform.m_children) MarkDestroy(child->gameObject());
}

void Engine::MarkDestroy(Component& component) {
    if (component.m_destroyRequested) return;
    component.m_destroyRequested = true;
    m_destroyPending = true;
    // Tells FlushDestroys to walk the surviving objects for single components; without it that
    // walk is skipped.
    if (!component.m_object->m_destroyRequested) m_loneComponentDestroyed = true;
    m_routines.StopAll(component);
}

void Engine::DestroyNow(GameObject& object) {
    // The routines of every component here ended when it was marked, and a component marked for
    // destruction starts none, so there is nothing left to stop.
    for (auto& c : object.m_components) {
        // OnDisable comes before OnDestroy, and a component that never awoke gets no OnDestroy.
        Deactivate(*c);
        if (c->m_awoken) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    for (std::size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->OnObjectDestroyed(object);
}

void Engine::FlushDestroys() {
    while (m_destroyPending) {
        m_destroyPending = false;
        // Components destroyed on their own (their object lives on); most frames have none, and a
        // scene unload walks thousands of objects, so the walk waits for a mark.
        if (m_loneComponentDestroyed) {
            for (auto& o : m_objects) {
                if (o->m_destroyRequested) continue;
                auto& list = o->m_components;
                for (auto& c : list) {
                    if (c->m_destroyRequested) {
                        Deactivate(*c);
                        if (c->m_awoken) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
                    }
                }
            }
        }
        // Collected into a separate list because hooks may create objects, which can reallocate
        // m_objects during the walk.
        std::vector<GameObject*> doomed;
        for (auto& o : m_objects) {
            if (o->m_destroyRequested) doomed.push_back(o.get());
        }
        for (GameObject* o : doomed) DestroyNow(*o);
        // Unlink doomed objects from surviving parents, then delete.
        for (GameObject* o : doomed) {
            Transform* parent = o->m_transform.m_parent;
            // A doomed parent needs no unlinking, since it is deleted together with the child.
            if (parent && !parent->gameObject().m_destroyRequested) {
                auto& s = parent->m_children;
                s.erase(std::remove(s.begin(), s.end(), &o->m_transform), s.end());
            }
        }
        const auto doomedComponent = [](Component* c) { return c->m_destroyRequested; };
        // Must precede the erase of m_components, because the scan marks are translated using the
        // old indexes.
        ForgetDoomedInTypeLists();
        std::erase_if(m_components, doomedComponent);
        std::erase_if(m_fixedUpdaters, doomedComponent);
        std::erase_if(m_updaters, doomedComponent);
        std::erase_if(m_lateUpdaters, doomedComponent);
        std::erase_if(m_pendingStart, [](Component* c) { return c->m_destroyRequested; });
        std::erase_if(m_pendingBuild, [](Component* c) { return c->m_destroyRequested; });
        if (m_loneComponentDestroyed) {
            m_loneComponentDestroyed = false;
            for (auto& o : m_objects) {
                if (!o->m_destroyRequested) {
                    std::erase_if(o->m_components,
                                  [](const std::unique_ptr<Component>& c) { return c->m_destroyRequested; });
                }
            }
        }
        // Deleting an object frees its components, so this comes after the pointer lists have been
        // purged.
        std::erase_if(m_objects, [](const std::unique_ptr<GameObject>& o) { return o->m_destroyRequested; });
        // OnDestroy may have destroyed more; loop until quiet.
    }
}

void Engine::ForgetDoomedInTypeLists() {
    if (m_typeLists.empty()) return;
    // survivorsBefore[i]: components before index i that live on, which is where a list's scan
    // mark lands once the doomed are erased.
    m_survivorsBefore.resize(m_components.size() + 1);
    std::size_t alive = 0;
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        m_survivorsBefore[i] = alive;
        if (!m_components[i]->m_destroyRequested) ++alive;
    }
    m_survivorsBefore[m_components.size()] = alive;
    for (TypeList& list : m_typeLists) {
        list.scanned = m_survivorsBefore[list.scanned];
        std::erase_if(list.hits, [](const auto& hit) { return hit.first->m_destroyRequested; });
    }
}

void Engine::ProcessDelayedDestroys() {
    if (m_delayedDestroys.empty()) return;
    double now = Time::Now();
    for (auto& d : m_delayedDestroys) {
        if (d.at <= now) {
            if (GameObject* o = d.object.Get()) Object::Destroy(o);
            d.object.Reset();
        }
    }
    std::erase_if(m_delayedDestroys, [](const DelayedDestroy& d) { return !d.object; });
}

void Engine::RunPendingStarts() {
    // Start may enable more components; run until none is waiting.
    while (!m_pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        for (Component* c : batch) {
            // Cleared before the checks, so a component skipped as inactive can be queued again
            // when it is next enabled.
            c->m_startQueued = false;
            if (c->m_started || c->m_destroyRequested) continue;
            if (!c->IsActiveAndEnabled()) continue;  // queued again by its next OnEnable
            c->m_started = true;
            SafeCall(*c, "Start", [&] { c->Start(); });
        }
    }
}

template <typename Hook>
void Engine::ForEachLive(const std::vector<Component*>& list, Hook&& hook, const char* name) {
    // Components added during the pass wait for the next one; the list only grows until the flush.
    const std::size_t count = list.size();
    // The count is fixed up front to leave out newcomers; the second bound keeps the index valid
    // should the list shrink.
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i];
        // Requiring m_started guarantees that no per-frame hook runs before Start.
        if (!c->m_started || !c->m_enabled || c->m_destroyRequested || !c->m_object->m_activeInHierarchy)
            continue;
        SafeCall(*c, name, [&] { hook(*c); });
    }
}

// ---------------------------------------------------------------- the frame

void Engine::Tick(double unscaledDeltaSeconds) {
    Time::State& t = Time::Mutable();
    if (unscaledDeltaSeconds < 0) unscaledDeltaSeconds = 0;
    ++t.frameCount;
    t.unscaledDeltaTime = float(unscaledDeltaSeconds);
    t.unscaledTime += unscaledDeltaSeconds;
    t.unscaledDeltaSeconds = unscaledDeltaSeconds;
    // The cap applies to scaled time only, so after a long stall unscaledTime moves by the full
    // delta while the game advances by at most kMaxDeltaTime times timeScale. With timeScale 0 no
    // scaled time passes, yet Update still runs.
    double scaled = std::min(unscaledDeltaSeconds, Time::kMaxDeltaTime) * double(t.timeScale);
    t.deltaTime = float(scaled);

    MainThreadQueue::RunPending();
    RunPendingStarts();

    // The remainder carries over between frames. With a step of 0.02, a backlog of 0.015 and 0.03
    // of new time give 0.045: two steps run and 0.005 is kept.
    m_fixedAccumulator += scaled;
    // Guard against float dust leaving a step undone: a step is due within a millionth of it.
    while (t.fixedDeltaTime > 0 && m_fixedAccumulator + 1e-9 >= double(t.fixedDeltaTime)) {
        // Read once per step, so fixedTime and the accumulator move by the same amount even if a
        // hook changes fixedDeltaTime.
        double step = t.fixedDeltaTime;
        t.inFixedStep = true;
        t.fixedTime += step;
        ForEachLive(
            m_fixedUpdaters, [](Component& c) { c.FixedUpdate(); }, "FixedUpdate");
        for (std::size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->FixedStep();
        m_routines.Resume(WaitKind::Fixed);
        t.inFixedStep = false;
        m_fixedAccumulator -= step;
        // Components enabled during this step get their Start before the next one, and can take
        // part in it.
        RunPendingStarts();
    }
    // The tolerance in the loop test can leave the backlog a hair below zero.
    if (m_fixedAccumulator < 0) m_fixedAccumulator = 0;

    // Advanced after the fixed steps, so during them t.time still holds the previous frame's
    // value.
    t.time += scaled;
    RunPendingStarts();
    ForEachLive(
        m_updaters, [](Component& c) { c.Update(); }, "Update");
    m_routines.Resume(WaitKind::Frame);
    for (std::size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->AfterUpdate();
    ForEachLive(
        m_lateUpdaters, [](Component& c) { c.LateUpdate(); }, "LateUpdate");
    m_routines.Resume(WaitKind::EndOfFrame);
    for (std::size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->Render();

    // Runs just before the flush, so objects whose delay has expired are removed in this same
    // frame.
    ProcessDelayedDestroys();
    FlushDestroys();
    if (m_loadPending) {
        // Cleared before loading, so a LoadScene call made during the build stays pending until
        // the end of the next frame.
        m_loadPending = false;
        LoadSceneNow(m_pendingScene);
    }
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, std::function<void()> builder) {
    m_scenes[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const {
    return m_scenes.count(name) > 0;
}

void Engine::LoadScene(const std::string& name) {
    // There is a single slot: of several requests in one frame, the last wins.
    m_pendingScene = name;
    m_loadPending = true;
}

void Engine::DestroyObjectsForLoad() {
    // Marking a root marks everything below it.
    for (auto& o : m_objects) {
        // Only the root's flag counts; a child goes or stays with its root.
        if (!o->m_transform.m_parent && !o->m_survivesReload) MarkDestroy(*o);
    }
    FlushDestroys();
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto it = m_scenes.find(name);
    // Checked before anything is destroyed, so an unknown name leaves the running scene intact.
    if (it == m_scenes.end()) {
        Log::Error("LoadScene: no scene named '{}'", name);
        return false;
    }
    bool reload = !m_activeScene.empty();
    DestroyObjectsForLoad();
    for (std::size_t i = 0; i < m_modules.size(); ++i) m_modules[i]->BeforeSceneBuild();
    // Set before the builder runs, so the builder and the Awake calls that follow it already see
    // the new name.
    m_activeScene = name;
    ++m_sceneLoads;
    {
        // The inner block closes the build before the trace is emitted, so Awake and OnEnable of
        // the new scene have run by then. A builder that throws is logged, and whatever it had
        // added is still activated.
        BuildScope scope;
        SafeCall(GameObject("scene " + name), "the scene builder", [&] { it->second(); });
    }
    Trace::Emit("scene",
                {{"event", reload ? "reloaded" : "loaded"}, {"name", name}, {"loads", m_sceneLoads}});
    return true;
}

}  // namespace engine
