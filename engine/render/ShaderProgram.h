#pragma once
// A linked GLSL program built from GLSL ES 3.0 sources with the context's prefix in front.
// Needs a current GL context for every call, construction and destruction included.

#include <string>

#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/render/GraphicsApi.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; on failure logs the compiler's message under `name` and returns false
    /// (the program stays unusable and Use() binds nothing).
    bool Build(const std::string& name, GraphicsApi api, const char* vertexSource,
               const char* fragmentSource);
    bool Valid() const { return m_program != 0; }
    /// Deletes the program; Valid() is false afterwards.
    void Reset();
    /// Drops the program's name without deleting it, for a context that is already gone (its
    /// programs went with it); Valid() is false afterwards. Calls no GL.
    void Forget() { m_program = 0; }
    GLuint Id() const { return m_program; }
    const std::string& Name() const { return m_name; }

    void Use() const { glUseProgram(m_program); }
    /// Location of a uniform, -1 when the program has none by that name (setting -1 is a no-op
    /// in GL, so an optimised-out uniform is harmless).
    GLint Uniform(const char* name) const;

    static void Set(GLint location, float v) { glUniform1f(location, v); }
    static void Set(GLint location, int v) { glUniform1i(location, v); }
    static void Set(GLint location, Vector2 v) { glUniform2f(location, v.x, v.y); }
    static void Set(GLint location, Vector3 v) { glUniform3f(location, v.x, v.y, v.z); }
    /// Colour as a vec4 (alpha included).
    static void Set(GLint location, Color c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
    /// Colour as a vec3 (alpha dropped).
    static void SetRgb(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }
    static void Set(GLint location, const Matrix4x4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, m.m); }

private:
    GLuint m_program = 0;
    std::string m_name;
};

}  // namespace engine
