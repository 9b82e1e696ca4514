#pragma once
// The event type of UI controls (a button's click, a slider's change): an engine Event with the
// listener vocabulary UI code is written in. Adding a listener twice subscribes it twice; removing
// takes off one subscription.

#include "engine/core/Event.h"

namespace engine {

template <typename... Args>
class UiEvent : public Event<Args...> {
public:
    using Handler = typename Event<Args...>::Handler;

    /// Subscribes `handler` (again, if it already is).
    void AddListener(const Handler& handler) { this->Add(handler); }
    template <typename T>
    void AddListener(T* object, void (T::*method)(Args...)) {
        this->Add(object, method);
    }
    /// Takes off one subscription equal to `handler` (the last); nothing when none matches. A
    /// lambda matches only a copy of the Callback it was added as.
    void RemoveListener(const Handler& handler) { this->Remove(handler); }
    template <typename T>
    void RemoveListener(T* object, void (T::*method)(Args...)) {
        this->Remove(object, method);
    }
    void RemoveAllListeners() { this->Clear(); }
    /// Live subscriptions.
    int ListenerCount() const { return this->Count(); }
};

}  // namespace engine
