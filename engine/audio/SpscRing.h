#pragma once
// A fixed-size single-producer single-consumer ring of trivially copyable items. Neither side
// locks, waits or allocates, which is what the audio callback needs from a queue.

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace engine {

template <typename T, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "items are copied between threads");

public:
    /// Producer thread only. False (nothing written) when the ring is full.
    bool TryPush(const T& item) {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == Capacity) return false;
        m_items[tail & (Capacity - 1)] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Consumer thread only. False when the ring is empty.
    bool TryPop(T& out) {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return false;
        out = m_items[head & (Capacity - 1)];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Consumer thread only: the next item without taking it, or nullptr when empty.
    const T* Peek() const {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return nullptr;
        return &m_items[head & (Capacity - 1)];
    }

    /// Producer thread only: slots that a push can still fill (the consumer may free more).
    std::size_t FreeSlots() const {
        return Capacity - (m_tail.load(std::memory_order_relaxed) - m_head.load(std::memory_order_acquire));
    }

    /// Either thread: a snapshot that may be stale by the time it is read.
    std::size_t ApproxSize() const {
        return m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire);
    }

    /// Items the ring holds when full.
    static constexpr std::size_t kCapacity = Capacity;

private:
    // Head and tail on separate cache lines so the two threads do not fight over one.
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
    std::array<T, Capacity> m_items{};
};

}  // namespace engine
