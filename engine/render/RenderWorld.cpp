/*
 * Maintains the lists of things to draw. Mesh renderers, outlines and particle renderers give up
 * their order for quick removal, while lights are searched for and erased in place, because
 * MainLight takes the front one.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"

namespace engine {

// Each registered component remembers its slot, so removal swaps the last one in: O(1), no search.
template <typename T>
void RenderWorld::AddTo(std::vector<T*>& list, T& item) {
    if (item.m_worldIndex >= 0) return;  // already in
    item.m_worldIndex = int(list.size());
    list.push_back(&item);
}

template <typename T>
void RenderWorld::RemoveFrom(std::vector<T*>& list, T& item) {
    const int i = item.m_worldIndex;
    // An item that was never added, or is already out, is left alone.
    if (i < 0 || i >= int(list.size()) || list[std::size_t(i)] != &item) return;
    list[std::size_t(i)] = list.back();
    list[std::size_t(i)]->m_worldIndex = i;
    list.pop_back();
    // Must come last: when the item is itself the last entry, the swap has just written i back
    // into it.
    item.m_worldIndex = -1;
}

void RenderWorld::Add(MeshRenderer& r) {
    AddTo(m_meshRenderers, r);
}
void RenderWorld::Remove(MeshRenderer& r) {
    RemoveFrom(m_meshRenderers, r);
}
void RenderWorld::Add(Outline& o) {
    AddTo(m_outlines, o);
}
void RenderWorld::Remove(Outline& o) {
    RemoveFrom(m_outlines, o);
}
void RenderWorld::Add(ParticleRenderer& p) {
    AddTo(m_particleRenderers, p);
}
void RenderWorld::Remove(ParticleRenderer& p) {
    RemoveFrom(m_particleRenderers, p);
}

void RenderWorld::Remove(Light& l) {
    auto it = std::find(m_lights.begin(), m_lights.end(), &l);
    if (it != m_lights.end()) m_lights.erase(it);
}

}  // namespace engine
