/*
 * Turns a pair of GLSL sources into a linked GL program and looks up its uniforms. Build compiles
 * the vertex stage, then the fragment stage, and links them. The program id is stored only after a
 * successful link, so a failure at any step leaves the object holding no program.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating zero in this length, so 1 means an empty log.
    if (length <= 1) return "(no message)";
    std::vector<char> text(std::size_t(length), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    std::string out(text.data());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

GLuint Compile(const std::string& name, GLenum stage, GraphicsApi api, const char* source) {
    GLuint shader = glCreateShader(stage);
    // The prefix goes first because a GLSL version line must precede all other code. The null
    // length array below makes GL read both strings up to their terminating zero.
    const char* parts[2] = {ShaderPrefix(api), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("shader '{}': the {} stage does not compile for {}: {}", name,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", GraphicsApiName(api),
                   InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    Reset();
}

void ShaderProgram::Reset() {
    if (m_program) glDeleteProgram(m_program);
    m_program = 0;
}

bool ShaderProgram::Build(const std::string& name, GraphicsApi api, const char* vertexSource,
                          const char* fragmentSource) {
    m_name = name;
    // The old program goes before compiling, so a failed rebuild does not leave it in use.
    Reset();
    GLuint vs = Compile(name, GL_VERTEX_SHADER, api, vertexSource);
    GLuint fs = vs ? Compile(name, GL_FRAGMENT_SHADER, api, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("shader '{}': does not link for {}: {}", name, GraphicsApiName(api),
                   InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    return true;
}

GLint ShaderProgram::Uniform(const char* name) const {
    return m_program ? glGetUniformLocation(m_program, name) : -1;
}

}  // namespace engine
