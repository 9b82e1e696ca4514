#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Frustum.h"
#include "engine/render/Guides.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shaders.h"

namespace engine {
namespace {

constexpr GLsizei kInstanceStride = sizeof(float) * 26;
// Camera lookups scan every component, so the main camera is re-resolved only when objects come
// or go, the one in use stops being usable, or this many frames have passed.
constexpr int kCameraRefreshFrames = 30;

// Software rasterisers (Mesa's llvmpipe in CI and on machines without a GPU) shade vertices on
// the CPU into buffers they allocate per draw, megabytes for a big instanced batch. With glibc's
// defaults those come from fresh mappings and go back to the system after each draw, so every
// frame pays for faulting in zeroed pages again (a third of the frame on the main thread here).
// Keeping such blocks in the heap costs only the memory of the largest frame.
void TuneHeapForSoftwareRasteriser(const char* renderer) {
    const std::string name = renderer ? renderer : "";
    const bool software = name.find("llvmpipe") != std::string::npos ||
                          name.find("softpipe") != std::string::npos ||
                          name.find("SwiftShader") != std::string::npos;
    if (!software) return;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    Log::Info("renderer: software rasteriser; the heap keeps large blocks between frames");
#endif
}

float MaxScale(const Matrix4x4& m) {
    auto len = [&m](int c) {
        return std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
    };
    return std::max({len(0), len(1), len(2)});
}

}  // namespace

Renderer::~Renderer() {
    Detach();
}

bool Renderer::Attach(GraphicsApi api) {
    Detach();
    const bool desktop = epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        Log::Error(
            "renderer: the context offers {} {}.{}, below what the renderer needs ({}); nothing will be "
            "drawn",
            desktop ? "OpenGL" : "OpenGL ES", version / 10, version % 10, GraphicsApiName(api));
        return false;
    }
    m_api = api;
    bool ok = m_scene.Build("scene", api, shaders::kSceneVertex, shaders::kSceneFragment) &&
              m_depth.Build("depth", api, shaders::kDepthVertex, shaders::kDepthFragment) &&
              m_outline.Build("outline", api, shaders::kOutlineVertex, shaders::kFlatFragment) &&
              m_sky.Build("sky", api, shaders::kSkyVertex, shaders::kSkyFragment) &&
              m_particles.Create(api) && m_guides.Create(api) && m_ui.Create(api);
    if (!ok) {
        Log::Error("renderer: a shader did not build; nothing will be drawn");
        Detach();
        return false;
    }
    const GLuint s = m_scene.Id();
    auto u = [s](const char* name) { return glGetUniformLocation(s, name); };
    m_u = {u("uViewProj"),
           u("uShadowMatrix"),
           u("uShadowNormalOffset"),
           u("uBaseColor"),
           u("uEmission"),
           u("uFlat"),
           u("uUnlit"),
           u("uCameraPos"),
           u("uLightDir"),
           u("uLightColor"),
           u("uShadowStrength"),
           u("uShadows"),
           u("uShadowDistance"),
           u("uShadowTexel"),
           u("uShadowMap"),
           u("uAmbientSky"),
           u("uAmbientGround"),
           u("uFogColor"),
           u("uFog")};
    m_depthViewProj = m_depth.Uniform("uViewProj");
    m_outlineViewProj = m_outline.Uniform("uViewProj");
    m_outlineViewport = m_outline.Uniform("uViewportSize");
    m_outlineWidth = m_outline.Uniform("uWidth");
    m_flatColor = m_outline.Uniform("uColor");
    m_skyForward = m_sky.Uniform("uForward");
    m_skyRight = m_sky.Uniform("uRight");
    m_skyUp = m_sky.Uniform("uUp");
    m_skyTop = m_sky.Uniform("uTop");
    m_skyHorizon = m_sky.Uniform("uHorizon");
    m_skyGround = m_sky.Uniform("uGround");

    glGenVertexArrays(1, &m_emptyVao);

    GLint stencilBits = 0, sampleBuffers = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    m_hasStencil = stencilBits > 0;
    m_defaultMultisampled = sampleBuffers > 0;
    if (!m_hasStencil) Log::Warning("renderer: no stencil buffer; outlines fall back to an inverted hull");

#if !defined(__EMSCRIPTEN__)
    // Every program is built now, the ones later frames need too (building one later would bring
    // the compiler back; only F3's guide lines, a developer's tool, build theirs when first shown):
    // the compiler's own tables can go before the first frame is drawn. Mesa keeps its GLSL
    // built-in functions there, about 6 MiB, until a context releases them.
    if (!desktop || version >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
        glReleaseShaderCompiler();
#endif
    while (glGetError() != GL_NO_ERROR) {
    }
    m_attached = true;
    TuneHeapForSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Log::Info("renderer: {} on {} ({})", GraphicsApiName(api),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void Renderer::Detach() {
    if (!m_attached && !m_emptyVao && !m_scene.Valid()) return;
    m_meshes.Clear();
    m_shadowMap.Destroy();
    m_worldTarget.Destroy();
    m_particles.Destroy();
    m_guides.Destroy();
    m_ui.Destroy();
    if (m_emptyVao) glDeleteVertexArrays(1, &m_emptyVao);
    m_instanceBuffer.Destroy();
    m_emptyVao = 0;
    m_scene.Reset();
    m_depth.Reset();
    m_outline.Reset();
    m_sky.Reset();
    m_attached = false;
}

void Renderer::ContextLost() {
    if (m_attached) Log::Warning("renderer: the GL context is gone; nothing is drawn until it is back");
    m_meshes.Forget();
    m_shadowMap.Forget();
    m_worldTarget.Forget();
    m_particles.Forget();
    m_guides.Forget();
    m_ui.Forget();
    m_instanceBuffer.Forget();
    m_emptyVao = 0;
    m_scene.Forget();
    m_depth.Forget();
    m_outline.Forget();
    m_sky.Forget();
    m_attached = false;
}

bool Renderer::ContextRestored() {
    // A new context compiles its draw states again: warm the outlines up again, and report its
    // first error too.
    m_worldFrames = 0;
    m_outlinesWarm = false;
    m_errorLogged = false;
    m_lossLogged = false;
    if (!Attach(m_api)) return false;
    Log::Info("renderer: rebuilt on the new GL context");
    return true;
}

Camera* Renderer::ResolveCamera() {
    Camera* camera = m_camera.Get();
    const std::size_t objects = Engine::Current().ObjectCount();
    if (!camera || camera->IsDestroyRequested() || !camera->IsActiveAndEnabled() ||
        objects != m_cameraObjectCount || ++m_cameraFrames >= kCameraRefreshFrames) {
        camera = Camera::Main();
        m_camera = camera;
        m_cameraObjectCount = objects;
        m_cameraFrames = 0;
    }
    return camera;
}

void Renderer::RenderClearOnly() {
    if (!m_attached) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Color c = RenderWorld::Get().Settings().skyHorizon;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::Finish() const {
    if (m_attached) glFinish();
}

void Renderer::Render() {
    if (!m_attached) return;
    m_stats = RenderStats{};
    const int screenW = std::max(1, Screen::Width()), screenH = std::max(1, Screen::Height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Camera* camera = ResolveCamera();
    const float scale =
        !camera || m_defaultMultisampled ? 1.0f : WorldTarget::Scale(screenW, screenH, m_worldPixelBudget);
    const int targetW = std::max(1, int(std::lround(float(screenW) * scale)));
    const int targetH = std::max(1, int(std::lround(float(screenH) * scale)));
    if (scale < 1.0f && m_worldTarget.Ensure(targetW, targetH)) {
        // The scaled world covers the whole screen, so the screen itself needs no clear: at a
        // high pixel ratio that clear is a pass over every pixel.
        m_sceneFramebuffer = m_worldTarget.Framebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFramebuffer);
        ClearScreen(targetW, targetH);
        DrawWorld(*camera, targetW, targetH, scale);
        m_worldTarget.BlitToScreen(screenW, screenH);
        glViewport(0, 0, screenW, screenH);
    } else {
        if (scale >= 1.0f && m_worldTarget.Framebuffer()) m_worldTarget.Destroy();  // back within budget
        m_sceneFramebuffer = 0;
        ClearScreen(screenW, screenH);
        if (camera) DrawWorld(*camera, screenW, screenH, 1.0f);
    }
    DrawInterface(screenW, screenH);
    EndFrame();
}

void Renderer::ClearScreen(int screenW, int screenH) {
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

Renderer::View Renderer::ViewOf(const Camera& camera, float scale) {
    View view;
    const Camera::Viewport rect = camera.PixelRect();
    view.x = GLint(std::lround(rect.x * scale));
    view.y = GLint(std::lround(rect.y * scale));
    view.width = std::max<GLsizei>(1, GLsizei(std::lround(rect.width * scale)));
    view.height = std::max<GLsizei>(1, GLsizei(std::lround(rect.height * scale)));
    view.viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Transform& t = camera.transform();
    view.position = t.Position();
    view.right = t.Right();
    view.up = t.Up();
    // Screen pixels one world unit covers at distance 1, to size bounding spheres on screen (in
    // the screen's pixels, so what is too small to draw does not depend on the world target).
    view.pixelsPerUnitAtOne = float(std::max(1L, std::lround(rect.height))) * 0.5f /
                              std::tan(camera.FieldOfView() * 0.5f * Mathf::kDeg2Rad);
    return view;
}

void Renderer::DrawWorld(const Camera& camera, int targetW, int targetH, float scale) {
    RenderWorld& world = RenderWorld::Get();
    m_worldScale = scale;
    const View view = ViewOf(camera, scale);
    const Light* light = world.MainLight();
    const bool useShadows = FitShadowMap(camera, light, world.Settings());
    PrepareDrawLists(world, view, useShadows);
    SetWorldState();
    WarmUpOutlines(view);
    if (useShadows) DrawShadowPass();
    ClearView(camera, view);
    SetSceneUniforms(view, light, useShadows, world.Settings());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    DrawOpaque();
    // The sky after the opaque meshes and behind them: only the pixels they leave are shaded.
    if (camera.GetClearMode() == Camera::ClearMode::Sky) DrawSky(camera);
    DrawOutlines(view.viewProj, Vector2(float(view.width), float(view.height)));
    DrawTransparent();
    m_particles.Draw(world, view.viewProj, view.position, view.right, view.up, m_stats);
    if (Guides::Visible()) m_guides.Draw(CollectGuides(), view.viewProj, m_stats);

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, targetW, targetH);
    glBindVertexArray(0);
    if (useShadows) glBindTexture(GL_TEXTURE_2D, 0);
}

bool Renderer::FitShadowMap(const Camera& camera, const Light* light, const RenderSettings& settings) {
    const bool shadows = (light ? light->Shadows() : true) && settings.shadowDistance > 0.0f;
    if (!shadows) return false;
    int size = settings.shadowMapSize;
    if (size < 256 || size > 4096 || (size & (size - 1)) != 0) size = 2048;
    if (!m_shadowMap.Valid() || m_shadowMap.Size() != size) m_shadowMap.Create(size);
    if (!m_shadowMap.Valid()) return false;
    m_shadowMap.Fit(camera, LightRotation(light), settings.shadowDistance);
    return true;
}

Quaternion Renderer::LightRotation(const Light* light) {
    return light ? light->transform().Rotation() : Light::DefaultRotation();
}

void Renderer::PrepareDrawLists(RenderWorld& world, const View& view, bool shadows) {
    Collect(world, view.viewProj, view.position, shadows, view.pixelsPerUnitAtOne);
    CollectOutlines(world);
    m_instances.clear();
    m_opaqueBase = m_instances.size();
    WriteInstances(m_opaque, m_instances);
    m_transparentBase = m_instances.size();
    WriteInstances(m_transparent, m_instances);
    m_casterBase = m_instances.size();
    WriteInstances(m_casters, m_instances);
    m_outlineBase = m_instances.size();
    WriteInstances(m_outlined, m_instances);
    UploadInstances();
}

void Renderer::SetWorldState() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed world: front faces wind clockwise on screen
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

void Renderer::ClearView(const Camera& camera, const View& view) {
    glViewport(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    // The sky is drawn after the opaque meshes (DrawWorld); depth-only keeps what is there.
    if (camera.GetClearMode() == Camera::ClearMode::SolidColor) {
        const Color c = camera.BackgroundColor();
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Renderer::SetSceneUniforms(const View& view, const Light* light, bool useShadows,
                                const RenderSettings& settings) {
    // Shared by the opaque and transparent passes.
    m_scene.Use();
    ShaderProgram::Set(m_u.viewProj, view.viewProj);
    ShaderProgram::Set(m_u.cameraPos, view.position);
    ShaderProgram::Set(m_u.lightDir, (LightRotation(light) * Vector3::Forward()).Normalized());
    const Color lightColor =
        light ? light->GetColor() * light->Intensity() : Color::FromHex("#FFF4E0") * 0.8f;
    ShaderProgram::SetRgb(m_u.lightColor, lightColor);
    ShaderProgram::Set(m_u.shadowStrength, light ? light->ShadowStrength() : 0.75f);
    ShaderProgram::Set(m_u.shadows, useShadows ? 1 : 0);
    ShaderProgram::Set(m_u.shadowDistance, settings.shadowDistance);
    ShaderProgram::Set(m_u.shadowMap, 0);
    ShaderProgram::SetRgb(m_u.ambientSky, settings.ambientSky);
    ShaderProgram::SetRgb(m_u.ambientGround, settings.ambientGround);
    ShaderProgram::SetRgb(m_u.fogColor, settings.fogColor);
    if (settings.fog) {
        ShaderProgram::Set(
            m_u.fog, Vector3(settings.fogStart, settings.fogEnd, Mathf::Clamp01(settings.fogMaxAmount)));
    } else {
        ShaderProgram::Set(m_u.fog, Vector3(0.0f, 1.0f, 0.0f));
    }
    if (useShadows) {
        ShaderProgram::Set(m_u.shadowMatrix, m_shadowMap.ViewProjection());
        const float texel = 1.0f / float(m_shadowMap.Size());
        ShaderProgram::Set(m_u.shadowTexel, Vector2(texel, texel));
        // About one and a half texels of the map in world units.
        ShaderProgram::Set(m_u.shadowNormalOffset, m_shadowMap.TexelWorldSize() * 1.5f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_shadowMap.Texture());
    } else {
        ShaderProgram::Set(m_u.shadowMatrix, Matrix4x4::Identity());
        ShaderProgram::Set(m_u.shadowNormalOffset, 0.0f);
    }
}

void Renderer::DrawInterface(int screenW, int screenH) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_ui.Draw(screenW, screenH, m_stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::EndFrame() {
    m_meshes.EndFrame();
    // Hand the frame to the rasteriser now rather than at the swap: what the engine does after
    // drawing (destroys, and at a level change the whole scene torn down and built again) then
    // runs while a software rasteriser's threads draw, instead of before they start.
    glFlush();
#if defined(__EMSCRIPTEN__)
    // In a browser glGetError is a round trip to the GPU process that waits for the whole frame
    // to be drawn, so the page's main thread would draw each frame in step with the GPU instead
    // of ahead of it. The browser tells of a lost context by its own event (the platform's
    // ContextLost); a drawing fault is still logged, asked about once every few seconds.
    constexpr int kFramesPerErrorCheck = 300;
    if (++m_framesSinceErrorCheck < kFramesPerErrorCheck) return;
    m_framesSinceErrorCheck = 0;
#endif
    const GLenum error = glGetError();
    // A context lost under the frame (the platform says so a moment later, ContextLost) is not a
    // fault of the drawing: GL_CONTEXT_LOST, or WebGL's CONTEXT_LOST_WEBGL.
    constexpr GLenum kContextLost = 0x0507, kContextLostWebGl = 0x9242;
    if (error == kContextLost || error == kContextLostWebGl) {
        if (!m_lossLogged) Log::Info("renderer: the GL context was lost under the frame");
        m_lossLogged = true;
        return;
    }
    if (error != GL_NO_ERROR && !m_errorLogged) {
        Log::Error("renderer: OpenGL reported error 0x{:x} during the frame (logged once)", unsigned(error));
        m_errorLogged = true;
    }
}

void Renderer::Collect(RenderWorld& world, const Matrix4x4& viewProj, Vector3 cameraPos, bool shadows,
                       float pixelsPerUnitAtOne) {
    m_matrices.clear();
    m_receive.clear();
    m_opaque.clear();
    m_transparent.clear();
    m_casters.clear();
    const Frustum view = Frustum::FromMatrix(viewProj);
    const Frustum light = Frustum::FromMatrix(m_shadowMap.ViewProjection());
    for (MeshRenderer* r : world.MeshRenderers()) {
        const Material* material = r->GetMaterial().get();
        if (!material) continue;
        const GpuMesh* gpu = m_meshes.Get(r->GetMesh());
        if (!gpu) continue;
        const Mesh& mesh = *r->GetMesh();
        const Matrix4x4 model = r->transform().LocalToWorldMatrix();
        const Vector3 center = model.MultiplyPoint3x4(mesh.BoundsCenter());
        const float radius = mesh.BoundsRadius() * MaxScale(model);
        // Too small to see (a far prop under fog): its cost is all vertices, no pixels.
        const float distance = Vector3::Distance(center, cameraPos);
        const bool big =
            distance <= radius || radius * pixelsPerUnitAtOne >= world.Settings().minScreenRadius * distance;
        const bool visible = big && view.Intersects(center, radius);
        const bool casts =
            shadows && r->CastShadows() && !material->Transparent() && light.Intersects(center, radius);
        if (!visible && !casts) {
            ++m_stats.meshesCulled;
            continue;
        }
        const auto index = std::uint32_t(m_matrices.size());
        m_matrices.push_back(model);
        m_receive.push_back(r->ReceiveShadows() ? 1.0f : 0.0f);
        const DrawItem item{gpu, material, index, distance};
        if (visible) {
            (material->Transparent() ? m_transparent : m_opaque).push_back(item);
            ++m_stats.meshesDrawn;
        } else {
            ++m_stats.meshesCulled;
        }
        if (casts) m_casters.push_back(item);
    }
    // Batches of one material and mesh, near to far inside each, so the depth test throws away
    // hidden fragments before they are shaded (DrawBatches also orders the batches by distance).
    std::sort(m_opaque.begin(), m_opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->Id() != b.material->Id()) return a.material->Id() < b.material->Id();
        if (a.mesh->meshId != b.mesh->meshId) return a.mesh->meshId < b.mesh->meshId;
        return a.depth < b.depth;
    });
    std::sort(m_transparent.begin(), m_transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    std::sort(m_casters.begin(), m_casters.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.mesh->meshId < b.mesh->meshId; });
    m_stats.shadowCasters = int(m_casters.size());
}

namespace {

// Every enabled mesh renderer on `object` and below it, active objects only.
void GatherRenderers(const GameObject& object, std::vector<const MeshRenderer*>& out) {
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    for (const auto& c : object.Components()) {
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            if (r->Enabled() && !r->IsDestroyRequested()) out.push_back(r);
        }
    }
    for (const Transform* child : object.transform().Children()) GatherRenderers(child->gameObject(), out);
}

}  // namespace

void Renderer::CollectOutlines(RenderWorld& world) {
    m_outlined.clear();
    m_outlineRanges.clear();
    for (const Outline* outline : world.Outlines()) {
        m_outlineScratch.clear();
        GatherRenderers(outline->gameObject(), m_outlineScratch);
        OutlineRange range{int(m_outlined.size()), 0, outline->GetColor(), outline->Width(),
                           outline->ThroughObjects()};
        for (const MeshRenderer* r : m_outlineScratch) {
            const Material* material = r->GetMaterial().get();
            const GpuMesh* gpu = material ? m_meshes.Get(r->GetMesh()) : nullptr;
            if (!gpu) continue;
            const auto index = std::uint32_t(m_matrices.size());
            m_matrices.push_back(r->transform().LocalToWorldMatrix());
            m_receive.push_back(0.0f);
            m_outlined.push_back(DrawItem{gpu, material, index, 0.0f});
            ++range.count;
        }
        if (range.count > 0) m_outlineRanges.push_back(range);
        m_stats.outlinedMeshes += range.count;
    }
}

void Renderer::WriteInstances(std::vector<DrawItem>& items, std::vector<InstanceData>& out) {
    for (const DrawItem& item : items) {
        const Matrix4x4& m = m_matrices[item.instance];
        InstanceData d{};
        std::memcpy(d.model, m.m, sizeof(d.model));
        // Normals go through the inverse transpose of the linear part; the cofactor matrix is that
        // times the determinant, and the shader normalises, so only the determinant's sign matters.
        auto a = [&m](int r, int c) { return m.At(r, c); };
        float cof[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
            }
        }
        const float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
        const float sign = det < 0.0f ? -1.0f : 1.0f;
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) d.normal[c * 3 + r] = cof[r][c] * sign;
        }
        d.receiveShadows = m_receive[item.instance];
        out.push_back(d);
    }
}

void Renderer::UploadInstances() {
    m_instanceBuffer.Upload(GL_ARRAY_BUFFER, m_instances.data(),
                            GLsizeiptr(m_instances.size() * sizeof(InstanceData)));
}

void Renderer::BindInstances(const GpuMesh& mesh, std::size_t firstInstance) {
    static_assert(sizeof(InstanceData) == kInstanceStride, "instance layout and stride disagree");
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer.Current());
    const std::size_t base = firstInstance * sizeof(InstanceData);
    for (unsigned i = 0; i < 4; ++i) {
        glVertexAttribPointer(shaders::kModel + i, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
    }
    for (unsigned i = 0; i < 3; ++i) {
        glVertexAttribPointer(shaders::kNormalMatrix + i, 3, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(base + (16 + i * 3) * sizeof(float)));
    }
    glVertexAttribPointer(shaders::kInstanceFlags, 1, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + 25 * sizeof(float)));
}

void Renderer::SetMaterialUniforms(const Material& material) {
    ShaderProgram::Set(m_u.baseColor, material.BaseColor());
    ShaderProgram::SetRgb(m_u.emission, material.Emission());
    ShaderProgram::Set(m_u.flat, material.FlatShading() ? 1 : 0);
    ShaderProgram::Set(m_u.unlit, material.Unlit() ? 1 : 0);
}

void Renderer::DrawBatches(const std::vector<DrawItem>& items, std::size_t instanceBase, bool materials,
                           bool nearestFirst) {
    // Runs of one mesh (and material) become one instanced draw each.
    m_batches.clear();
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() && items[j].mesh == items[i].mesh &&
               (!materials || items[j].material == items[i].material)) {
            ++j;
        }
        m_batches.push_back(Batch{i, j - i, items[i].depth});
        i = j;
    }
    if (nearestFirst) {
        std::sort(m_batches.begin(), m_batches.end(),
                  [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
    }
    const Material* current = nullptr;
    for (const Batch& batch : m_batches) {
        const DrawItem& first = items[batch.first];
        if (materials && first.material != current) {
            current = first.material;
            SetMaterialUniforms(*current);
        }
        BindInstances(*first.mesh, instanceBase + batch.first);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(batch.count));
        ++m_stats.drawCalls;
    }
}

void Renderer::DrawShadowPass() {
    m_shadowMap.BeginPass();
    m_depth.Use();
    ShaderProgram::Set(m_depthViewProj, m_shadowMap.ViewProjection());
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    // Front faces only, as in the camera pass: half the triangles to set up and bin, and a
    // one-sided shape (a quad, a plane) still casts when it faces the light.
    DrawBatches(m_casters, m_casterBase, false, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFramebuffer);
}

void Renderer::DrawSky(const Camera& camera) {
    const RenderSettings& s = RenderWorld::Get().Settings();
    m_sky.Use();
    const Transform& t = camera.transform();
    const float tanY = std::tan(camera.FieldOfView() * 0.5f * Mathf::kDeg2Rad);
    ShaderProgram::Set(m_skyForward, t.Forward());
    ShaderProgram::Set(m_skyRight, t.Right() * (tanY * camera.Aspect()));
    ShaderProgram::Set(m_skyUp, t.Up() * tanY);
    ShaderProgram::SetRgb(m_skyTop, s.skyTop);
    ShaderProgram::SetRgb(m_skyHorizon, s.skyHorizon);
    ShaderProgram::SetRgb(m_skyGround, s.skyGround);
    // At the far plane, depth-tested and not written: it fills only what the meshes left.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::DrawOpaque() {
    m_scene.Use();
    glDisable(GL_BLEND);
    DrawBatches(m_opaque, m_opaqueBase, true, true);
}

void Renderer::DrawOutlines(const Matrix4x4& viewProj, Vector2 viewport) {
    if (m_outlineRanges.empty()) return;
    for (const OutlineRange& range : m_outlineRanges) {
        const GLenum depthFunc = range.throughObjects ? GL_ALWAYS : GL_LEQUAL;
        if (m_hasStencil) {
            // Mark the outlined shape's own pixels, then draw the widened hull everywhere else.
            glEnable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            m_depth.Use();
            ShaderProgram::Set(m_depthViewProj, viewProj);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            glDepthFunc(depthFunc);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -2.0f);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glEnable(GL_CULL_FACE);
            for (int k = 0; k < range.count; ++k) {
                const DrawItem& item = m_outlined[std::size_t(range.first + k)];
                BindInstances(*item.mesh, m_outlineBase + std::size_t(range.first + k));
                glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
                ++m_stats.drawCalls;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glDisable(GL_CULL_FACE);
        } else {
            // Inverted hull: only the back faces of the widened shape, which the shape itself
            // hides except around its edge.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glDepthMask(GL_TRUE);
            glDepthFunc(GL_LEQUAL);
        }
        m_outline.Use();
        ShaderProgram::Set(m_outlineViewProj, viewProj);
        ShaderProgram::Set(m_outlineViewport, viewport);
        // Widths are screen pixels, whatever size the world is drawn at.
        ShaderProgram::Set(m_outlineWidth, range.width * m_worldScale);
        ShaderProgram::Set(m_flatColor, range.color);
        if (m_hasStencil) glDepthFunc(depthFunc);
        for (int k = 0; k < range.count; ++k) {
            const DrawItem& item = m_outlined[std::size_t(range.first + k)];
            BindInstances(*item.mesh, m_outlineBase + std::size_t(range.first + k));
            glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
            ++m_stats.drawCalls;
        }
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
}

// A driver that compiles a draw state at its first use (llvmpipe: about 10 ms for the outline's
// two passes) would stall the frame in which the first target lights up, in the middle of the
// bullet's flight. So both passes are drawn once early, with a mesh this frame has uploaded anyway,
// and cleared away before anything of the frame is drawn. Not on the very first frame, which
// start-up waits for; not when an outline is due anyway.
void Renderer::WarmUpOutlines(const View& view) {
    if (m_outlinesWarm || m_worldFrames++ == 0) return;
    m_outlinesWarm = true;
    if (m_opaque.empty() || !m_outlineRanges.empty()) return;
    std::vector<DrawItem> items{m_opaque.front()};
    std::vector<OutlineRange> ranges{{0, 1, Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false},
                                     {0, 1, Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, true}};
    std::swap(items, m_outlined);
    std::swap(ranges, m_outlineRanges);
    const std::size_t outlineBase = std::exchange(m_outlineBase, m_opaqueBase);  // its instance
    const RenderStats stats = m_stats;
    DrawOutlines(view.viewProj, Vector2(float(view.width), float(view.height)));
    m_stats = stats;
    std::swap(items, m_outlined);
    std::swap(ranges, m_outlineRanges);
    m_outlineBase = outlineBase;
    // The screen as ClearScreen left it (the scissor is off until ClearView).
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::DrawTransparent() {
    if (m_transparent.empty()) return;
    m_scene.Use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(m_transparent, m_transparentBase, true, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine
