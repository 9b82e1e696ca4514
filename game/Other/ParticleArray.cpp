/*
 * Plays and stops the listed effects, and backs the indexer: a Slot holds only its owner and an
 * index, so a read goes to Get and a write to Insert, each checked against the list's size at that
 * moment.
 */
#include "game/Other/ParticleArray.h"

#include "engine/core/Log.h"

namespace Other {

ParticleArray::Slot::operator engine::ParticleSystem*() const {
    return m_owner.Get(m_index);
}

ParticleArray::Slot& ParticleArray::Slot::operator=(engine::ParticleSystem* value) {
    m_owner.Insert(m_index, value);
    return *this;
}

void ParticleArray::PLay() {
    for (const auto& effect : _list) {
        if (effect) effect->Play();
    }
}

void ParticleArray::Stop() {
    for (const auto& effect : _list) {
        if (effect) effect->Stop();
    }
}

engine::ParticleSystem* ParticleArray::Get(int index) const {
    if (index < 0 || index >= Count()) {
        engine::Log::Error("ParticleArray '{}': index {} is out of range (count {})", Name(), index, Count());
        return nullptr;
    }
    return _list[std::size_t(index)].Get();
}

void ParticleArray::Insert(int index, engine::ParticleSystem* value) {
    if (index < 0 || index > Count()) {
        engine::Log::Error("ParticleArray '{}': cannot insert at index {} (count {})", Name(), index,
                           Count());
        return;
    }
    // An index equal to Count is the end iterator, hence an append. Inserting X at 1 into A, B
    // gives A, X, B.
    _list.insert(_list.begin() + index, engine::Ref<engine::ParticleSystem>(value));
}

}  // namespace Other
