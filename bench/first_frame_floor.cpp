// A second, informative reference for start-up: what the driver itself costs to show a frame
// like the game's first one. The bare window of bare_window.cpp, plus the programs the game's
// first frame draws with (its own GLSL sources: scene, shadow depth, sky and the four interface
// variants), a shadow map and interface textures of the game's sizes, and one frame drawn with
// all of them: instanced meshes into the shadow map and the screen, the sky behind them and a
// screenful of interface quads over them. None of the game's other code runs, so the gap between
// this and the bare window is the driver's floor (llvmpipe compiling and faulting in what the
// frame needs), and the gap between the game and this is ours.
//
//   first_frame_floor [--offscreen] [--picture FILE]   (FILE: the frame as a PPM, to look at)

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BareGlWindow.h"
#include "engine/render/Shaders.h"

namespace {

namespace shaders = engine::shaders;

// Sizes the game uses on its first frame: the level's 1024 shadow map, the font's 1024x512
// distance field and the interface atlas.
constexpr int kWidth = 720, kHeight = 1280, kShadowSize = 1024, kFontHeight = 512, kAtlasWidth = 1024,
              kAtlasHeight = 512;
constexpr int kInstances = 120;       // about the meshes a level's start shows
constexpr int kInterfaceQuads = 400;  // labels' glyphs, buttons, the banner

GLuint Compile(GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[2] = {"#version 330 core\n", source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint Program(const char* vertex, const std::string& fragment) {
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
        std::fprintf(stderr, "first_frame_floor: a program does not link\n");
        std::exit(2);
    }
    return program;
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

// A perspective from the origin looking down -z, the instances ahead and below.
void ViewProj(float* m) {
    const float f = 1.0f / std::tan(0.5f * 60.0f * 3.14159265f / 180.0f), aspect = float(kWidth) / kHeight;
    const float nearZ = 0.3f, farZ = 200.0f;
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
    std::memcpy(m, proj, sizeof proj);
}

void SavePicture(const char* path) {
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (FILE* f = std::fopen(path, "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int row = kHeight - 1; row >= 0; --row)
            std::fwrite(rgb.data() + std::size_t(row) * kWidth * 3, 1, std::size_t(kWidth) * 3, f);
        std::fclose(f);
    }
}

struct Programs {
    GLuint scene = 0, depth = 0, sky = 0;
    GLuint interface[4] = {0, 0, 0, 0};
};

// The programs of the first frame.
Programs BuildPrograms() {
    Programs p;
    p.scene = Program(shaders::kSceneVertex, shaders::kSceneFragment);
    p.depth = Program(shaders::kDepthVertex, shaders::kDepthFragment);
    p.sky = Program(shaders::kSkyVertex, shaders::kSkyFragment);
    for (int v = 0; v < 4; ++v)
        p.interface[v] = Program(shaders::kUiVertex,
                                 "#define UI_VARIANT " + std::to_string(v) + "\n" + shaders::kUiFragment);
    glReleaseShaderCompiler();  // as the game does once its first frame's programs are built
    return p;
}

struct Meshes {
    GLuint vao = 0;
    GLuint buffers[3] = {0, 0, 0};  // vertices, indices, instances
    GLsizei indexCount = 0;
};

// A cube drawn as a grid of instances (model matrix, normal matrix, flags).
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
    return m;
}

struct ShadowMap {
    GLuint texture = 0, framebuffer = 0;
};

// The shadow map, as the game makes it.
ShadowMap MakeShadowMap() {
    ShadowMap shadow;
    glGenTextures(1, &shadow.texture);
    glBindTexture(GL_TEXTURE_2D, shadow.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return shadow;
}

struct InterfaceTextures {
    GLuint font = 0, pictures = 0;
};

// The interface's textures: the font's distance field and the picture atlas, filled.
InterfaceTextures MakeInterfaceTextures() {
    InterfaceTextures t;
    std::vector<unsigned char> texels(std::size_t(kAtlasWidth) * kAtlasHeight * 4, 128);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &t.font);
    glBindTexture(GL_TEXTURE_2D, t.font);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1024, kFontHeight, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenTextures(1, &t.pictures);
    glBindTexture(GL_TEXTURE_2D, t.pictures);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasWidth, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return t;
}

const float kLightViewProj[16] = {0.05f, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0.05f, 0.005f, 0, 0, -0.5f, 0, 1};

// The shadow casters into the shadow map.
void DrawShadowCasters(const Programs& programs, const Meshes& meshes, const ShadowMap& shadow) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs.depth);
    SetMatrix(programs.depth, "uViewProj", kLightViewProj);
    glDrawElementsInstanced(GL_TRIANGLES, meshes.indexCount, GL_UNSIGNED_INT, nullptr, kInstances);
}

// The lit, shadowed meshes into the window.
void DrawLitMeshes(const Programs& programs, const Meshes& meshes, const ShadowMap& shadow) {
    float viewProj[16];
    ViewProj(viewProj);
    const GLuint scene = programs.scene;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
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
    glBindTexture(GL_TEXTURE_2D, shadow.texture);
    glActiveTexture(GL_TEXTURE0);
    glDrawElementsInstanced(GL_TRIANGLES, meshes.indexCount, GL_UNSIGNED_INT, nullptr, kInstances);
}

// The sky behind the meshes: one full-screen triangle from an empty vertex array, which is
// returned for the clean-up.
GLuint DrawSky(const Programs& programs) {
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
    return emptyVao;
}

struct InterfaceQuads {
    GLuint vao = 0;
    GLuint buffers[2] = {0, 0};  // vertices, indices
};

// Interface quads: position, local, half size, colour, shape, fill, uv (20 floats a vertex),
// spread over the screen.
InterfaceQuads UploadInterfaceQuads() {
    std::vector<float> quads;
    std::vector<unsigned> quadIndices;
    for (int q = 0; q < kInterfaceQuads; ++q) {
        const float cx = float(40 + (q % 20) * 32), cy = float(100 + (q / 20) * 56), h = 14.0f;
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
    InterfaceQuads ui;
    glGenVertexArrays(1, &ui.vao);
    glGenBuffers(2, ui.buffers);
    glBindVertexArray(ui.vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui.buffers[1]);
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
    return ui;
}

// The interface over everything, blended, a quarter of the quads drawn with each variant.
void DrawInterface(const Programs& programs, const InterfaceTextures& textures) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.pictures);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.font);
    const GLsizei perVariant = kInterfaceQuads / 4 * 6;
    for (int v = 0; v < 4; ++v) {
        const GLuint program = programs.interface[v];
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "uScreenSize"), float(kWidth), float(kHeight));
        glUniform1i(glGetUniformLocation(program, "uFont"), 0);
        glUniform1i(glGetUniformLocation(program, "uPictures"), 1);
        glDrawElements(GL_TRIANGLES, perVariant, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(v) * perVariant * sizeof(unsigned)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool offscreen = false;
    const char* picture = nullptr;
    for (int i = 1; i < argc; ++i) {
        offscreen = offscreen || std::strcmp(argv[i], "--offscreen") == 0;
        if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) picture = argv[++i];
    }
    bench::BareGlWindow bare;
    if (!bare.Open("first_frame_floor", offscreen, kWidth, kHeight)) return 2;

    const Programs programs = BuildPrograms();
    Meshes meshes = UploadMeshes();
    ShadowMap shadow = MakeShadowMap();
    InterfaceTextures textures = MakeInterfaceTextures();

    // The frame: shadow casters, the lit meshes, the sky behind them, the interface over them.
    DrawShadowCasters(programs, meshes, shadow);
    DrawLitMeshes(programs, meshes, shadow);
    GLuint skyVao = DrawSky(programs);
    InterfaceQuads ui = UploadInterfaceQuads();
    DrawInterface(programs, textures);
    if (picture) SavePicture(picture);
    bare.Present();

    glDeleteVertexArrays(1, &meshes.vao);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteVertexArrays(1, &ui.vao);
    glDeleteBuffers(3, meshes.buffers);
    glDeleteBuffers(2, ui.buffers);
    glDeleteTextures(1, &shadow.texture);
    glDeleteTextures(1, &textures.font);
    glDeleteTextures(1, &textures.pictures);
    glDeleteFramebuffers(1, &shadow.framebuffer);
    for (GLuint p : {programs.scene, programs.depth, programs.sky, programs.interface[0],
                     programs.interface[1], programs.interface[2], programs.interface[3]})
        glDeleteProgram(p);
    bare.Close();
    return 0;
}
