#pragma once
// A parameterless action or a handler with arguments, comparable when it binds the same object
// and member function, so "remove what I added" works the way game code expects.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

template <typename... Args>
class Callback {
public:
    Callback() = default;

    /// Binds a member function of `object`. Two such callbacks compare equal when they bind the
    /// same object and member. When `object` is an engine Object, the callback reads as dead once
    /// it is destroyed.
    template <typename T>
    Callback(T* object, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(m_key), "member pointer larger than expected");
        m_target = object;
        m_type = &typeid(T);
        std::memcpy(m_key, &method, sizeof(method));
        m_fn = [object, method](Args... args) { (object->*method)(args...); };
        WatchLife(object);
    }

    /// Wraps any callable. Each wrapped callable is unique: it compares equal only to its copies.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                      std::is_invocable_v<F&, Args...>>>
    Callback(F&& fn) : m_fn(std::forward<F>(fn)), m_id(NextId()) {}  // NOLINT: implicit like std::function

    /// A callable owned by `owner`: it reads as dead once the owner is destroyed.
    template <typename F>
    static Callback Owned(const Object* owner, F&& fn) {
        Callback c(std::forward<F>(fn));
        c.WatchLife(owner);
        return c;
    }

    /// False when empty, or when the object it is bound to has been destroyed.
    bool IsAlive() const { return m_fn && (!m_watchesLife || !m_life.expired()); }
    explicit operator bool() const { return IsAlive(); }
    /// Calls it if alive; a dead or empty callback does nothing.
    void operator()(Args... args) const {
        if (IsAlive()) m_fn(args...);
    }

    bool operator==(const Callback& o) const {
        if (m_id != 0 || o.m_id != 0) return m_id == o.m_id;
        if (!m_type || !o.m_type) return !m_fn && !o.m_fn;
        return m_target == o.m_target && *m_type == *o.m_type &&
               std::memcmp(m_key, o.m_key, sizeof(m_key)) == 0;
    }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
    template <typename T>
    void WatchLife(const T* object) {
        if constexpr (std::is_base_of_v<Object, T>) {
            if (object) {
                m_life = static_cast<const Object*>(object)->LifeToken();
                m_watchesLife = true;
            }
        }
    }

    std::function<void(Args...)> m_fn;
    const void* m_target = nullptr;
    const std::type_info* m_type = nullptr;
    unsigned char m_key[16] = {};
    std::uint64_t m_id = 0;
    std::weak_ptr<const void> m_life;
    bool m_watchesLife = false;
};

/// A parameterless action.
using Action = Callback<>;

/// Binds `object`'s member function as a comparable callback.
template <typename T, typename... Args>
Callback<Args...> Bind(T* object, void (T::*method)(Args...)) {
    return Callback<Args...>(object, method);
}

}  // namespace engine
