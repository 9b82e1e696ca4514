#pragma once
// What there is to draw, kept without any GL: the enabled mesh renderers, outlines, lights and
// particle renderers of the engine (each registers itself while it is enabled and active), and
// the scene's RenderSettings. It exists in headless runs too, so content and tests can build and
// inspect scenes without a context; the Renderer reads it each frame.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Light;
class MeshRenderer;
class Outline;
class ParticleRenderer;

class RenderWorld : public EngineModule {
public:
    /// The current engine's world (created on first use).
    static RenderWorld& Get() { return Engine::Current().GetModule<RenderWorld>(); }

    RenderSettings& Settings() { return m_settings; }
    const RenderSettings& Settings() const { return m_settings; }

    /// Enabled and active renderers, in no particular order (removal swaps the last in).
    const std::vector<MeshRenderer*>& MeshRenderers() const { return m_meshRenderers; }
    const std::vector<Outline*>& Outlines() const { return m_outlines; }
    const std::vector<ParticleRenderer*>& ParticleRenderers() const { return m_particleRenderers; }
    /// The light that lights the scene: the first enabled one, or nullptr (the renderer then
    /// uses its default sun).
    Light* MainLight() const { return m_lights.empty() ? nullptr : m_lights.front(); }

    // Called by the components from OnEnable / OnDisable.
    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(Outline& o);
    void Remove(Outline& o);
    void Add(ParticleRenderer& p);
    void Remove(ParticleRenderer& p);
    /// Lights keep their order: the first enabled is the main one.
    void Add(Light& l) { m_lights.push_back(&l); }
    void Remove(Light& l);

private:
    template <typename T>
    static void AddTo(std::vector<T*>& list, T& item);
    template <typename T>
    static void RemoveFrom(std::vector<T*>& list, T& item);

    RenderSettings m_settings;
    std::vector<MeshRenderer*> m_meshRenderers;
    std::vector<Outline*> m_outlines;
    std::vector<ParticleRenderer*> m_particleRenderers;
    std::vector<Light*> m_lights;
};

}  // namespace engine
