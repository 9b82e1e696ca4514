#pragma once
// A multicast event of bound handlers: adding twice subscribes twice, removing takes off the last
// matching subscription, raising calls a snapshot of the list in subscription order. Handlers bound
// to destroyed objects are skipped and dropped.

#include <algorithm>
#include <vector>

#include "engine/core/Callback.h"

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = Callback<Args...>;

    void Add(const Handler& handler) {
        if (handler) m_handlers.push_back(handler);
    }
    template <typename T>
    void Add(T* object, void (T::*method)(Args...)) {
        Add(Handler(object, method));
    }
    /// Removes one subscription equal to `handler` (the last one); nothing when none matches.
    void Remove(const Handler& handler) {
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it) {
            if (*it == handler) {
                m_handlers.erase(std::next(it).base());
                return;
            }
        }
    }
    template <typename T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Remove(Handler(object, method));
    }
    Event& operator+=(const Handler& h) {
        Add(h);
        return *this;
    }
    Event& operator-=(const Handler& h) {
        Remove(h);
        return *this;
    }

    /// Calls every handler subscribed when the raise began, in order. Handlers added or removed by
    /// a handler take effect from the next raise.
    void Invoke(Args... args) {
        Prune();
        std::vector<Handler> snapshot = m_handlers;
        for (const Handler& h : snapshot) {
            if (h.IsAlive()) h(args...);
        }
        Prune();
    }
    void operator()(Args... args) { Invoke(args...); }

    /// Live subscriptions.
    int Count() const {
        return int(std::count_if(m_handlers.begin(), m_handlers.end(),
                                 [](const Handler& h) { return h.IsAlive(); }));
    }
    bool Empty() const { return Count() == 0; }
    void Clear() { m_handlers.clear(); }

private:
    void Prune() {
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                        [](const Handler& h) { return !h.IsAlive(); }),
                         m_handlers.end());
    }
    std::vector<Handler> m_handlers;
};

}  // namespace engine
