#pragma once
// A reference to a scene object or component that survives frames: it reads as empty once the
// object it names has been destroyed, instead of dangling.

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

/// A transform lives and dies with its scene object, so it is watched through the object's token.
std::weak_ptr<const void> LifeTokenOf(const Transform* transform);
inline std::weak_ptr<const void> LifeTokenOf(const Object* object) {
    return object->LifeToken();
}

/// Also works for Transform (a transform is not an Object but shares its object's life).
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT: implicit like a pointer
    Ref(T* object) { Set(object); }   // NOLINT: implicit like a pointer
    Ref(T& object) { Set(&object); }  // NOLINT
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {  // NOLINT
        Set(other.Get());
    }

    /// The object, or nullptr when it was never set or has been destroyed.
    T* Get() const { return m_life.expired() ? nullptr : m_ptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        m_ptr = nullptr;
        m_life.reset();
    }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    void Set(T* object) {
        m_ptr = object;
        if (object)
            m_life = LifeTokenOf(object);
        else
            m_life.reset();
    }
    T* m_ptr = nullptr;
    std::weak_ptr<const void> m_life;
};

}  // namespace engine
