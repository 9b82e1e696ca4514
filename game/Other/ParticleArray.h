#pragma once
// A group of particle effects started and stopped together, for other components and for the
// bindings of a scene (control events, animation events). It reads like its list: Count, a
// range-for over the effects, and an indexer whose write INSERTS at the index.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"

namespace Other {

class ParticleArray : public engine::Component {
public:
    /// One element of the list as the indexer sees it: reading gives the effect, assigning
    /// inserts a new element before it (the elements from the index on move up by one).
    class Slot {
    public:
        /// The effect at the index; nullptr (logged) outside 0..Count-1 or once destroyed.
        operator engine::ParticleSystem*() const;  // NOLINT: reads like the element
        /// Inserts `value` at the index; an index equal to Count appends; outside 0..Count is
        /// refused (logged) and the list is unchanged.
        Slot& operator=(engine::ParticleSystem* value);

    private:
        friend class ParticleArray;
        Slot(ParticleArray& owner, int index) : m_owner(owner), m_index(index) {}
        ParticleArray& m_owner;
        int m_index;
    };

    // Scene values
    /// The group.
    std::vector<engine::Ref<engine::ParticleSystem>> _list;

    /// Starts every effect of the list, in list order (destroyed ones are skipped).
    void PLay();
    /// Stops the emission of every effect of the list, in list order.
    void Stop();

    /// The list itself, for iteration.
    const std::vector<engine::Ref<engine::ParticleSystem>>& GetEnumerator() const { return _list; }
    auto begin() const { return _list.begin(); }
    auto end() const { return _list.end(); }

    /// See Slot: read requires 0 <= index < Count, write 0 <= index <= Count.
    Slot operator[](int index) { return Slot(*this, index); }
    /// The effect at `index`; nullptr (logged) out of range.
    engine::ParticleSystem* operator[](int index) const { return Get(index); }
    int Count() const { return int(_list.size()); }

private:
    engine::ParticleSystem* Get(int index) const;
    void Insert(int index, engine::ParticleSystem* value);
};

}  // namespace Other
