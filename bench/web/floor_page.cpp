// The browser's own floor for the game's first frame: the bare page (bare_page.cpp: SDL2 and a
// WebGL 2 context made as the game makes them), plus the programs the game links before its first
// frame (the renderer's own GLSL sources and prefix, nothing else of ours), textures of the game's
// sizes, and one frame like the game's first: instanced meshes into the shadow map and into the
// 3D view's reduced target, the sky behind them, the view scaled up onto the screen and a
// screenful of interface quads over it at the screen's resolution, which stays on screen. The
// gap between this and the bare page is what the browser and its GPU process cost for such a
// frame; the gap between the game and this is ours. scripts/bench-web builds it with the game's
// emcc, flags and SDL2 and lays it out in the game's own page.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/web/ReferencePage.h"
#include "engine/render/GraphicsApi.h"
#include "engine/render/Shaders.h"

namespace {

namespace shaders = engine::shaders;

// Sizes the game uses on its first frame: the level's 1024 shadow map, the font's 1024x512
// distance field, the interface atlas, and the 3D view's pixel budget (720x1280 pixels; a larger
// screen draws the view smaller and scales it up).
constexpr int kShadowSize = 1024, kFontWidth = 1024, kFontHeight = 512, kAtlasWidth = 1024,
              kAtlasHeight = 512;
constexpr double kWorldPixelBudget = 720.0 * 1280.0;
constexpr int kInstances = 120;       // about the meshes a level's start shows
constexpr int kInterfaceQuads = 400;  // labels' glyphs, buttons, the banner

SDL_Window* g_window = nullptr;
double g_frames = 0;

GLuint Compile(GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[2] = {engine::ShaderPrefix(engine::GraphicsApi::GLES30), source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// Compiled and linked as the game's renderer does it, the link's status asked for each.
GLuint Program(const char* name, const char* vertex, const std::string& fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "floor page: the %s program does not link\n", name);
        std::exit(2);
    }
    return program;
}

struct Programs {
    GLuint scene = 0, depth = 0, outline = 0, sky = 0, particles = 0;
    GLuint interface[4] = {0, 0, 0, 0};
};

// Every program the game's renderer links before its first frame, those it draws later too
// (outline, particles): they are part of what the first frame waits for.
Programs BuildPrograms() {
    Programs p;
    p.scene = Program("scene", shaders::kSceneVertex, shaders::kSceneFragment);
    p.depth = Program("depth", shaders::kDepthVertex, shaders::kDepthFragment);
    p.outline = Program("outline", shaders::kOutlineVertex, shaders::kFlatFragment);
    p.sky = Program("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    p.particles = Program("particles", shaders::kParticleVertex, shaders::kParticleFragment);
    for (int v = 0; v < 4; ++v)
        p.interface[v] = Program("interface", shaders::kUiVertex,
                                 "#define UI_VARIANT " + std::to_string(v) + "\n" + shaders::kUiFragment);
    return p;
}

void SetMatrix(GLuint program, const char* name, const float* m) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, m);
}

// A unit cube: 24 vertices of position and normal, 36 indices.
void Cube(std::vector<float>& vertices, std::vector<unsigned>& indices) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            const unsigned base = unsigned(vertices.size() / 6);
            for (int corner = 0; corner < 4; ++corner) {
                float p[3];
                p[axis] = 0.5f * side;
                p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                float n[3] = {0, 0, 0};
                n[axis] = side;
                vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        }
    }
}

struct Meshes {
    GLuint vao = 0;
    GLuint buffers[3] = {0, 0, 0};  // vertices, indices, instances
    GLsizei indexCount = 0;
};

// A cube drawn as a grid of instances (model matrix, normal matrix, flags), in the game's layout.
Meshes UploadMeshes() {
    std::vector<float> vertices;
    std::vector<unsigned> indices;
    Cube(vertices, indices);
    std::vector<float> instances;
    for (int i = 0; i < kInstances; ++i) {
        const float x = float(i % 10) * 2.0f - 9.0f, z = -8.0f - float(i / 10) * 3.0f;
        const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, -3.0f, z, 1};
        const float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        instances.insert(instances.end(), model, model + 16);
        instances.insert(instances.end(), normal, normal + 9);
        instances.push_back(1.0f);
    }
    Meshes m;
    m.indexCount = GLsizei(indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(3, m.buffers);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m.buffers[2]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), instances.data(),
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = 26 * sizeof(float);
    for (unsigned a = 0; a < 8; ++a) {
        const unsigned location = shaders::kModel + a;
        const int size = a < 4 ? 4 : a < 7 ? 3 : 1;
        const std::size_t offset = a < 4 ? a * 16 : a < 7 ? 64 + (a - 4) * 12 : 100;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return m;
}

struct Target {
    GLuint framebuffer = 0, color = 0, depth = 0;
};

// The shadow map, as the game makes it: a depth texture compared on sampling.
Target MakeShadowMap() {
    Target shadow;
    glGenTextures(1, &shadow.color);
    glBindTexture(GL_TEXTURE_2D, shadow.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow.color, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return shadow;
}

// The 3D view's target: colour and depth-stencil renderbuffers, as the game's.
Target MakeWorldTarget(int width, int height) {
    Target t;
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// The interface's textures, filled: the font's distance field and the picture atlas.
void MakeInterfaceTextures(GLuint textures[2]) {
    std::vector<unsigned char> texels(std::size_t(kAtlasWidth) * kAtlasHeight * 4, 128);
    glGenTextures(2, textures);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kFontWidth, kFontHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasWidth, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Interface quads: position, local, half size, colour, shape, fill, uv (20 floats a vertex),
// spread over a `width` x `height` screen.
GLuint UploadInterfaceQuads(int width, int height, GLuint buffers[2]) {
    std::vector<float> quads;
    std::vector<unsigned> quadIndices;
    const float h = 14.0f * float(width) / 720.0f;
    for (int q = 0; q < kInterfaceQuads; ++q) {
        const float cx = float(width) * (0.05f + 0.045f * float(q % 20));
        const float cy = float(height) * (0.08f + 0.04f * float(q / 20));
        for (int corner = 0; corner < 4; ++corner) {
            const float sx = (corner & 1) ? 1.0f : -1.0f, sy = (corner & 2) ? 1.0f : -1.0f;
            const float v[20] = {cx + sx * h,
                                 cy + sy * h,
                                 sx * h,
                                 sy * h,
                                 h,
                                 h,
                                 1,
                                 1,
                                 1,
                                 0.9f,
                                 float(q % 6),
                                 4.0f,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 0,
                                 0.5f + 0.01f * sx,
                                 0.5f + 0.01f * sy};
            quads.insert(quads.end(), v, v + 20);
        }
        const unsigned b = unsigned(q) * 4;
        quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(unsigned)),
                 quadIndices.data(), GL_DYNAMIC_DRAW);
    const int sizes[] = {2, 2, 2, 4, 4, 4, 2};
    std::size_t offset = 0;
    for (unsigned i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                              reinterpret_cast<const void*>(offset));
        offset += std::size_t(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    return vao;
}

const float kLightViewProj[16] = {0.05f, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0.05f, 0.005f, 0, 0, -0.5f, 0, 1};

// A perspective from the origin looking down -z, the instances ahead and below.
void ViewProj(float aspect, float* m) {
    const float f = 1.0f / std::tan(0.5f * 60.0f * 3.14159265f / 180.0f), nearZ = 0.3f, farZ = 200.0f;
    const float proj[16] = {f / aspect,
                            0,
                            0,
                            0,
                            0,
                            f,
                            0,
                            0,
                            0,
                            0,
                            (farZ + nearZ) / (nearZ - farZ),
                            -1,
                            0,
                            0,
                            2 * farZ * nearZ / (nearZ - farZ),
                            0};
    for (int i = 0; i < 16; ++i) m[i] = proj[i];
}

// The first frame, the game's passes in the game's order, everything made for it kept alive
// until the page goes (as the game keeps its own).
void DrawFirstFrame(int width, int height) {
    const Programs programs = BuildPrograms();
    const Meshes meshes = UploadMeshes();
    const Target shadow = MakeShadowMap();
    GLuint textures[2];
    MakeInterfaceTextures(textures);
    const double pixels = double(width) * double(height);
    const float scale = pixels <= kWorldPixelBudget ? 1.0f : float(std::sqrt(kWorldPixelBudget / pixels));
    const int worldW = int(float(width) * scale), worldH = int(float(height) * scale);
    const Target world = scale < 1.0f ? MakeWorldTarget(worldW, worldH) : Target{};

    // Shadow casters into the shadow map.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs.depth);
    SetMatrix(programs.depth, "uViewProj", kLightViewProj);
    glBindVertexArray(meshes.vao);
    glDrawElementsInstanced(GL_TRIANGLES, meshes.indexCount, GL_UNSIGNED_INT, nullptr, kInstances);

    // The lit, shadowed meshes into the 3D view.
    glBindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
    glViewport(0, 0, worldW, worldH);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    float viewProj[16];
    ViewProj(float(width) / float(height), viewProj);
    const GLuint scene = programs.scene;
    glUseProgram(scene);
    SetMatrix(scene, "uViewProj", viewProj);
    SetMatrix(scene, "uShadowMatrix", kLightViewProj);
    glUniform4f(glGetUniformLocation(scene, "uBaseColor"), 0.8f, 0.5f, 0.3f, 1.0f);
    glUniform3f(glGetUniformLocation(scene, "uLightDir"), 0.3f, -0.8f, 0.5f);
    glUniform3f(glGetUniformLocation(scene, "uLightColor"), 1.0f, 1.0f, 1.0f);
    glUniform1i(glGetUniformLocation(scene, "uShadows"), 1);
    glUniform1f(glGetUniformLocation(scene, "uShadowStrength"), 0.6f);
    glUniform1f(glGetUniformLocation(scene, "uShadowDistance"), 60.0f);
    glUniform2f(glGetUniformLocation(scene, "uShadowTexel"), 1.0f / kShadowSize, 1.0f / kShadowSize);
    glUniform3f(glGetUniformLocation(scene, "uFog"), 40.0f, 120.0f, 0.5f);
    glUniform1i(glGetUniformLocation(scene, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.color);
    glActiveTexture(GL_TEXTURE0);
    glDrawElementsInstanced(GL_TRIANGLES, meshes.indexCount, GL_UNSIGNED_INT, nullptr, kInstances);

    // The sky behind them: one full-screen triangle from an empty vertex array.
    GLuint emptyVao = 0;
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(emptyVao);
    glUseProgram(programs.sky);
    glUniform3f(glGetUniformLocation(programs.sky, "uForward"), 0.0f, -0.3f, 1.0f);
    glUniform3f(glGetUniformLocation(programs.sky, "uRight"), 0.32f, 0.0f, 0.0f);
    glUniform3f(glGetUniformLocation(programs.sky, "uUp"), 0.0f, 0.58f, 0.0f);
    glUniform3f(glGetUniformLocation(programs.sky, "uTop"), 0.3f, 0.5f, 0.9f);
    glUniform3f(glGetUniformLocation(programs.sky, "uHorizon"), 0.9f, 0.8f, 0.7f);
    glUniform3f(glGetUniformLocation(programs.sky, "uGround"), 0.4f, 0.4f, 0.4f);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // The view scaled up onto the screen, filtered.
    if (world.framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, world.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, worldW, worldH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The interface over everything at the screen's resolution, blended, a quarter of the quads
    // drawn with each variant.
    GLuint quadBuffers[2];
    const GLuint quads = UploadInterfaceQuads(width, height, quadBuffers);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glBindVertexArray(quads);
    const GLsizei perVariant = kInterfaceQuads / 4 * 6;
    for (int v = 0; v < 4; ++v) {
        const GLuint program = programs.interface[v];
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "uScreenSize"), float(width), float(height));
        glUniform1i(glGetUniformLocation(program, "uFont"), 0);
        glUniform1i(glGetUniformLocation(program, "uPictures"), 1);
        glDrawElements(GL_TRIANGLES, perVariant, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(v) * perVariant * sizeof(unsigned)));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Frame() {
    reference_page::DrainEvents();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(g_window, &width, &height);
    // Later frames draw nothing, so the first one stays on screen to be looked at.
    if (g_frames == 0) DrawFirstFrame(width, height);
    SDL_GL_SwapWindow(g_window);
    reference_page::FramePresented(g_frames);
}

}  // namespace

int main() {
    g_window = reference_page::OpenWindow("floor page");
    if (!g_window) return 1;
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
