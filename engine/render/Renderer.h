#pragma once
// The OpenGL renderer, an engine module: its Render() step draws the frame into the current
// context's default framebuffer. Create it with Engine::GetModule<Renderer>() and Attach() it once
// the platform has made a context current; until then (headless runs) it draws nothing.
//
// A frame: the directional light's shadow map; the camera's clear colour (if it asks for one);
// opaque meshes instanced in batches of one material and one mesh; the sky behind them (shading
// only what they leave); outlines; transparent meshes back to front; particles; guide lines while shown (F3
// toggles them); the screen-space interface last, canvases in sort order. Everything it keeps between frames
// is reused, so a steady scene allocates nothing while it draws.
//
// GL objects are freed by Detach() or the destructor, which need the same context current: the
// engine (and with it this module) must be destroyed before the platform drops the context.
//
// A context can also be taken away (a browser that loses the GPU, a driver reset, a platform that
// replaces it): ContextLost() forgets every GL name without calling GL, and ContextRestored()
// builds everything again on the context current then, from what the CPU side keeps (meshes,
// the font's cached distance field, the sprite atlas's pictures); the shadow map, the world
// target and the mesh copies come back as the next frame needs them.
//
// A screen with more pixels than the world's pixel budget (a phone at a pixel ratio of 3) gets
// the 3D view drawn into a smaller offscreen target (WorldTarget) scaled up onto it, and the
// interface over that at the screen's own size. Within the budget the world is drawn straight
// to the screen, as before.

#include <cstdint>
#include <memory>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/GraphicsApi.h"
#include "engine/render/GuidePass.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/UiPass.h"
#include "engine/render/WorldTarget.h"

namespace engine {

class Camera;
class Light;
class Material;
class MeshRenderer;
class RenderWorld;

class Renderer : public EngineModule {
public:
    Renderer() = default;
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Builds shaders and buffers in the current context. False (logged) when a shader does not
    /// build or the context lacks what is needed; the renderer then stays detached.
    bool Attach(GraphicsApi api);
    /// Frees every GL object (the context must still be current).
    void Detach();
    bool Attached() const { return m_attached; }
    GraphicsApi Api() const { return m_api; }

    /// The context is gone: forgets every GL name without calling GL (their objects went with it)
    /// and draws nothing until ContextRestored. Safe to call while detached.
    void ContextLost();
    /// Builds everything again in the context current now (a restored or a new one), as Attach
    /// does; false (logged) when it cannot, and the renderer stays detached.
    bool ContextRestored();

    /// The 3D view's pixel budget (the default: kDefaultWorldPixelBudget; 0: none).
    static constexpr long kDefaultWorldPixelBudget = 720L * 1280L;
    void SetWorldPixelBudget(long pixels) { m_worldPixelBudget = pixels < 0 ? 0 : pixels; }
    long WorldPixelBudget() const { return m_worldPixelBudget; }

    /// Draws the frame (nothing while detached).
    void Render() override;
    /// Only clears the screen: the baseline a benchmark compares a full frame with.
    void RenderClearOnly();
    /// Waits until the GPU has done everything asked so far (benchmarks and screenshots).
    void Finish() const;

    const RenderStats& LastFrameStats() const { return m_stats; }
    /// Whether the default framebuffer has a stencil buffer (outlines use it; without one they
    /// fall back to an inverted hull).
    bool HasStencil() const { return m_hasStencil; }

private:
    struct DrawItem {
        const GpuMesh* mesh;
        const Material* material;
        std::uint32_t instance;  // index into m_matrices
        float depth;             // distance to the camera, for transparent sorting
    };
    struct InstanceData {
        float model[16];
        float normal[9];
        float receiveShadows;
    };
    struct Batch {
        std::size_t first;
        std::size_t count;
        float depth;
    };
    struct OutlineRange {
        int first;
        int count;
        Color color;
        float width;
        bool throughObjects;
    };

    /// Where and how the camera sees this frame.
    struct View {
        GLint x = 0, y = 0;
        GLsizei width = 1, height = 1;
        Matrix4x4 viewProj;
        Vector3 position, right, up;
        float pixelsPerUnitAtOne = 1.0f;
    };

    Camera* ResolveCamera();
    /// `scale`: the world target's size against the screen's (1 when drawing to the screen).
    static View ViewOf(const Camera& camera, float scale);
    static Quaternion LightRotation(const Light* light);

    // The stages of a frame, in order.
    void ClearScreen(int screenW, int screenH);
    /// Into the bound framebuffer (`targetW` x `targetH` pixels, `scale` times the screen's).
    void DrawWorld(const Camera& camera, int targetW, int targetH, float scale);
    /// Creates and fits the shadow map; false when this frame has no shadows.
    bool FitShadowMap(const Camera& camera, const Light* light, const RenderSettings& settings);
    /// The frame's culled, sorted draw lists and their instance data, uploaded.
    void PrepareDrawLists(RenderWorld& world, const View& view, bool shadows);
    void SetWorldState();
    /// The camera's viewport, cleared as the camera asks (sky, colour or depth only).
    void ClearView(const Camera& camera, const View& view);
    void SetSceneUniforms(const View& view, const Light* light, bool useShadows,
                          const RenderSettings& settings);
    void DrawInterface(int screenW, int screenH);
    void EndFrame();

    void Collect(RenderWorld& world, const Matrix4x4& viewProj, Vector3 cameraPos, bool shadows,
                 float pixelsPerUnitAtOne);
    void CollectOutlines(RenderWorld& world);
    void WriteInstances(std::vector<DrawItem>& items, std::vector<InstanceData>& out);
    void UploadInstances();
    void BindInstances(const GpuMesh& mesh, std::size_t firstInstance);
    void DrawShadowPass();
    void DrawSky(const Camera& camera);
    void DrawOpaque();
    void DrawOutlines(const Matrix4x4& viewProj, Vector2 viewport);
    void WarmUpOutlines(const View& view);
    void DrawTransparent();
    void SetMaterialUniforms(const Material& material);
    /// Draws runs of equal mesh (and material, when `materials`) as instanced batches; with
    /// `nearestFirst` the batches go in order of their nearest instance.
    void DrawBatches(const std::vector<DrawItem>& items, std::size_t instanceBase, bool materials,
                     bool nearestFirst);

    bool m_attached = false;
    GraphicsApi m_api = GraphicsApi::OpenGL33;
    bool m_hasStencil = false;
    int m_worldFrames = 0;        // frames that drew a camera's view, for WarmUpOutlines
    bool m_outlinesWarm = false;  // both outline passes have been drawn once
    bool m_errorLogged = false;
    bool m_lossLogged = false;
    // The web's frames since OpenGL's error flag was last read (EndFrame).
    [[maybe_unused]] int m_framesSinceErrorCheck = 0;

    ShaderProgram m_scene;
    struct {
        GLint viewProj, shadowMatrix, shadowNormalOffset, baseColor, emission, flat, unlit, cameraPos,
            lightDir, lightColor, shadowStrength, shadows, shadowDistance, shadowTexel, shadowMap, ambientSky,
            ambientGround, fogColor, fog;
    } m_u{};
    ShaderProgram m_depth;
    GLint m_depthViewProj = -1;
    ShaderProgram m_outline;
    GLint m_outlineViewProj = -1, m_outlineViewport = -1, m_outlineWidth = -1;
    ShaderProgram m_flat;
    GLint m_flatColor = -1;
    GLint m_maskViewProj = -1;
    ShaderProgram m_sky;
    GLint m_skyForward = -1, m_skyRight = -1, m_skyUp = -1, m_skyTop = -1, m_skyHorizon = -1,
          m_skyGround = -1;
    GLuint m_emptyVao = 0;
    long m_worldPixelBudget = kDefaultWorldPixelBudget;
    bool m_defaultMultisampled = false;  // a blit cannot scale into it
    GLuint m_sceneFramebuffer = 0;       // where this frame's world goes (0: the screen)
    float m_worldScale = 1.0f;           // the world target against the screen, this frame

    GpuMeshCache m_meshes;
    ShadowMap m_shadowMap;
    WorldTarget m_worldTarget;
    ParticlePass m_particles;
    GuidePass m_guides;
    UiPass m_ui;

    StreamBuffer m_instanceBuffer;

    // Frame lists, reused.
    std::vector<Matrix4x4> m_matrices;
    std::vector<float> m_receive;
    std::vector<DrawItem> m_opaque;
    std::vector<DrawItem> m_transparent;
    std::vector<DrawItem> m_casters;
    std::vector<DrawItem> m_outlined;
    std::vector<OutlineRange> m_outlineRanges;
    std::vector<const MeshRenderer*> m_outlineScratch;
    std::vector<InstanceData> m_instances;
    std::vector<Batch> m_batches;
    std::size_t m_opaqueBase = 0, m_transparentBase = 0, m_casterBase = 0, m_outlineBase = 0;

    Ref<Camera> m_camera;
    std::size_t m_cameraObjectCount = 0;
    int m_cameraFrames = 0;

    RenderStats m_stats;
};

}  // namespace engine
