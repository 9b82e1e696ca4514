/*
 * Forwards name, tag and transform queries to the owning object, and passes enabling and routines
 * to that object's engine. Delayed calls by name are built on routines: RegisterMethod must come
 * first, then Invoke or InvokeRepeating wraps the function in DelayedCall, starts it through
 * StartCoroutine and keeps the handle for CancelInvoke and IsInvoking.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace engine {

Transform& Component::transform() const {
    return m_object->transform();
}
const std::string& Component::Name() const {
    return m_object->Name();
}
bool Component::CompareTag(const std::string& tag) const {
    return m_object->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Engine* engine = m_object ? m_object->OwningEngine() : nullptr;
    // Before Awake only the flag changes; the engine is told of switches only once the component
    // has awoken.
    if (!engine || !m_awoken) return;
    if (enabled)
        engine->Activate(*this);
    else
        engine->Deactivate(*this);
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_object && m_object->ActiveInHierarchy() && !m_destroyRequested;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (m_destroyRequested) return {};
    if (!m_object->ActiveInHierarchy()) {
        Log::Warning("StartCoroutine: '{}' is inactive; the routine does not start", Name());
        return {};
    }
    Engine* engine = m_object->OwningEngine();
    if (!engine) {
        Log::Error("StartCoroutine: '{}' is in no engine; the routine does not start", Name());
        return {};
    }
    return engine->Routines().Start(*this, std::move(routine));
}

// Pending Invoke calls are routines of this component too, so they end here as well; CancelInvoke
// stops only those.
void Component::StopAllCoroutines() {
    if (Engine* engine = m_object ? m_object->OwningEngine() : nullptr) engine->Routines().StopAll(*this);
}

void Component::RegisterMethod(const std::string& name, std::function<void()> fn) {
    m_methods[name] = std::move(fn);
}

namespace {

// Takes the function by value so the suspended coroutine owns a copy; registering the name again
// does not alter calls already pending. With seconds 2 and repeat 0.5 it waits 2, calls, then
// waits 0.5 before each later call.
Routine DelayedCall(std::function<void()> fn, float seconds, float repeat, bool repeating) {
    co_await WaitForSeconds(seconds);
    fn();
    if (!repeating) co_return;
    // Until the routine is stopped or its component goes.
    for (;;) {
        co_await WaitForSeconds(repeat);
        fn();
    }
}

}  // namespace

void Component::Invoke(const std::string& method, float seconds) {
    auto it = m_methods.find(method);
    if (it == m_methods.end()) {
        Log::Error("Invoke: '{}' has no method named '{}'", Name(), method);
        return;
    }
    RoutineHandle h = StartCoroutine(DelayedCall(it->second, seconds, 0, false));
    KeepInvoke(h);
}

void Component::InvokeRepeating(const std::string& method, float seconds, float repeatRate) {
    auto it = m_methods.find(method);
    if (it == m_methods.end()) {
        Log::Error("InvokeRepeating: '{}' has no method named '{}'", Name(), method);
        return;
    }
    if (repeatRate <= 0.0f) {
        Log::Error("InvokeRepeating: '{}' asked to repeat '{}' every {} s; it runs once", Name(), method,
                   repeatRate);
    }
    // A rate of zero or less is passed as not repeating, which keeps DelayedCall out of its
    // endless loop.
    RoutineHandle h = StartCoroutine(DelayedCall(it->second, seconds, repeatRate, repeatRate > 0.0f));
    KeepInvoke(h);
}

void Component::KeepInvoke(const RoutineHandle& handle) {
    // Dropping ended handles on each new call keeps the list from growing with finished ones.
    std::erase_if(m_invokes, [](const RoutineHandle& h) { return !h.IsRunning(); });
    if (handle.IsRunning()) m_invokes.push_back(handle);
}

void Component::CancelInvoke() {
    for (auto& h : m_invokes) h.Stop();
    m_invokes.clear();
}

bool Component::IsInvoking() const {
    for (const auto& h : m_invokes) {
        if (h.IsRunning()) return true;
    }
    return false;
}

}  // namespace engine
