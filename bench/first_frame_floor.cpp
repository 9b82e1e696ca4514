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

    // The programs of the first frame.
    const GLuint scene = Program(shaders::kSceneVertex, shaders::kSceneFragment);
    const GLuint depth = Program(shaders::kDepthVertex, shaders::kDepthFragment);
    const GLuint sky = Program(shaders::kSkyVertex, shaders::kSkyFragment);
    GLuint interface[4];
    for (int v = 0; v < 4; ++v)
        interface[v] = Program(shaders::kUiVertex,
                               "#define UI_VARIANT " + std::to_string(v) + "\n" + shaders::kUiFragment);

    glReleaseShaderCompiler();  // as the game does once its first frame's programs are built

    // Meshes: a cube drawn as a grid of instances (model matrix, normal matrix, flags).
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
    GLuint vao = 0, buffers[3] = {0, 0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(3, buffers);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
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

    // The shadow map, as the game makes it.
    GLuint shadowTexture = 0, shadowFramebuffer = 0;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);

    // The interface's textures: the font's distance field and the picture atlas, filled.
    GLuint fontTexture = 0, pictureTexture = 0;
    std::vector<unsigned char> texels(std::size_t(kAtlasWidth) * kAtlasHeight * 4, 128);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1024, kFontHeight, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenTextures(1, &pictureTexture);
    glBindTexture(GL_TEXTURE_2D, pictureTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasWidth, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // The frame: shadow casters, the lit meshes, the sky behind them, the interface over them.
    float viewProj[16];
    ViewProj(viewProj);
    const float lightViewProj[16] = {0.05f, 0, 0, 0, 0, 0, 0.05f, 0, 0, 0.05f, 0.005f, 0, 0, -0.5f, 0, 1};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth);
    SetMatrix(depth, "uViewProj", lightViewProj);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr, kInstances);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(scene);
    SetMatrix(scene, "uViewProj", viewProj);
    SetMatrix(scene, "uShadowMatrix", lightViewProj);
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
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr, kInstances);

    GLuint emptyVao = 0;
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(emptyVao);
    glUseProgram(sky);
    glUniform3f(glGetUniformLocation(sky, "uForward"), 0.0f, -0.3f, 1.0f);
    glUniform3f(glGetUniformLocation(sky, "uRight"), 0.32f, 0.0f, 0.0f);
    glUniform3f(glGetUniformLocation(sky, "uUp"), 0.0f, 0.58f, 0.0f);
    glUniform3f(glGetUniformLocation(sky, "uTop"), 0.3f, 0.5f, 0.9f);
    glUniform3f(glGetUniformLocation(sky, "uHorizon"), 0.9f, 0.8f, 0.7f);
    glUniform3f(glGetUniformLocation(sky, "uGround"), 0.4f, 0.4f, 0.4f);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Interface quads: position, local, half size, colour, shape, fill, uv (20 floats a vertex),
    // spread over the screen, a quarter drawn with each variant.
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
    GLuint uiVao = 0, uiBuffers[2] = {0, 0};
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(2, uiBuffers);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiBuffers[1]);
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
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pictureTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    const GLsizei perVariant = kInterfaceQuads / 4 * 6;
    for (int v = 0; v < 4; ++v) {
        glUseProgram(interface[v]);
        glUniform2f(glGetUniformLocation(interface[v], "uScreenSize"), float(kWidth), float(kHeight));
        glUniform1i(glGetUniformLocation(interface[v], "uFont"), 0);
        glUniform1i(glGetUniformLocation(interface[v], "uPictures"), 1);
        glDrawElements(GL_TRIANGLES, perVariant, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(v) * perVariant * sizeof(unsigned)));
    }
    if (picture) SavePicture(picture);
    bare.Present();

    glDeleteVertexArrays(1, &vao);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(3, buffers);
    glDeleteBuffers(2, uiBuffers);
    glDeleteTextures(1, &shadowTexture);
    glDeleteTextures(1, &fontTexture);
    glDeleteTextures(1, &pictureTexture);
    glDeleteFramebuffers(1, &shadowFramebuffer);
    for (GLuint p : {scene, depth, sky, interface[0], interface[1], interface[2], interface[3]})
        glDeleteProgram(p);
    bare.Close();
    return 0;
}
