#pragma once
// Trigger pairs from one step to the next: the world lists the pairs touching after a step, the
// tracker compares them with the previous list and calls exit, then enter, on the components.
// Pairs hold weak references only, so nothing is called on a destroyed object.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
struct ColliderProxy;

class ContactTracker {
public:
    /// Starts the list of pairs touching after this step.
    void Begin() { m_current.clear(); }
    /// Notes a touching pair (order and repeats do not matter).
    void Add(const ColliderProxy& a, const ColliderProxy& b);
    /// Compares with the last step and delivers the changes: exits first, then enters, each in
    /// the order the colliders joined the world.
    void Finish();
    /// `collider` is being destroyed: the other side of each of its pairs gets its exit now.
    void ColliderDestroyed(const Collider& collider);
    std::size_t PairCount() const { return m_records.size(); }
    /// Pairs between colliders on these layers are left out from the next step on (layers
    /// already checked by the caller).
    void IgnoreLayers(int a, int b, bool ignore);
    bool LayersIgnored(int a, int b) const { return (m_ignored[std::size_t(a)] >> b) & 1u; }

private:
    struct Key {
        std::uint64_t a, b;
        const ColliderProxy* pa;
        const ColliderProxy* pb;
        bool operator<(const Key& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Key& o) const { return a == o.a && b == o.b; }
    };
    struct Record {
        std::uint64_t a, b;
        Ref<Collider> colliderA, colliderB;
        /// The rigid body's object when it is not the collider's own object.
        Ref<GameObject> bodyA, bodyB;
    };
    struct Delivery {
        Ref<Collider> self, other;
        Ref<GameObject> body;
        bool enter;
    };
    static Record MakeRecord(const Key& k);
    static void Queue(std::vector<Delivery>& out, const Record& r, bool enter);
    static void Deliver(const Delivery& d);
    static void DeliverTo(GameObject& recipient, Collider& other, bool enter);

    /// Bit b of entry a: layers a and b form no pairs.
    std::array<std::uint32_t, 32> m_ignored{};
    std::vector<Key> m_current;
    std::vector<Record> m_records;  // sorted by (a, b)
    // Scratch of Finish, kept for their capacity.
    std::vector<Record> m_next;
    std::vector<Delivery> m_exits, m_enters;
};

}  // namespace engine
