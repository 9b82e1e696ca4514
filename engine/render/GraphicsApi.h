#pragma once
// Which OpenGL flavour the context speaks. Every shader is written once in GLSL ES 3.0 and gets
// the version line (and, on ES, default precisions) of the context in front of it.

namespace engine {

enum class GraphicsApi {
    OpenGL33,  ///< desktop OpenGL 3.3 core profile
    GLES30,    ///< OpenGL ES 3.0 (phones, and --gles on desktop)
};

/// The lines put in front of every shader source for `api`: "#version 330 core" or
/// "#version 300 es" with default precisions.
const char* ShaderPrefix(GraphicsApi api);

/// "OpenGL 3.3 core" or "OpenGL ES 3.0", for log lines.
const char* GraphicsApiName(GraphicsApi api);

}  // namespace engine
